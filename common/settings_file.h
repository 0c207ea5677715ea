#pragma once
// The window's settings file (Tavindo.conf, an INI file read and written by QSettings) is checked before it
// is opened, like every other store: only a sound regular file is used. Anything else is renamed aside (kept
// for the user, never rewritten) and the user is told once:
// - a symbolic link: QSettings would rewrite the file it leads to, which may be any file of the user's;
// - a FIFO, folder or device: opening it could block the window before it appears;
// - a file larger than any real settings file, one that cannot be read, or one whose text is damaged (invalid
//   UTF-8, control or binary bytes, a cut-off last line, lines that are neither a section, a key nor a comment).

#include <QByteArray>
#include <QString>

namespace tavindo {

// Where QSettings(APP_ORG, APP_NAME) keeps the window's settings: <config>/Ornavet/Tavindo.conf, with
// <config> the system's configuration folder ($XDG_CONFIG_HOME or ~/.config).
QString settings_file_path();

// True when `text` reads as a settings file QSettings wrote (or a person edited with care).
bool settings_text_is_sound(const QByteArray& text);

struct SettingsFileCheck {
    QString set_aside_path; // where the file was moved, when it was
    QString notice;         // Persian, to show once; empty when the file is sound or missing
};

// Checks the file at `path` as described above and moves it aside when it cannot be used. Never blocks,
// never follows a link, never reads more than STORE_MAX_BYTES.
SettingsFileCheck check_settings_file(const QString& path);

} // namespace tavindo
