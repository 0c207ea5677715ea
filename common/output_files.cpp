/*
 * Carries out the program's rules for output files: free names reserved under one process-wide
 * mutex, checks that a target is a regular file and not an input, and writes that land in one
 * atomic rename. get_unique_path records each name it hands out in two sets. The first
 * write_file_atomic to such a name consumes its "fresh" entry and then creates the file with
 * rename_no_replace instead of replacing. On Unix the data goes into an unnamed O_TMPFILE file
 * where the file system allows it, otherwise into a hidden mkostemp file. The unnamed file is
 * linked to a marked name, flushed, then renamed over the target; elsewhere QSaveFile does the
 * temporary and the rename. Every named temporary carries TEMP_MARKER, which is how the cleanup
 * functions at the end find them.
 */
#include "common/output_files.h"
#include "common/run_temporaries.h"

#include "common/system_errors.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace tavindo {

namespace {

// A function-local static is built on first use, so the lock exists whenever a caller first needs
// it, whatever the order of static initialisation. It guards both reserved_paths and fresh_paths.
QMutex& unique_path_lock() {
    static QMutex lock;
    return lock;
}

// The process's file-creation mask, read without changing it: setting it to read it back (umask(0) then
// umask(mask)) would, for a moment, give files created meanwhile by other threads world-writable modes.
mode_t process_umask() {
#ifdef Q_OS_LINUX
    // On Linux the mask is read from the "Umask:" line of /proc/self/status: "Umask:\t0022" gives
    // "\t0022" after mid(6), which trimmed and read in base 8 is 022.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
#endif
    // Used only when /proc gave no mask. The mask is read once, at the first such call, by setting
    // 022 and restoring the old value, and then cached for the rest of the run.
    static const mode_t at_start = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }();
    return at_start;
}

// The longest file name (one path component) the usual file systems take, in bytes.
constexpr int MAX_NAME_BYTES = 255;

// Something is at `path`: a file, a folder or a link (also one that leads nowhere).
bool occupied(const QString& path) {
    // QFileInfo::exists follows links, so a link that leads nowhere reports false; isSymLink
    // catches it, so such a name is never treated as free.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Every name get_unique_path returned in this process, in the form it was returned. Entries are
// never removed, so a name is not handed out twice even while nothing has been written to it yet.
QSet<QString>& reserved_paths() {
    static QSet<QString> paths;
    return paths;
}

// Names handed out by get_unique_path and not yet written: their first write must create the file, never
// replace one that another program put there in the meantime.
QSet<QString>& fresh_paths() {
    // Keyed by absolute path, so the later write finds the entry even when it spells the same file
    // in another form.
    static QSet<QString> paths;
    return paths;
}

// True when `path` was handed out as a new name and not written yet; the name then counts as written.
bool take_fresh(const QString& path) {
    QMutexLocker locker(&unique_path_lock());
    // QSet::remove returns true only when the entry was there, so only the first write to a fresh
    // name gets true; later writes to it may replace normally.
    return fresh_paths().remove(QFileInfo(path).absoluteFilePath());
}

QString quoted(const QString& path) {
    // Puts the path, passed through ltr_isolate, between « and » for use inside the Persian
    // message texts.
    return QStringLiteral("«") + ltr_isolate(path) + QStringLiteral("»");
}

[[noreturn]] void fail_write(const QString& path, const QString& reason) {
    throw UserError(QStringLiteral("فایل %1 ذخیره نشد: %2").arg(quoted(path), reason));
}

// Follows links to the file they name (at most 16 hops).
QString resolve_links(const QString& path) {
    QString resolved = path;
    // The limit of 16 hops ends a cycle of links. The result is then still a link, which
    // resolve_write_target refuses.
    for (int hops = 0; hops < 16 && QFileInfo(resolved).isSymLink(); ++hops) {
        const QString target = QFileInfo(resolved).symLinkTarget();
        // An empty target ends the walk at the last link reached.
        if (target.isEmpty())
            break;
        resolved = target;
    }
    return resolved;
}

} // namespace

