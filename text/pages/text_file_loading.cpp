/*
 * Fills a text box from a file the user picks or drops. _open_text_file_into asks for a path,
 * starting in the last input folder, and passes it to _load_text_file_into. A UserError while
 * reading becomes a warning dialog and leaves the box unchanged. On success the folder is
 * remembered, the box text is replaced and the character count is reported.
 */
#include "text/pages/text_file_loading.h"

#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "common/digits.h"
#include "text/text_files.h"

#include <QFileInfo>
#include <QTextEdit>

namespace tavindo {

bool _open_text_file_into(QTextEdit* target, const QString& title) {
    const QString path = get_open_file_name(target->window(), title, last_input_dir(), text_file_filter());
    if (path.isEmpty())
        return false;
    return _load_text_file_into(target, path);
}

bool _load_text_file_into(QTextEdit* target, const QString& path) {
    const QString name = ltr_isolate(QFileInfo(path).fileName()); // "report.pdf" keeps its order in Persian text
    QString text;
    try {
        text = load_text_document(path);
    } catch (const UserError& e) {
        warn(target->window(), QStringLiteral("فایل «%1» خوانده نشد:\n%2").arg(name, e.message()));
        return false;
    }
    // The folder is remembered only after a successful read, so a failed file does not move the
    // next dialog's starting point.
    remember_input_dir(path);
    target->setPlainText(text);
    // The count comes from code_point_count of the loaded text rather than from QString::size.
    Toast::show_message(target, QStringLiteral("«%1» خوانده شد — %2 نویسه")
                                    .arg(name, persianize_digits(QString::number(code_point_count(text)))));
    return true;
}

} // namespace tavindo
