#pragma once
// Named presets of a tool page's settings: the window's one preset book, capture and application of control
// values by control kind over a page's named controls, and the preset row (combo, load, save, delete).

#include "common/preset_book.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace tavindo {

class AppServices;

// The window's preset book (presets.json in the data folder), loaded on first use and kept as long as the
// window's events object. A damaged file is reported once, as a warning toast.
class PresetStore : public QObject {
    Q_OBJECT
public:
    static PresetStore& of(AppServices& app);

    PresetBook& book() { return book_; }
    // Writes the book (UserError on failure) and tells every row of `group` to refresh. Returns the file
    // name a damaged earlier file was set aside under by this save, or an empty text.
    QString save(const QString& group);

signals:
    void group_changed(const QString& group);

private:
    PresetStore(AppServices& app, QObject* parent);
    PresetBook book_;
};

// How a control holds its preset value, or std::nullopt for a widget that is not a preset control.
std::optional<PresetControlKind> preset_control_kind(const QWidget* control);
// Control name -> current value for the named controls under `root` that exist, in the order given: a check
// box its checked state, a spin box or slider its value, a real spin box its value, a combo its current text,
// a line edit its text. Other names are skipped.
ordered_json _widget_state(const QWidget* root, const QStringList& names);
// Sets each named control under `root` from `state`; the controls' own change signals run. A value that does
// not convert, an unknown name, or a combo text that is neither an entry nor typeable is skipped.
void _apply_widget_state(QWidget* root, const ordered_json& state);

// "پریست:" combo, load, save and delete, above a short note. Controls are looked up by object name under
// `controls_root` (normally the page).
class PresetRow : public QWidget {
    Q_OBJECT
public:
    PresetRow(AppServices& app, const QString& group, const QStringList& names, QWidget* controls_root,
              PresetBook::NameLess name_less = {}, QWidget* parent = nullptr);

    const QString& group() const { return group_; }

public slots:
    void _refresh_preset_combo();
    void _save_preset();
    void _load_preset();
    void _delete_preset();

public:
    QComboBox* combo = nullptr;
    QPushButton* load_btn = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* delete_btn = nullptr;

private:
    QStringList sorted_names() const;
    // Load and delete act on a chosen preset: enabled only while the combo shows one; an empty combo is
    // disabled, showing its placeholder.
    void _sync_preset_buttons();

    AppServices& app_;
    PresetStore& store_;
    QString group_;
    QStringList names_;
    QWidget* root_;
    PresetBook::NameLess less_;
};

} // namespace tavindo
