#pragma once
// File types by extension: the groups a folder is sorted into, each also the name of its sub-folder.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tavindo {

// Group name (also the sub-folder name) and its extensions (lowercase, with the dot), in display order.
extern const std::vector<std::pair<QString, QStringList>> FILE_TYPE_GROUPS;
// Every other extension, and a file without one.
extern const QString OTHER_GROUP;
// The nine groups followed by OTHER_GROUP.
extern const QStringList ALL_GROUP_NAMES;

// The extension of a file name as the groups see it: from the last dot of the name, lowercased; empty when
// the name has no dot or only a leading one (".profile").
QString _file_extension(const QString& file_name);

// The group of a file, looked up by its last extension, lowercased ("archive.tar.gz" is compressed).
QString group_of_file(const QString& path);

} // namespace tavindo
