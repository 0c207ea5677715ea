/*
 * Maps file names to named type groups through a fixed table of extensions. It also builds the
 * list of group names in table order, ending with the catch-all group, and an extension-to-group
 * hash that is made on first use. group_of_file takes the file-name part of a path, gets its
 * lowercased last extension from _file_extension, and looks that up, falling back to the catch-all
 * group.
 */
#include "files/file_groups.h"

#include <QFileInfo>
#include <QHash>

namespace tavindo {

const std::vector<std::pair<QString, QStringList>> FILE_TYPE_GROUPS = {
    {QStringLiteral("تصاویر"),
     {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp", ".tif", ".tiff", ".heic", ".heif", ".svg", ".ico", ".raw",
      ".cr2", ".nef", ".psd", ".ai"}},
    {QStringLiteral("پی\u200cدی\u200cاف"), {".pdf"}},
    {QStringLiteral("اسناد"),
     {".doc", ".docx", ".txt", ".rtf", ".odt", ".xls", ".xlsx", ".csv", ".ppt", ".pptx", ".odp", ".ods", ".md", ".epub",
      ".mobi", ".pub"}},
    {QStringLiteral("ویدئو"),
     {".mp4", ".mkv", ".avi", ".mov", ".wmv", ".flv", ".webm", ".mpg", ".mpeg", ".m4v", ".3gp", ".vob"}},
    {QStringLiteral("صوت"), {".mp3", ".wav", ".flac", ".aac", ".ogg", ".m4a", ".wma", ".opus", ".mid", ".amr"}},
    {QStringLiteral("فشرده"), {".zip", ".rar", ".7z", ".tar", ".gz", ".bz2", ".xz", ".iso", ".cab"}},
    {QStringLiteral("برنامه و نصب"), {".exe", ".msi", ".bat", ".cmd", ".apk", ".jar", ".appx", ".msix"}},
    {QStringLiteral("کد و پروژه"),
     {".py", ".js",  ".ts",  ".html", ".htm", ".css", ".json", ".xml",   ".java", ".c",  ".cpp",
      ".cs", ".php", ".sql", ".sh",   ".ps1", ".yml", ".yaml", ".ipynb", ".rb",   ".go", ".rs"}},
    {QStringLiteral("فونت"), {".ttf", ".otf", ".woff", ".woff2", ".fon", ".fnt"}},
};

const QString OTHER_GROUP = QStringLiteral("سایر");

// Built during static initialisation from FILE_TYPE_GROUPS and OTHER_GROUP. Both are defined
// earlier in this same file, so they are already initialised when this runs.
const QStringList ALL_GROUP_NAMES = [] {
    QStringList names;
    for (const auto& group : FILE_TYPE_GROUPS)
        names << group.first;
    names << OTHER_GROUP;
    return names;
}();

namespace {

const QHash<QString, QString>& group_by_extension() {
    // A function-local static, built on the first call. QHash::insert replaces an existing key, so
    // an extension listed twice would keep the later group.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const auto& group : FILE_TYPE_GROUPS) {
            for (const QString& extension : group.second)
                t.insert(extension, group.first);
        }
        return t;
    }();
    return table;
}

} // namespace

QString _file_extension(const QString& file_name) {
    const int dot = file_name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is a leading-dot name such as ".profile", and -1 means there is no dot.
    // Both give an empty extension, which belongs to no group.
    if (dot <= 0)
        return QString();
    // "name." has an empty extension, like a name without a dot.
    return file_name.mid(dot).toLower() == QLatin1String(".") ? QString() : file_name.mid(dot).toLower();
}

QString group_of_file(const QString& path) {
    // Only the file name is examined, never the folders. For example, "/x.y/Photo.JPG" gives
    // ".jpg" and the images group, while "/data/README" falls to OTHER_GROUP.
    return group_by_extension().value(_file_extension(QFileInfo(path).fileName()), OTHER_GROUP);
}

} // namespace tavindo
