#pragma once
// Small helpers for the file tools' tests: writing files and taking snapshots of folders.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE

namespace files_test {

// The application-data folder (where rename journals go) of every files test, and of the command lines they
// start, is a scratch folder: set before main, for the whole process.
inline const QString APP_DATA_BASE = [] {
    const QString base =
        QDir::tempPath() + QStringLiteral("/tavindo-files-tests-") + QString::number(qint64(::getpid()));
    QDir().mkpath(base);
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    qunsetenv("APPDATA");
    return base;
}();

inline QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Creates the file (and its folder) with the given content; true when it was written.
inline bool write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(data) == data.size();
}

inline QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Relative path -> content of every regular file below `folder` (links are listed, never followed).
inline std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            files[relative] = "link->" + info.symLinkTarget().toUtf8();
        else if (info.isFile())
            files[relative] = read(info.filePath());
    }
    return files;
}

// How many times each content occurs.
inline std::map<QByteArray, int> contents(const std::map<QString, QByteArray>& files) {
    std::map<QByteArray, int> counts;
    for (const auto& f : files)
        ++counts[f.second];
    return counts;
}

} // namespace files_test
