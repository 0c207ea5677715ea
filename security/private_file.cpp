#include "security/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QDateTime>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace tavindo {

#ifdef Q_OS_UNIX

// Temporary files of an earlier write that never reached its rename (a crash, a power cut) would keep old
// ciphertext or plain-text exports on disk: remove ours when they are clearly abandoned.
static void remove_abandoned_temporaries(const QDir& dir, const QString& base) {
    constexpr qint64 ABANDONED_AFTER_SECONDS = 3600;
    const QString prefix = base + QStringLiteral(".tmp.");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList candidates =
        dir.entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : candidates) {
        if (info.fileName().size() == prefix.size() + 6 && info.isWritable() &&
            info.lastModified().toUTC().secsTo(now) > ABANDONED_AFTER_SECONDS)
            QFile::remove(info.absoluteFilePath());
    }
}

static QString errno_text(int code) {
    return qt_error_string(code);
}

bool write_private_file(const QString& requested_path, const char* data, std::size_t size, QString* error,
                        const QString& times_from) {
    // Replace the file a link points to, not the link: a vault linked into another folder stays linked.
    QString path = requested_path;
    for (int hops = 0; hops < 16 && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    const QFileInfo info(path);
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    remove_abandoned_temporaries(info.dir(), base);
    QByteArray temp_name = QFile::encodeName(info.dir().filePath(base + QStringLiteral(".tmp.XXXXXX")));
    const QByteArray final_name = QFile::encodeName(info.filePath());

    // mkostemp creates the file exclusively with mode 0600.
    const int fd = mkostemp(temp_name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno_text(errno);
        return false;
    }
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp_name.constData());
        if (error)
            *error = errno_text(code);
        return false;
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(errno);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += std::size_t(n);
    }
    if (!times_from.isEmpty()) {
        struct stat source {};
        if (::stat(QFile::encodeName(times_from).constData(), &source) == 0) {
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            ::futimens(fd, times);
        }
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp_name.constData());
        if (error)
            *error = errno_text(code);
        return false;
    }
    if (::rename(temp_name.constData(), final_name.constData()) != 0) {
        const int code = errno;
        ::unlink(temp_name.constData());
        if (error)
            *error = errno_text(code);
        return false;
    }
    // Make the rename itself durable; a failure here does not undo the replace.
    const int dir_fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

#else

bool write_private_file(const QString& path, const char* data, std::size_t size, QString* error,
                        const QString& times_from) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data, qint64(size)) != qint64(size)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!times_from.isEmpty()) {
        const QFileInfo source(times_from);
        file.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        file.setFileTime(source.lastRead(), QFileDevice::FileAccessTime);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

#endif

} // namespace tavindo
