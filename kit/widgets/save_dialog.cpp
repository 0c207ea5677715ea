/*
 * Opens a save dialog that adds a default suffix itself, and records that suffix in a static so
 * dialog_seams::last_save_suffix can report it. In non-interactive mode it asks the four-argument
 * get_save_file_name instead.
 */
#include "kit/widgets/save_dialog.h"

#include "kit/widgets/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tavindo {

namespace {
QString& last_suffix() {
    static QString suffix;
    return suffix;
}
} // namespace

QString dialog_seams::last_save_suffix() {
    return last_suffix();
}

QString get_save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                           const QString& default_suffix) {
    last_suffix() = default_suffix;
    if (dialog_seams::noninteractive()) {
        QString path = get_save_file_name(parent, title, start, filter);
        // For example, "out" with "jpg" becomes "out.jpg", while "out.png" and a cancelled, empty
        // path stay as they are.
        if (!path.isEmpty() && !default_suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + default_suffix;
        return path;
    }
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace tavindo
