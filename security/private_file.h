#pragma once
// Owner-only files written by atomic replace: the vault, its backups and the CSV export.

#include <QString>
#include <cstddef>

namespace tavindo {

// Writes `data` to `path` through write_file_atomic with an owner-only mode (0600). A path that exists
// and is not a regular file (a device, a FIFO, a folder) is refused. With `times_from`, the written file
// takes that file's access and modification times. On failure returns false with a Persian reason naming
// the file in `error`; `path` then keeps its previous content and no temporary of ours remains.
bool write_private_file(const QString& path, const char* data, std::size_t size, QString* error,
                        const QString& times_from = QString());

} // namespace tavindo
