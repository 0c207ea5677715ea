#pragma once
// Window-wide notifications pages may listen to (the window emits them). They name what happened, never
// what a page should do about it: each subsystem decides that itself.

#include <QObject>
#include <QString>

namespace tavindo {

// Sections of the navigation rail.
inline const QString SECTION_TEXT = QStringLiteral("text");
inline const QString SECTION_LETTERS = QStringLiteral("letters");
inline const QString SECTION_AI = QStringLiteral("ai");
inline const QString SECTION_TOOLBOX = QStringLiteral("toolbox");
inline const QString SECTION_SETTINGS = QStringLiteral("settings");

class AppEvents : public QObject {
    Q_OBJECT
signals:
    // The rail shows another section (one of SECTION_*).
    void section_changed(const QString& section);
    // The window was minimised.
    void window_minimised();
    // A key press, mouse press or wheel event anywhere in the application.
    void user_activity();
    // The toolbox shows another page: the tool's id, or empty for the catalogue.
    void tool_page_changed(const QString& tool_id);
    // The application is about to quit (after the close was accepted): pages save what they keep.
    void closing();
    // The font size of the program changed (percent of the normal size).
    void font_percent_changed(int percent);
};

} // namespace tavindo