QString numbered_path(const QString& path, int n) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString folder = info.path();
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    const QString mark = QStringLiteral(" (") + QString::number(n) + QStringLiteral(")") + name.mid(dot);
    // A name the file system takes stays one it takes: a long base is shortened (at a whole character) so that
    // base and mark fit the 255 bytes of a name, instead of a "name too long" for a name the user never chose.
    QString base = name.left(dot);
    // Room is 255 minus the mark's encoded bytes: " (1).pdf" is 8 bytes, which leaves 247 for the
    // base. The max(1, …) still asks for one byte when the mark alone is that long. The trim drops
    // a space left at the cut.
    const int room = MAX_NAME_BYTES - QFile::encodeName(mark).size();
    if (QFile::encodeName(base).size() > room)
        base = left_utf8_bytes(base, std::max(1, room)).trimmed();
    const QString alternative = base + mark;
    // A bare name (its folder ".") comes back bare, "report (1).pdf", keeping the caller's form.
    // Any other folder, "./" included, is joined with QDir::filePath.
    return folder == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? alternative
                                                                                 : QDir(folder).filePath(alternative);
}

// The path itself is tried first, then numbers from 1 up. The lock is held across the search and
// the inserts, so two threads never get the same candidate. mkpath's result is ignored: a folder
// that cannot be made shows up as a failure of the later write.
QString get_unique_path(const QString& path) {
    const QString folder = QFileInfo(path).path();
    auto taken = [](const QString& candidate) { return reserved_paths().contains(candidate) || occupied(candidate); };

    QMutexLocker locker(&unique_path_lock());
    QString candidate = path;
    for (int n = 1; taken(candidate); ++n)
        candidate = numbered_path(path, n);
    reserved_paths().insert(candidate);
    fresh_paths().insert(QFileInfo(candidate).absoluteFilePath());
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return candidate;
}

// A path that is not a link comes back unchanged, even when it is missing or a folder;
// ensure_regular_target handles those cases.
QString resolve_write_target(const QString& path) {
    if (!QFileInfo(path).isSymLink())
        return path;
    const QString target = resolve_links(path);
#ifdef Q_OS_UNIX
    struct stat st {};
    // ::stat follows links and fails for a target that does not exist, and S_ISREG refuses
    // folders, devices, FIFOs and sockets. The isSymLink test refuses what is still a link after
    // 16 hops.
    const bool regular = !QFileInfo(target).isSymLink() && ::stat(QFile::encodeName(target).constData(), &st) == 0 &&
                         S_ISREG(st.st_mode);
#else
    const bool regular = !QFileInfo(target).isSymLink() && QFileInfo(target).isFile();
#endif
    if (!regular)
        throw UserError(QStringLiteral("%1 پیوندی است که به یک فایل معمولی موجود نمی‌رسد؛ در آن چیزی "
                                       "نوشته "
                                       "نمی‌شود.")
                            .arg(quoted(path)));
    return target;
}

// An empty folder string stands for the current folder. Something that exists but is not a folder
// gets its own message, apart from a missing folder.
void require_output_folder(const QString& folder) {
    if (QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).isDir())
        return;
    if (QFileInfo::exists(folder))
        throw UserError(QStringLiteral("%1 پوشه نیست؛ پوشهٔ خروجی باید یک پوشهٔ موجود باشد.").arg(quoted(folder)));
    throw UserError(
        QStringLiteral("پوشهٔ خروجی %1 وجود ندارد؛ اول آن را بسازید یا پوشهٔ دیگری بدهید.").arg(quoted(folder)));
}

void require_output_file_folder(const QString& path) {
    require_output_folder(QFileInfo(path).path());
}

