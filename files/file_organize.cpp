/*
 * Plans and performs the sorting of a folder's regular files into per-group sub-folders under one
 * target folder, using moves or copies that never overwrite. plan_organize collects the files,
 * skipping the target root, sorts them without regard to case, and gives each the destination
 * target_root/group/name. apply_file_plan then walks the plan: it checks that each group folder
 * really resolves under the organised folder, clears leftover temporaries once per folder, and
 * hands each file to _move_file. _move_file renames on the same volume, or else falls back to
 * copy_exclusive, which writes under a hidden temporary name and renames without replacing.
 */
#include "files/file_organize.h"
#include "common/system_errors.h"
#include <QRandomGenerator>

#include "common/output_files.h"
#include "common/run_temporaries.h"
#include "common/user_error.h"
#include "files/file_groups.h"
#include "text/text_helpers.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavindo {

const QString DEFAULT_ORGANIZE_FOLDER = QStringLiteral("دسته\u200cبندی\u200cشده");

ordered_json FileMove::to_dict() const {
    return ordered_json{
        {"source", source.toStdString()}, {"destination", destination.toStdString()}, {"group", group.toStdString()}};
}

FileMove FileMove::from_dict(const ordered_json& data) {
    FileMove m;
    m.source = json_qstring(data, "source");
    m.destination = json_qstring(data, "destination");
    m.group = json_qstring(data, "group");
    return m;
}

ordered_json OrganizePlan::to_dict() const {
    ordered_json moves_json = ordered_json::array();
    for (const FileMove& m : moves)
        moves_json.push_back(m.to_dict());
    return ordered_json{
        {"folder", folder.toStdString()}, {"target_root", target_root.toStdString()}, {"moves", moves_json}};
}

OrganizePlan OrganizePlan::from_dict(const ordered_json& data) {
    OrganizePlan plan;
    plan.folder = json_qstring(data, "folder");
    plan.target_root = json_qstring(data, "target_root");
    // A missing or non-array "moves" gives a plan with no moves rather than an error.
    if (data.is_object() && data.contains("moves") && data["moves"].is_array()) {
        for (const auto& item : data["moves"])
            plan.moves.push_back(FileMove::from_dict(item));
    }
    return plan;
}

std::vector<std::pair<QString, int>> OrganizePlan::group_counts() const {
    // std::u32string compares whole code points. Characters beyond the BMP therefore sort after
    // U+E000–U+FFFF, where a UTF-16 comparison would put them before. Each slot keeps the group's
    // display string and its file count.
    std::map<std::u32string, std::pair<QString, int>> counts; // keyed by code points, so the order is theirs
    for (const FileMove& m : moves) {
        const QVector<uint> ucs4 = m.group.toUcs4();
        auto& slot = counts[std::u32string(ucs4.begin(), ucs4.end())];
        slot.first = m.group;
        ++slot.second;
    }
    std::vector<std::pair<QString, int>> out;
    for (const auto& entry : counts)
        out.push_back(entry.second);
    return out;
}

ordered_json FilePlanResult::to_dict() const {
    ordered_json errors_json = ordered_json::array();
    ordered_json placed_json = ordered_json::array();
    for (const QString& e : errors)
        errors_json.push_back(e.toStdString());
    for (const FileMove& m : placed)
        placed_json.push_back(m.to_dict());
    return ordered_json{{"done", done}, {"errors", errors_json}, {"placed", placed_json}};
}

QString _organize_folder_name(const QString& typed) {
    const QString trimmed = typed.trimmed();
    // Input that is empty or only whitespace falls back to the default folder name. Any other
    // input is shaped by sanitize_filename.
    return trimmed.isEmpty() ? DEFAULT_ORGANIZE_FOLDER : sanitize_filename(trimmed);
}

