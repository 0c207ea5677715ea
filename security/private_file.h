#pragma once
// Owner-only files written by atomic replace: the vault, its backups and the CSV export.

#include <QString>
#include <cstddef>

namespace tavindo {

// Writes `data` to a new temporary file beside `path` (created readable and writable by the owner only,
// name "<base>.tmp.XXXXXX"), flushes it to disk and renames it over `path` in one atomic step. With
// `times_from`, the written file takes that file's access and modification times. On failure returns false
// with the system's error text in `error`; `path` then keeps its previous content and the temporary file is
// removed. Temporary files of earlier writes to the same path that are over an hour old (left by a crash)
// are removed first.
bool write_private_file(const QString& path, const char* data, std::size_t size, QString* error,
                        const QString& times_from = QString());

} // namespace tavindo