// On Unix, device plus inode identify the file, so hard links and different spellings of one path
// compare equal. canonicalFilePath is used off Unix or when stat fails.
bool same_file(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
#ifdef Q_OS_UNIX
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

void ensure_not_input(const QString& output, const QStringList& inputs) {
    for (const QString& input : inputs) {
        // same_file is false when the output does not exist yet, so the second test compares
        // absolute paths as text: an output "a.txt" and an input "./a.txt" still count as the same
        // file.
        if (same_file(output, input) ||
            (!QFileInfo::exists(output) && QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath()))
            throw UserError(QStringLiteral("فایل خروجی %1 همان فایل ورودی است؛ فایل ورودی هرگز بازنویسی "
                                           "نمی‌شود.")
                                .arg(quoted(output)));
    }
}

void ensure_regular_target(const QString& path) {
    // Links are followed first, so a link to a folder is refused like the folder. A target that
    // does not exist passes, because the write will create it.
    const QFileInfo info(resolve_links(path));
    if (!info.exists())
        return;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw UserError(QStringLiteral("%1 یک فایل معمولی نیست (پوشه، دستگاه یا لوله است) و جایگزین "
                                       "نمی‌شود.")
                            .arg(quoted(path)));
#else
    if (!info.isFile())
        throw UserError(QStringLiteral("%1 یک فایل معمولی نیست و جایگزین نمی‌شود.")
                            .arg(quoted(path)));
#endif
}

#ifdef Q_OS_UNIX

namespace {

// A single ::write may take fewer bytes than asked, hence the loop over what is left. EINTR
// restarts the call; any other errno is stored in *code.
bool write_all(int fd, const char* data, qint64 size, int* code) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *code = errno;
            return false;
        }
        done += n;
    }
    return true;
}

// fsync on the folder makes the rename itself durable, not only the file's contents. Failures are
// ignored, since the new content is already in place by then.
void sync_folder(const QString& folder) {
    const int dir_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}

} // namespace

