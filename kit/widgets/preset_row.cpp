/*
 * Keeps one preset book per window and lets tool pages save, load and delete named snapshots of
 * their controls' values. PresetStore::of finds or creates the single store as a direct child of
 * the events object, so every row shares one book. A save emits group_changed, and each row of
 * that group rebuilds its combo. _widget_state reads the named controls into an ordered JSON
 * object, choosing by control type, and _apply_widget_state writes such an object back the same
 * way. PresetRow connects its combo and three buttons to these, asks before overwriting or
 * deleting, and reports results as toasts.
 */
#include "kit/widgets/preset_row.h"

#include "common/unicode.h"
#include "common/user_error.h"
#include "kit/services.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/flow_layout.h"
#include "kit/widgets/kit.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tavindo {

// --- the store ---

PresetStore& PresetStore::of(AppServices& app) {
    // Only direct children of the events object are searched. The first call creates and loads the
    // store; later calls return that same object without reading the file again.
    AppEvents& events = app.events();
    if (auto* existing = events.findChild<PresetStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* store = new PresetStore(app, &events);
    // A non-empty error text from load only produces a warning toast. The store is returned either
    // way, so pages keep working with whatever the book holds.
    const QString error = store->book_.load();
    if (!error.isEmpty())
        Toast::show_message(app.window_widget(), error, Tone::Warn, 6000);
    return *store;
}

PresetStore::PresetStore(AppServices& app, QObject* parent)
    : QObject(parent), book_(QDir(app.data_dir()).filePath(QStringLiteral("presets.json"))) {}

QString PresetStore::save(const QString& group) {
    // The set-aside path is compared before and after the save. If it changed, this save moved a
    // damaged file aside and that file's name is returned; if it is unchanged, an empty text is
    // returned.
    const QString before = book_.set_aside_path();
    book_.save();
    // This is emitted only after save returns. If save throws a UserError, rows are not told to
    // refresh.
    emit group_changed(group);
    const QString after = book_.set_aside_path();
    return after != before ? QFileInfo(after).fileName() : QString();
}

// --- capture and apply ---

std::optional<PresetControlKind> preset_control_kind(const QWidget* control) {
    // Each widget type that matches maps to exactly one kind; any other widget, or a null pointer,
    // gives std::nullopt.
    if (qobject_cast<const QCheckBox*>(control))
        return PresetControlKind::Check;
    if (qobject_cast<const QSpinBox*>(control) || qobject_cast<const QAbstractSlider*>(control))
        return PresetControlKind::Integer;
    if (qobject_cast<const QDoubleSpinBox*>(control))
        return PresetControlKind::Real;
    if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QLineEdit*>(control))
        return PresetControlKind::Text;
    return std::nullopt;
}

namespace {

QWidget* resolve(const QWidget* root, const QString& name) {
    if (!root || name.isEmpty())
        return nullptr;
    // findChild searches recursively, so a control can sit at any depth under root, and only one
    // widget per name is used.
    return root->findChild<QWidget*>(name);
}

} // namespace

ordered_json _widget_state(const QWidget* root, const QStringList& names) {
    ordered_json state = ordered_json::object();
    for (const QString& name : names) {
        // A missing control makes qobject_cast return nullptr for every branch, so that name gets
        // no key. Keys keep the order of `names` because the object is an ordered_json.
        QWidget* control = resolve(root, name);
        const std::string key = name.toStdString();
        if (auto* check = qobject_cast<QCheckBox*>(control))
            state[key] = check->isChecked();
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            state[key] = spin->value();
        else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            state[key] = slider->value();
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(control))
            state[key] = real->value();
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            state[key] = combo->currentText().toStdString();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            state[key] = edit->text().toStdString();
    }
    return state;
}

void _apply_widget_state(QWidget* root, const ordered_json& state) {
    // An array, a null or any other non-object state is ignored as a whole.
    if (!state.is_object())
        return;
    for (auto it = state.begin(); it != state.end(); ++it) {
        // A key that names no control under root, or names a widget of another type, matches no
        // branch and is skipped.
        QWidget* control = resolve(root, QString::fromStdString(it.key()));
        const ordered_json& value = it.value();
        if (auto* check = qobject_cast<QCheckBox*>(control)) {
            if (auto v = preset_bool(value))
                check->setChecked(*v);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            if (auto v = preset_int(value))
                spin->setValue(*v);
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            if (auto v = preset_int(value))
                slider->setValue(*v);
        } else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) {
            if (auto v = preset_real(value))
                real->setValue(*v);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (auto v = preset_text(value)) {
                // An exact text match selects that entry. An editable combo with no matching entry
                // takes the text as typed; a non-editable combo keeps its current choice.
                const int index = combo->findText(*v, Qt::MatchExactly);
                if (index >= 0)
                    combo->setCurrentIndex(index);
                else if (combo->isEditable())
                    combo->setCurrentText(*v);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (auto v = preset_text(value))
                edit->setText(*v);
        }
    }
}

// --- the row ---

