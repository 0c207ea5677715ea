#pragma once
// Small file-system conveniences shared by every page, and the optional-component gate.

#include <QString>
#include <QStringList>

class QWidget;

namespace tavindo {

// The last input folder if set and still present, else `fallback` if non-empty, else DOWNLOADS.
QString last_input_dir(const QString& fallback = QString());
// Remembers `path` (a folder, or the folder holding a file) when it exists.
void remember_input_dir(const QString& path);
void open_in_explorer(const QString& path);
// After a job wrote into `folder`: the toast showing (the job's result) gets the action "باز کردن پوشه"; with
// no toast showing, one says where the files are. Nothing for a folder that does not exist. Never modal.
void offer_open_folder(QWidget* parent, const QString& folder);
QString _files_summary(const QStringList& paths);
QString human_size(qint64 byte_count);

// Optional components: "mupdf", "qrcode", "word", "shaping", "heif".
bool module_installed(const QString& component);
QString module_install_command(const QString& component);
// True when present; otherwise shows the "library not found" box with the install command.
bool require_module(QWidget* parent, const QString& component, const QString& display_name);
bool require_mupdf(QWidget* parent);

} // namespace tavindo