void write_file_atomic(const QString& requested_path, const QByteArray& data, const WriteOptions& options) {
    const QString path = options.keep_link ? resolve_write_target(requested_path) : requested_path;
    ensure_regular_target(path);
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail_write(requested_path, QStringLiteral("پوشهٔ آن وجود ندارد"));
    // Only temporaries older than an hour (3600 s) are removed, so one that another writer in this
    // folder is still filling is left alone.
    remove_abandoned_temporaries(folder, 3600);
    // A name just handed out as new, or a caller that must not replace: the last step creates, never replaces.
    const bool must_be_new = take_fresh(path) || !options.replace;
    // With replace off, an existing file fails here, before any work. A file that appears later is
    // caught by rename_no_replace at the last step.
    if (!options.replace && occupied(path))
        fail_write(requested_path,
                   QStringLiteral("فایلی به این نام هست و جایگزین نمی‌شود"));

    const QByteArray folder_name = QFile::encodeName(folder);
    const QByteArray final_name = QFile::encodeName(info.absoluteFilePath());
    // The mode applies to an O_TMPFILE open, where the kernel takes the umask off it. mkostemp
    // ignores it, which is why the fchmod calls below follow.
    const mode_t mode = options.owner_only ? (S_IRUSR | S_IWUSR) : 0666;
    QByteArray temp_name;
    int fd = -1;
#ifdef O_TMPFILE
    // Unnamed first: nothing of it is visible until the final rename, and a crash leaves nothing behind.
    fd = ::open(folder_name.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    bool unnamed = fd >= 0;
#else
    bool unnamed = false;
#endif
    if (!unnamed) {
        // Named ".<first 40 characters of the name>.tavindo-tmp.XXXXXX"; mkostemp replaces the six
        // X. Cutting the name at 40 characters keeps the result under 255 bytes: at most 160 bytes
        // of UTF-8 plus 20 of dot, marker and suffix.
        temp_name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".") + info.fileName().left(40) +
                                                            QLatin1String(TEMP_MARKER) + QStringLiteral("XXXXXX")));
        fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
        if (fd < 0)
            fail_write(requested_path, system_error_text(errno));
    }
    // Closes the descriptor and unlinks a named temporary; an unnamed one disappears with the
    // close.
    auto fail = [&](int code) {
        ::close(fd);
        if (!temp_name.isEmpty())
            ::unlink(temp_name.constData());
        fail_write(requested_path, system_error_text(code));
    };
    if (options.owner_only && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        fail(errno);
    if (!options.owner_only && !unnamed) {
        // mkostemp creates 0600; give the file the mode a plain create would have.
        ::fchmod(fd, 0666 & ~process_umask());
    }
    struct stat old {};
    // An existing target keeps its permission bits (07777, special bits included) across the
    // replace. This overrides the umask-derived mode above; with owner_only the 0600 stays.
    if (!options.owner_only && ::stat(final_name.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    int code = 0;
    if (!write_all(fd, data.constData(), data.size(), &code))
        fail(code);
    if (!options.times_from.isEmpty()) {
        struct stat source {};
        if (::stat(QFile::encodeName(options.times_from).constData(), &source) == 0) {
            // futimens takes the access time first and the modification time second. The times are
            // set on the open file before fsync, so the renamed file carries them.
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            ::futimens(fd, times);
        }
    }
    // The data reaches the disk before the rename, so a crash never leaves the target name on an
    // empty or partial file.
    if (::fsync(fd) != 0)
        fail(errno);
    if (unnamed) {
        // Give the finished file a marked name, then rename it over the target.
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100 && temp_name.isEmpty(); ++attempt) {
            QByteArray candidate =
                QFile::encodeName(QDir(folder).filePath(QStringLiteral(".") + info.fileName().left(40) +
                                                        QLatin1String(TEMP_MARKER) + QStringLiteral("XXXXXX")));
            // mktemp-style name; linkat refuses an existing one, so a clash just tries again.
            static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            // The last six bytes are the ASCII "XXXXXX", so byte positions and characters match.
            // Each is replaced by one of the 62 letters and digits.
            for (int i = candidate.size() - 6; i < candidate.size(); ++i)
                candidate[i] = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                temp_name = candidate;
            else if (errno != EEXIST)
                fail(errno);
        }
        if (temp_name.isEmpty())
            fail(EEXIST);
    }
    // close can report a write error that was put off until then. By this point temp_name is set
    // on both paths, so the unlink removes the temporary.
    if (::close(fd) != 0) {
        code = errno;
        ::unlink(temp_name.constData());
        fail_write(requested_path, system_error_text(code));
    }
    if (must_be_new) {
        QString why;
        // Fails when something has appeared at the target since it was handed out or checked. The
        // temporary is removed and the other file is left as it is; occupied tells that clash
        // apart from any other error.
        if (!rename_no_replace(QFile::decodeName(temp_name), QFile::decodeName(final_name), &why)) {
            ::unlink(temp_name.constData());
            if (occupied(path))
                fail_write(requested_path, QStringLiteral("برنامهٔ دیگری هم‌زمان فایلی به همین نام ساخت؛ آن "
                                                          "فایل "
                                                          "دست نخورد. دوباره اجرا کنید"));
            fail_write(requested_path, why);
        }
    } else if (::rename(temp_name.constData(), final_name.constData()) != 0) {
        code = errno;
        ::unlink(temp_name.constData());
        fail_write(requested_path, system_error_text(code));
    }
    sync_folder(folder);
}

bool rename_no_replace(const QString& from, const QString& to, QString* error) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
#ifdef __linux__
    // RENAME_NOREPLACE checks and renames in one system call. EINVAL (file system without the
    // flag) and ENOSYS (kernel without the call) fall through to the fallback; any other error,
    // EEXIST included, is returned.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        if (error)
            *error = system_error_text(errno);
        return false;
    }
#endif
    // File systems without the flag: link + unlink never replaces either (folders use a checked rename).
    if (QFileInfo(from).isDir() && !QFileInfo(from).isSymLink()) {
        if (occupied(to)) {
            if (error)
                *error = system_error_text(EEXIST);
            return false;
        }
        if (::rename(a.constData(), b.constData()) == 0)
            return true;
    } else if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (error)
        *error = system_error_text(errno);
    return false;
}

// Parents are made first, recursively: for "a/b/c" with only "a" present, this makes "a/b" and
// then "a/b/c". The recursion stops at the root, whose path() equals itself. A folder that already
// exists returns early and keeps its mode. EEXIST is accepted so that a folder made concurrently
// does not count as a failure; the final isDir decides.
bool make_folder(const QString& path, bool owner_only) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !make_folder(parent, owner_only))
        return false;
    const mode_t mode = owner_only ? S_IRWXU : 0777;
    if (::mkdir(QFile::encodeName(clean).constData(), mode) != 0 && errno != EEXIST)
        return false;
    if (owner_only)
        ::chmod(QFile::encodeName(clean).constData(), S_IRWXU); // mkdir applies the umask on top
    return QFileInfo(clean).isDir();
}

