#pragma once
// Window-wide notifications pages may listen to (the window emits them).

#include <QObject>

namespace tavindo {

class AppEvents : public QObject {
    Q_OBJECT
signals:
    // The vault must lock: the rail left the toolbox, the window was minimised, ...
    void vault_lock_requested(const QString& reason);
    // A key press, mouse press or wheel event anywhere in the application.
    void user_activity();
    // The toolbox shows another page: the tool's registry index, or -1 for the catalogue.
    void tool_page_changed(int tool_index);
    // The application is about to quit (after the close was accepted).
    void closing();
};

} // namespace tavindo