namespace {

bool is_regular_file(const QFileInfo& info) {
    // A link is never treated as a regular file, even when it points to one, so a link is never
    // moved or copied.
    if (info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat looks at the entry itself, not its target. Sockets, FIFOs and devices fail S_ISREG and
    // are left out.
    return ::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
    return info.isFile();
#endif
}

bool lexists(const QString& path) {
    // This is also true for a dangling link, which QFileInfo::exists reports as absent.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

bool is_inside(const QString& path, const QString& root) {
    // A prefix test with a trailing slash on cleaned paths: "/a/b" contains "/a/b/c" but not
    // "/a/bc".
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Regular files of `folder`, and of the folders below it when `recursive`. Never enters a link to a folder,
// a hidden folder or the target root.
void collect_files(const QString& folder, bool recursive, const QString& target_root, QStringList& out) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // Skipping the target root means files sorted by an earlier run are not planned again, and
        // the walk never descends into the group folders.
        if (is_inside(path, target_root))
            continue;
        if (is_regular_file(info)) {
            out << path;
        } else if (recursive && info.isDir() && !info.isSymLink() && !info.isHidden()) {
            // Recursion follows only real, visible directories. The link and hidden checks here
            // stop loops through folder links.
            collect_files(path, recursive, target_root, out);
        }
    }
}

// Where the group folder must end up on disk, links resolved: the real folder, then the target and group names.
// Creates the group folder; false when it is anywhere else (a link on the way) or cannot be made.
bool group_folder_ready(const OrganizePlan& plan, const QString& group_folder, QString* error) {
    const QString root = QDir::cleanPath(plan.target_root);
    const QString target_name = QFileInfo(root).fileName();
    const QString group = QFileInfo(group_folder).fileName();
    const QString real_folder = QFileInfo(plan.folder).canonicalFilePath();
    // The target root must be a direct child of the folder, and the group folder a direct child of
    // the root with a known group name. A plan read back through from_dict that points anywhere
    // else is refused before any folder is made.
    const bool plain_names = QDir::cleanPath(QFileInfo(root).path()) == QDir::cleanPath(plan.folder) &&
                             QDir::cleanPath(QFileInfo(group_folder).path()) == root &&
                             ALL_GROUP_NAMES.contains(group) && !target_name.isEmpty() &&
                             target_name != QLatin1String("..") && target_name != QLatin1String(".");
    // canonicalFilePath is empty when the organised folder no longer exists, and that case is
    // refused too.
    if (!plain_names || real_folder.isEmpty()) {
        *error = QStringLiteral("مقصد بیرون از پوشه است");
        return false;
    }
    if (!make_folder(group_folder)) {
        *error = QStringLiteral("پوشه مقصد ساخته نشد");
        return false;
    }
    const QString expected = real_folder + QLatin1Char('/') + target_name + QLatin1Char('/') + group;
    // Once created, the group folder must resolve to exactly realfolder/target/group. For example,
    // a target root replaced by a link to another folder resolves elsewhere, and the file is
    // refused.
    if (QFileInfo(group_folder).canonicalFilePath() != expected) {
        *error = QStringLiteral("پوشه مقصد پیوند به جای دیگری است");
        return false;
    }
    return true;
}

#ifdef Q_OS_UNIX

// errno of the failure, 0 on success. Nothing remains at `destination` after a failure of ours.
int copy_exclusive(const QString& source, const QString& destination) {
    // O_NOFOLLOW makes the open fail if the source has become a link since it was checked.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    struct stat st {};
    // fstat on the open descriptor checks the very file that will be read, not whatever the path
    // names later.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    // The copy is written under a hidden, marked temporary name and only renamed (without replacing) to its
    // final name when complete: a killed copy never leaves a short file under the real name.
    const QFileInfo final_info(destination);
    QByteArray out_name;
    int out = -1;
    // Up to 100 random six-character suffixes are tried. O_EXCL makes creation fail instead of
    // opening an existing file. Only EEXIST leads to another try; any other error ends the loop.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
        // The temporary name starts with a dot and keeps at most 40 units of the final name, which
        // bounds its length.
        out_name = QFile::encodeName(final_info.dir().filePath(QStringLiteral(".") + final_info.fileName().left(40) +
                                                               QLatin1String(TEMP_MARKER) + suffix));
        out = ::open(out_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return code;
    }
    // From here on, every failure closes both descriptors and unlinks the temporary, so nothing
    // partial is left behind.
    auto fail = [&](int code) {
        ::close(in);
        ::close(out);
        ::unlink(out_name.constData());
        return code;
    };
    // A 1 MiB buffer, allocated once per copy.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        ssize_t written = 0;
        // write may write fewer bytes than asked, so the inner loop repeats until the whole chunk
        // is written. EINTR retries both read and write.
        while (written < n) {
            const ssize_t w = ::write(out, buffer.data() + written, size_t(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno);
            }
            written += w;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The permission bits and the access and modification times from the source's fstat are
    // applied to the copy. fsync then runs before the rename, so the final name only ever appears
    // on flushed data.
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
        return fail(errno);
    ::close(in);
    // close can report a deferred write error, so its result is checked as well.
    if (::close(out) != 0) {
        const int code = errno;
        ::unlink(out_name.constData());
        return code;
    }
    QString error;
    // Whatever makes the rename fail, the temporary is removed and EEXIST is returned, and
    // _move_file answers that by trying another name.
    if (!rename_no_replace(QFile::decodeName(out_name), destination, &error)) {
        ::unlink(out_name.constData());
        return EEXIST;
    }
    return 0;
}

bool same_volume(const QString& source, const QString& folder) {
    struct stat a {
    }, b{};
    // The source entry (lstat) and the destination folder (stat) are compared by st_dev. A
    // removable drive and the home folder differ, for example, so such a file is copied rather
    // than renamed.
    return ::lstat(QFile::encodeName(source).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(folder).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

#else

int copy_exclusive(const QString& source, const QString& destination) {
    // Checks that the destination is free, copies with QFile::copy, then sets the source's
    // modification and access times on the copy.
    if (QFileInfo::exists(destination))
        return EEXIST;
    QFile file(source);
    if (!file.copy(destination)) {
        QFile::remove(destination);
        return EIO;
    }
    QFile out(destination);
    if (out.open(QIODevice::ReadWrite)) {
        const QFileInfo info(source);
        out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
        out.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    }
    return 0;
}

bool same_volume(const QString&, const QString&) {
    // Every pair counts as one volume here, so _move_file tries a rename first unless copy_only is
    // set.
    return true;
}

#endif

} // namespace

bool _copy_file_exclusive(const QString& source, const QString& destination, QString* error) {
    const int code = copy_exclusive(source, destination);
    // `error` is optional, and the code is turned into text only when it is given.
    if (code != 0 && error)
        *error = system_error_text(code);
    return code == 0;
}

QString _move_file(const QString& source, const QString& wanted, bool copy_only, QString* error) {
    QString reason;
    // A name taken between get_unique_path and the rename (another program) just asks for the next one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // get_unique_path is asked again on each of the 16 tries, so a name taken since the last
        // try gives way to the next free one.
        const QString target = get_unique_path(wanted);
        // copy_only skips the rename, because a copy must leave the source in place.
        if (!copy_only && same_volume(source, QFileInfo(target).absolutePath())) {
            if (rename_no_replace(source, target, &reason))
                return target;
            // If both paths still exist, the rename lost a race for the name and the next name is
            // tried. Otherwise the failure is final.
            if (lexists(target) && lexists(source))
                continue;
            break;
        }
        const int code = copy_exclusive(source, target);
        // EEXIST from the copy also means the name was taken meanwhile.
        if (code == EEXIST)
            continue;
        if (code != 0) {
            reason = system_error_text(code);
            break;
        }
        if (copy_only)
            return target;
        // A copy across volumes becomes a move once the source is removed. If the source cannot be
        // removed, the copy is deleted instead.
        if (QFile::remove(source))
            return target;
        // The source stays: take the copy back so the file is in one place only.
        reason = QStringLiteral("فایل اصلی برداشته نشد");
        QFile::remove(target);
        break;
    }
    // `reason` is empty only when all 16 tries met a taken name, and that case is reported with
    // the EEXIST text.
    if (reason.isEmpty())
        reason = system_error_text(EEXIST);
    if (error)
        *error = reason;
    return QString();
}

OrganizePlan plan_organize(const QString& folder, bool recursive, const QStringList& selected_groups,
                           bool include_other, const QString& parent_folder_name) {
    const QFileInfo folder_info(folder);
    // An empty path, or one that is not a directory, is a UserError before anything is read.
    if (folder.isEmpty() || !folder_info.isDir())
        throw UserError(QStringLiteral("پوشه انتخابی وجود ندارد"));
    OrganizePlan plan;
    plan.folder = QDir::cleanPath(folder_info.absoluteFilePath());
    plan.target_root = plan.folder + QLatin1Char('/') + _organize_folder_name(parent_folder_name);
    const QFileInfo root_info(plan.target_root);
    // A target name that is a link, or that exists as something other than a folder, is refused
    // while planning.
    if (root_info.isSymLink() || (root_info.exists() && !root_info.isDir()))
        throw UserError(QStringLiteral("«%1» در این پوشه هست ولی پوشه نیست؛ نام دیگری برای پوشه مقصد بدهید.")
                            .arg(root_info.fileName()));

    QStringList files;
    collect_files(plan.folder, recursive, plan.target_root, files);
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(files.size()));
    for (const QString& f : files)
        keyed.emplace_back(f.toLower(), f);
    // The sort compares lowercased copies, and stable_sort keeps the collection order for paths
    // that differ only in case.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& entry : keyed) {
        const QString& path = entry.second;
        const QString group = group_of_file(path);
        // The catch-all group follows include_other. A named group is taken when selected_groups
        // is empty or lists it. For example, with selected {images} and include_other false, both
        // a.pdf and notes.xyz are skipped.
        if (group == OTHER_GROUP ? !include_other : (!selected_groups.isEmpty() && !selected_groups.contains(group)))
            continue;
        plan.moves.push_back(FileMove{
            path, plan.target_root + QLatin1Char('/') + group + QLatin1Char('/') + QFileInfo(path).fileName(), group});
    }
    return plan;
}

FilePlanResult apply_file_plan(const OrganizePlan& plan, bool move, const PlanProgress& progress,
                               const StopRequested& should_stop) {
    FilePlanResult result;
    const int total = int(plan.moves.size());
    // Copies a killed earlier run left half-written (hidden, marked names) are removed from each group folder
    // this run writes into, once, before its first file there.
    const QDateTime run_start = QDateTime::currentDateTime();
    QSet<QString> cleaned;
    for (int i = 0; i < total; ++i) {
        if (should_stop && should_stop())
            break;
        const FileMove& m = plan.moves[size_t(i)];
        const QString name = QFileInfo(m.source).fileName();
        const QString group_folder = QFileInfo(m.destination).path();
        QString error;
        // A destination whose file name differs from the source's, as in an edited plan, is
        // refused.
        bool ok = QFileInfo(m.destination).fileName() == name;
        if (!ok)
            error = QStringLiteral("نام مقصد با نام فایل یکی نیست");
        if (ok) // checked for every file: a folder swapped for a link mid-run is caught too
            ok = group_folder_ready(plan, group_folder, &error);
        // `cleaned` makes the clean-up happen once per group folder, and only after the folder has
        // passed its checks.
        if (ok && !cleaned.contains(group_folder)) {
            cleaned.insert(group_folder);
            remove_temporaries_older_than(group_folder, run_start);
        }
        // The source is checked again just before it is moved, because it may have changed since
        // the plan was made.
        if (ok && !is_regular_file(QFileInfo(m.source))) {
            ok = false;
            error = QStringLiteral("دیگر یک فایل معمولی در این مسیر نیست");
        }
        QString used;
        if (ok)
            ok = !(used = _move_file(m.source, m.destination, !move, &error)).isEmpty();
        if (ok) {
            ++result.done;
            result.placed.push_back(FileMove{m.source, used, m.group});
        } else
            result.errors << name + QStringLiteral(": ") + error;
        // Progress counts every file tried, failed or not, so `done` reaches `total` unless the
        // run is stopped.
        if (progress)
            progress(i + 1, total, name);
    }
    return result;
}

} // namespace tavindo
