#pragma once
// The one set of rules for files the program writes. Every tool goes through these:
// - new results get a name that is free on disk and reserved process-wide (get_unique_path);
// - a result never replaces one of its inputs (ensure_not_input);
// - a replace is atomic, durable and only ever replaces a regular file (write_file_atomic);
// - renames and moves never replace anything (rename_no_replace);
// - a store that cannot be read is renamed aside before it would be overwritten (set_aside_damaged).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavindo {

// A path that names no existing file and was never returned before in this process: `path` itself when
// free, else "base (1).ext", "base (2).ext", ... (the extension starts at the last dot of the last
// component; a leading dot does not start one: ".profile" -> ".profile (1)"). The folder is created
// (errors ignored: the later write reports them). Thread-safe; reservations last for the whole process.
QString get_unique_path(const QString& path);

// The n-th alternative name of get_unique_path for `path`: "base (n).ext" in the same folder (the same split
// of name and extension as get_unique_path). Reserves nothing.
QString numbered_path(const QString& path, int n);

// Where a write to `path` lands: `path` itself, or, when it is a symbolic link, the file the link leads to
// (through every hop) — but a link is followed to an existing regular file only: a link that leads nowhere,
// to a folder or to a device is a UserError.
QString resolve_write_target(const QString& path);

// Throws UserError naming `folder` when it is not an existing folder. For commands whose output goes into a
// folder the user names: a missing folder is refused, never created silently.
void require_output_folder(const QString& folder);
// The same for the folder of the output file `path`.
void require_output_file_folder(const QString& path);

// True when both paths name the same existing file (after links).
bool same_file(const QString& a, const QString& b);

// Throws UserError when `output` names the same file as one of `inputs`.
void ensure_not_input(const QString& output, const QStringList& inputs);

// Throws UserError when `path` exists and is not a regular file (after following links): a folder, a
// device, a FIFO or a socket is never replaced.
void ensure_regular_target(const QString& path);

struct WriteOptions {
    bool owner_only = false; // mode 0600 instead of the usual 0666 & ~umask
    QString times_from;      // when set, the written file takes this file's access and modification times
    bool keep_link = true;   // a symbolic link at `path` is followed to the regular file it leads to
                             // (resolve_write_target), which is replaced; the link stays
    bool replace = true;     // false: an existing file at the target is an error, also one that appears
                             // while writing (the last step creates the name without replacing anything)
};

// Writes `data` to `path` in one atomic step: an unnamed (or, where the file system cannot, a hidden,
// marked) temporary beside the target, flushed to disk, then renamed over the target. Throws UserError with
// a Persian message naming the file; the target then keeps its previous content and no temporary remains.
// The first write to a name handed out by get_unique_path never replaces a file that another program created
// under that name in the meantime: it fails instead, naming the clash.
void write_file_atomic(const QString& path, const QByteArray& data, const WriteOptions& options = {});
// The same, for text exports: UTF-8 with a byte-order mark.
void write_text_file_with_bom(const QString& path, const QString& text, const WriteOptions& options = {});

// Renames `from` to `to` only when nothing exists at `to` (checked by the system in the same step where
// it can be). Returns false with the system's reason in `error` otherwise; never replaces a file.
bool rename_no_replace(const QString& from, const QString& to, QString* error = nullptr);

// Renames a store that exists but cannot be read or parsed to "<name>.damaged-YYYYMMDD-HHMMSS" (with
// " (1)" etc. when that exists) and returns the new path; empty when the rename failed.
QString set_aside_damaged(const QString& path);

// Creates `path` and its missing parents; with `owner_only` the folders are created with mode 0700 (no
// window in which they are readable by others, whatever the umask). Returns false when it is not a folder
// afterwards.
bool make_folder(const QString& path, bool owner_only = false);

// Removes temporaries of ours in `folder` that a killed writer left behind (hidden names carrying our
// marker, older than `min_age_seconds`). Never matches a user's file.
void remove_abandoned_temporaries(const QString& folder, int min_age_seconds = 60);

// Removes every named temporary of ours for the target `path` (".NAME.tavindo-tmp.XXXXXX" beside it),
// whatever its age. Only for a caller that holds the target's own lock, so that no writer can be using one.
void remove_temporaries_of(const QString& path);

// The marker every named temporary of ours carries.
inline constexpr char TEMP_MARKER[] = ".tavindo-tmp.";

} // namespace tavindo
