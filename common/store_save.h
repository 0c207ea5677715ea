#pragma once
// Saving a small store of the user's own (a word list, a dictionary) that may have been found unreadable when it
// was loaded: the unreadable file is moved aside first — never overwritten — then the new content is written
// atomically. One set of steps for every such store.

#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace tavindo {

struct StoreSave {
    bool written = false;
    QString error;          // Persian, when not written
    QString set_aside_path; // where an unreadable file was moved before this save, if it happened now
};

// `damaged` is the store's own flag (set when loading found the file unreadable); cleared once the file is
// moved aside.
inline StoreSave save_user_store(const QString& path, bool& damaged, const QByteArray& content) {
    StoreSave result;
    if (damaged) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            result.set_aside_path = set_aside_damaged(path);
            if (result.set_aside_path.isEmpty()) {
                result.error = QStringLiteral("فایل واژه‌نامه «%1» خوانا نبود و کنار گذاشته نشد؛ واژه‌ها فقط تا پایان این اجرا می‌مانند.")
                                   .arg(ltr_isolate(path));
                return result;
            }
        }
        damaged = false;
    }
    make_folder(QFileInfo(path).absolutePath());
    try {
        write_file_atomic(path, content);
        result.written = true;
    } catch (const UserError& e) {
        result.error = e.message();
    }
    return result;
}

} // namespace tavindo