PresetRow::PresetRow(AppServices& app, const QString& group, const QStringList& names, QWidget* controls_root,
                     PresetBook::NameLess name_less, QWidget* parent)
    : QWidget(parent), app_(app), store_(PresetStore::of(app)), group_(group), names_(names), root_(controls_root),
      less_(std::move(name_less)) {
    combo = new QComboBox;
    combo->setMinimumWidth(190);
    // The group in the object name keeps the combos of different rows apart when they are looked
    // up by name.
    combo->setObjectName(QStringLiteral("preset_combo_") + group);
    combo->setPlaceholderText(QStringLiteral("پریستی ذخیره نشده"));
    load_btn = make_button(QStringLiteral("📥 بارگذاری"), ButtonKind::Outlined);
    save_btn = make_button(QStringLiteral("💾 ذخیره تنظیمات فعلی"), ButtonKind::Filled);
    delete_btn = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Outlined, QStringLiteral("حذف این پریست"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The buttons wrap under each other when the page is narrow (a 1024-pixel window): the row never makes the
    // page wider than the window.
    auto* actions = new FlowLayout(nullptr, 8, 6);
    for (QPushButton* button : {load_btn, save_btn, delete_btn})
        actions->addWidget(button);
    layout->addLayout(field_row(QStringLiteral("پریست:"), {combo, actions}));
    layout->addWidget(make_label(
        QStringLiteral("تنظیمات این ابزار را با یک نام ذخیره کنید تا دفعه بعد از صفر شروع "
                       "نکنید (رنگ‌ها و مسیر فایل‌ها ذخیره نمی‌شوند)."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));

    connect(load_btn, &QPushButton::clicked, this, &PresetRow::_load_preset);
    connect(save_btn, &QPushButton::clicked, this, &PresetRow::_save_preset);
    connect(delete_btn, &QPushButton::clicked, this, &PresetRow::_delete_preset);
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetRow::_sync_preset_buttons);
    // Every row hears every group's signal, so rows of other groups filter it out here.
    connect(&store_, &PresetStore::group_changed, this, [this](const QString& changed) {
        if (changed == group_)
            _refresh_preset_combo();
    });
    // The combo is filled once at construction; after that it is refilled only through
    // group_changed or the row's own actions.
    _refresh_preset_combo();
}

QStringList PresetRow::sorted_names() const {
    QStringList out = store_.book().names(group_);
    // Without less_ the book's order stays as it is. stable_sort keeps the book's order among
    // names that less_ treats as equal.
    if (less_)
        std::stable_sort(out.begin(), out.end(), less_);
    return out;
}

void PresetRow::_refresh_preset_combo() {
    const QString current = combo->currentText();
    // The blocker stops currentIndexChanged from firing during clear and refill, which is why the
    // buttons are synced by an explicit call at the end.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(sorted_names());
    const int index = combo->findText(current, Qt::MatchExactly);
    // The previous name is kept if it still exists, otherwise the first entry is chosen, otherwise
    // -1. For example, with names [a, b] after "c" was deleted, index 0 ("a") is chosen; with no
    // names the index is -1.
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() ? 0 : -1));
    _sync_preset_buttons();
}

void PresetRow::_sync_preset_buttons() {
    const bool chosen = combo->currentIndex() >= 0;
    combo->setEnabled(combo->count() > 0); // an empty list shows its placeholder greyed
    load_btn->setEnabled(chosen);
    delete_btn->setEnabled(chosen);
}

void PresetRow::_save_preset() {
    bool ok = false;
    // The current preset name is offered as the default, so saving over a loaded preset needs only
    // a confirmation.
    const QString typed = get_text_input(window(), QStringLiteral("ذخیره پریست"), QStringLiteral("نام پریست:"),
                                         combo->currentText(), &ok);
    const QString name = typed.trimmed();
    // Cancelling, or entering only spaces, changes nothing.
    if (!ok || name.isEmpty())
        return;
    PresetBook& book = store_.book();
    if (book.contains(group_, name) &&
        !ask(window(), QStringLiteral("پریست «%1» از قبل وجود دارد؛ جایگزین شود؟").arg(name)))
        return;
    // The entry goes into the book before the write. If the write throws, the method returns
    // before the combo is refreshed or the toast is shown.
    book.put(group_, name, _widget_state(root_, names_));
    QString set_aside;
    try {
        set_aside = store_.save(group_);
    } catch (const UserError& e) {
        warn(window(), e.message());
        return;
    }
    _refresh_preset_combo();
    // Selecting the saved name is not blocked, so currentIndexChanged re-enables load and delete
    // for it.
    combo->setCurrentIndex(combo->findText(name, Qt::MatchExactly));
    QString message = QStringLiteral("پریست «%1» ذخیره شد").arg(name);
    if (!set_aside.isEmpty())
        message += QStringLiteral("؛ فایل خراب قبلی با نام «%1» کنار گذاشته شد").arg(ltr_isolate(set_aside));
    Toast::show_message(app_.window_widget(), message);
}

void PresetRow::_load_preset() {
    const QString name = combo->currentText();
    // An empty combo and a name the book no longer holds lead to the same warning.
    const auto values = name.isEmpty() ? std::nullopt : store_.book().get(group_, name);
    if (!values) {
        Toast::show_message(app_.window_widget(), QStringLiteral("پریستی برای بارگذاری انتخاب نشده است"), Tone::Warn);
        return;
    }
    // Values are set through the controls' setters, so their own change signals run as if the user
    // had set them.
    _apply_widget_state(root_, *values);
    Toast::show_message(app_.window_widget(), QStringLiteral("پریست «%1» اعمال شد").arg(name));
}

void PresetRow::_delete_preset() {
    const QString name = combo->currentText();
    if (name.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("پریستی انتخاب نشده است"), Tone::Warn);
        return;
    }
    if (!ask(window(), QStringLiteral("پریست «%1» حذف شود؟ این کار برگشت‌پذیر نیست.")
                           .arg(name)))
        return;
    // The file is written only when remove actually dropped an entry. A name that is already gone
    // skips the write, but the combo is still refreshed and the toast still shown.
    if (store_.book().remove(group_, name)) {
        try {
            store_.save(group_);
        } catch (const UserError& e) {
            warn(window(), e.message());
            return;
        }
    }
    _refresh_preset_combo();
    Toast::show_message(app_.window_widget(), QStringLiteral("پریست حذف شد"), Tone::Info);
}

} // namespace tavindo
