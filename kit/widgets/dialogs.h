#pragma once
// Message boxes and file dialogs of the program, with test seams so page tests never block.

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace tavindo {

void warn(QWidget* parent, const QString& text, const QString& title = QStringLiteral("توجه"));
void info(QWidget* parent, const QString& text, const QString& title = QStringLiteral("اطلاع"));
// A serious failure: the message, and when `details` is given a "details" button that shows them (read-only,
// left to right, selectable) and a button that copies them for support.
void critical(QWidget* parent, const QString& text, const QString& title, const QString& details = QString());
// True only when the yes button is clicked; closing the box counts as no. "No" is the default button.
bool ask(QWidget* parent, const QString& text, const QString& title = QStringLiteral("تأیید"),
         const QString& yes_text = QStringLiteral("بله"), const QString& no_text = QStringLiteral("خیر"));

// File dialogs (empty result = cancelled).
QString get_open_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QStringList get_open_file_names(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString get_save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString get_existing_directory(QWidget* parent, const QString& title, const QString& start);
QString get_text_input(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                       bool* ok, bool password = false);

// A dialog is never larger than the window it opens over (a dialog that is a window of its own: nor than the
// free area of its screen, less its title bar). `dialog_room` is that size for `dialog`;
// `fit_dialog` shrinks a dialog to it, its scroll areas taking the difference so its buttons stay in view.
// `install_dialog_fitting` applies the rule, once for the application, to every dialog as it is shown.
QSize dialog_room(const QWidget* dialog);
void fit_dialog(QWidget* dialog);
void install_dialog_fitting();

// Test seams. In non-interactive mode no dialog is ever shown: message boxes are recorded, questions
// and dialogs take the queued answers (none queued: closed / cancelled).
namespace dialog_seams {
void set_noninteractive(bool on);
bool noninteractive();
void set_next_answer(bool yes);
void set_next_open_path(const QString& path);
void set_next_open_paths(const QStringList& paths);
void set_next_save_path(const QString& path);
void set_next_dir(const QString& path);
void set_next_text_input(const QString& text); // a null QString = cancelled
struct Shown {
    QString kind, title, text; // kind: "warn", "info", "ask", "critical", "open", "save", "dir", "text"
};
QList<Shown>& shown();
void reset();
} // namespace dialog_seams

} // namespace tavindo
