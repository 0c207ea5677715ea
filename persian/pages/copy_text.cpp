/*
 * Puts a text on the system clipboard and confirms it with a toast on the app window, skipping
 * empty texts and the placeholder dash.
 */
#include "persian/pages/copy_text.h"

#include "kit/services.h"
#include "kit/widgets/feedback.h"

#include <QApplication>
#include <QClipboard>

namespace tavindo {

bool _copy_text(AppServices& app, const QString& text, const QString& message) {
    if (text.isEmpty() || text == QStringLiteral("—"))
        return false;
    QApplication::clipboard()->setText(text);
    Toast::show_message(app.window_widget(), message);
    return true;
}

} // namespace tavindo
