/*
 * Calls write_file_atomic with owner-only mode and optional copied times, and turns a thrown
 * UserError into false, with its message in `error`.
 */
#include "security/private_file.h"

#include "common/output_files.h"
#include "common/user_error.h"

namespace tavindo {

bool write_private_file(const QString& path, const char* data, std::size_t size, QString* error,
                        const QString& times_from) {
    WriteOptions options;
    options.owner_only = true;
    options.times_from = times_from;
    try {
        write_file_atomic(path, QByteArray::fromRawData(data, int(size)), options);
    } catch (const UserError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

} // namespace tavindo