#else

// QSaveFile writes a temporary and renames it on commit. The new-name rule is a check just before
// that, not a single step as on Unix.
void write_file_atomic(const QString& requested_path, const QByteArray& data, const WriteOptions& options) {
    const QString path = options.keep_link ? resolve_write_target(requested_path) : requested_path;
    ensure_regular_target(path);
    // Without a no-replace rename here, a new name is checked just before the write.
    if ((take_fresh(path) || !options.replace) && occupied(path))
        fail_write(requested_path,
                   QStringLiteral("فایلی به این نام هست و جایگزین نمی‌شود"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail_write(requested_path, system_reason_text(file.errorString()));
    if (options.owner_only)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size()) {
        const QString reason = system_reason_text(file.errorString());
        file.cancelWriting();
        fail_write(requested_path, reason);
    }
    if (!options.times_from.isEmpty()) {
        const QFileInfo source(options.times_from);
        // Set on the open temporary before commit, so the committed file carries these times.
        file.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        file.setFileTime(source.lastRead(), QFileDevice::FileAccessTime);
    }
    if (!file.commit())
        fail_write(requested_path, system_reason_text(file.errorString()));
}

bool rename_no_replace(const QString& from, const QString& to, QString* error) {
    QFile file(from);
    // QFile::rename does not overwrite an existing destination; it returns false instead.
    if (file.rename(to))
        return true;
    if (error)
        *error = system_reason_text(file.errorString());
    return false;
}

bool make_folder(const QString& path, bool owner_only) {
    if (!QDir().mkpath(path))
        return false;
    // Owner read, write and execute are set after mkpath has created the folders.
    if (owner_only)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(path).isDir();
}

#endif

void write_text_file_with_bom(const QString& path, const QString& text, const WriteOptions& options) {
    // EF BB BF is the UTF-8 encoding of U+FEFF, the byte-order mark.
    write_file_atomic(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), options);
}

QString set_aside_damaged(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // For example "presets.json.damaged-YYYYMMDD-HHMMSS", then "… (1)", "… (2)" while those exist,
    // in local time to the second. rename_no_replace ensures a name taken in the meantime is not
    // overwritten.
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; occupied(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QStringLiteral(" (%1)").arg(n);
    return rename_no_replace(path, target) ? target : QString();
}

void remove_abandoned_temporaries(const QString& folder, int min_age_seconds) {
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The pattern matches only hidden names that end in the marker plus exactly six characters.
    // NoSymLinks skips links, so only real files of ours are removed. Age is measured from the
    // modification time.
    const QFileInfoList candidates =
        dir.entryInfoList({QStringLiteral(".*") + QLatin1String(TEMP_MARKER) + QStringLiteral("??????")},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : candidates) {
        if (info.lastModified().toUTC().secsTo(now) >= min_age_seconds)
            QFile::remove(info.absoluteFilePath());
    }
}

// Removes every marked temporary modified before this run began, however recent it is, and leaves
// alone those written during the run.
void remove_temporaries_older_than(const QString& folder, const QDateTime& run_start) {
    const QFileInfoList candidates = QDir(folder).entryInfoList(
        {QStringLiteral(".*") + QLatin1String(TEMP_MARKER) + QStringLiteral("??????")},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : candidates) {
        if (info.lastModified() < run_start)
            QFile::remove(info.absoluteFilePath());
    }
}

void remove_temporaries_of(const QString& path) {
    const QFileInfo target(path);
    // The same 40-character prefix the writer builds, so only this target's temporaries match.
    const QString prefix = QStringLiteral(".") + target.fileName().left(40) + QLatin1String(TEMP_MARKER);
    const QFileInfoList candidates =
        target.dir().entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : candidates)
        QFile::remove(info.absoluteFilePath());
}

} // namespace tavindo
