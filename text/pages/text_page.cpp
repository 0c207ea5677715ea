/*
 * Builds the live Persian text-cleaning page: option check boxes generated from the field and
 * group tables, preset chips, an input box, a read-only output box and four figure tiles. Edits
 * and option toggles go through schedule_output_update, a single-shot timer whose delay depends on
 * text size, and then into update_output_live. That method runs process_text and counts the
 * result, while ChangedCountWorker computes the changed-character count and delivers it later. The
 * check boxes live in text_checks as key/box pairs, which option reads, saves, restores and
 * presets all walk. Options are restored at construction and saved when the application signals
 * closing.
 */
#include "text/pages/text_page.h"
#include "kit/theme/app_look.h"

#include "kit/services.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/spell_check.h"
#include "common/json.h"
#include "common/locations.h"
#include "text/pages/text_file_loading.h"
#include "common/user_error.h"
#include "text/text_files.h"
#include "text/text_presets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGridLayout>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace tavindo {

// Formats a count with Persian digits for the badge and the tiles.
static QString number_text(int n) { return persianize_digits(QString::number(n)); }

TextPage::TextPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = _page_shell(
        this, QStringLiteral("✨ پاکسازی حرف‌های متن فارسی"),
        QStringLiteral("متن را بچسبانید؛ خروجی تمیزشده همان لحظه ساخته می‌شود. گزینه‌ها را از دکمه زیر باز کنید."));

    // Options card: one column of check boxes per group, three groups a row, then the presets.
    text_options_card = new CollapsibleCard(QStringLiteral("گزینه‌های پاکسازی"), false);
    QHash<QString, QCheckBox*> boxes;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    // Each group gets one column of its fields' boxes, and groups fill the grid three per row, so
    // group index 4 lands at row 4/3 = 1, column 4%3 = 1.
    for (size_t g = 0; g < TEXT_CLEAN_GROUPS.size(); ++g) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(make_label(TEXT_CLEAN_GROUPS[g].title(), QStringLiteral("FieldLabel")));
        for (const TextCleanField& field : TEXT_CLEAN_FIELDS) {
            if (qstrcmp(field.group, TEXT_CLEAN_GROUPS[g].key) != 0)
                continue;
            auto* box = new QCheckBox(field.label());
            box->setToolTip(field.tooltip());
            // Each box starts at its field's default, read from a default-constructed
            // TextCleanOptions through the field's member pointer.
            box->setChecked(TextCleanOptions().*field.member);
            box->setCursor(Qt::PointingHandCursor);
            const QString key = QString::fromLatin1(field.key);
            // The key is captured by value, so each box reports its own field to the shared toggle
            // handler.
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) { _on_option_toggled(key, on); });
            cell->addWidget(box);
            boxes.insert(key, box);
        }
        cell->addStretch(1);
        grid->addLayout(cell, int(g) / 3, int(g) % 3);
    }
    // text_checks is filled in TEXT_CLEAN_FIELDS order rather than in grid order.
    for (const TextCleanField& field : TEXT_CLEAN_FIELDS) {
        const QString key = QString::fromLatin1(field.key);
        text_checks.emplace_back(key, boxes.value(key));
    }
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    QLabel* presets_label = make_label(QStringLiteral("حالت آماده:"), QStringLiteral("FieldLabel"));
    presets->addWidget(presets_label);
    for (int i = 0; i < int(TEXT_CLEAN_PRESETS.size()); ++i) {
        QPushButton* chip = make_chip(TEXT_CLEAN_PRESETS[size_t(i)].title(), false);
        // The preset's index is captured, and _apply_text_preset checks it against the table
        // before use.
        connect(chip, &QPushButton::clicked, this, [this, i] { _apply_text_preset(i); });
        presets->addWidget(chip);
        preset_chips << chip;
    }
    presets->addStretch(1);
    text_options_card->add({grid, hairline(), presets});
    layout->addWidget(text_options_card);

    // Input and output, one above the other.
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    auto* input_card = new Card(QStringLiteral("متن ورودی"));
    input_edit = new TextDropEdit;
    input_edit->setLayoutDirection(Qt::RightToLeft);
    use_app_font(input_edit, 12);
    input_edit->setMinimumHeight(170);
    attach_spell_check(input_edit, app_);
    input_edit->setPlaceholderText(QStringLiteral("متن خود را اینجا بنویسید، از کلیپ‌بورد وارد کنید، یا یک فایل txt / md / docx را روی همین کادر بکشید..."));
    text_big_banner = new Banner(QStringLiteral("متن بزرگ است — پیش‌نمایش با کمی تاخیر ساخته می‌شود تا تایپ کند نشود."), Tone::Info);
    text_big_banner->hide();
    input_card->add({input_edit, text_big_banner});
    QPushButton* clear_btn = make_button(QStringLiteral("پاک کردن ورودی"), ButtonKind::Text);
    QPushButton* links_btn = make_button(QStringLiteral("🔗 حذف هایپرلینک‌ها"), ButtonKind::Outlined,
                                         QStringLiteral("حذف سریع تمام هایپرلینک‌ها و آدرس‌های اینترنتی از متن ورودی"));
    QPushButton* paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ‌بورد"), ButtonKind::Outlined);
    QPushButton* open_btn = make_button(QStringLiteral("📂 باز کردن فایل"), ButtonKind::Outlined,
                                        QStringLiteral("باز کردن فایل txt، md، csv یا docx  (Ctrl+O)"));
    for (QPushButton* b : {clear_btn, links_btn, paste_btn, open_btn})
        input_card->add_action(b);
    connect(clear_btn, &QPushButton::clicked, input_edit, &QTextEdit::clear);
    connect(links_btn, &QPushButton::clicked, this, &TextPage::remove_input_hyperlinks);
    connect(paste_btn, &QPushButton::clicked, this, &TextPage::paste_from_clipboard);
    connect(open_btn, &QPushButton::clicked, this, [this] { _open_text_file_into(input_edit); });
    connect(input_edit, &TextDropEdit::fileDropped, this, [this](const QString& path) { _load_text_file_into(input_edit, path); });
    // Any change to the input, whether typed, pasted, loaded or set by a button, reaches the
    // output through this debounce.
    connect(input_edit, &QTextEdit::textChanged, this, &TextPage::schedule_output_update);

    auto* output_card = new Card(QStringLiteral("متن پردازش‌شده"));
    output_edit = new QTextEdit;
    output_edit->setReadOnly(true);
    output_edit->setAcceptRichText(false);
    output_edit->setLayoutDirection(Qt::RightToLeft);
    use_app_font(output_edit, 12);
    output_edit->setMinimumHeight(170);
    output_edit->setPlaceholderText(QStringLiteral("نسخه پاکسازی‌شده اینجا نمایش داده می‌شود..."));
    output_card->add(output_edit);
    splitter->addWidget(input_card);
    splitter->addWidget(output_card);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    text_stats_row = new QHBoxLayout;
    text_stats_row->setSpacing(10);
    const std::pair<const char*, const char*> tiles[] = {
        {"words", "کلمات"}, {"chars", "نویسه‌ها"}, {"lines", "خطوط"}, {"changed", "نویسه تغییریافته"}};
    for (const auto& [key, caption] : tiles) {
        auto* tile = new StatTile(QString::fromUtf8(caption));
        text_stat_tiles.insert(QString::fromLatin1(key), tile);
        text_stats_row->addWidget(tile);
    }
    layout->addLayout(text_stats_row);

    QPushButton* copy_btn = make_button(QStringLiteral("✅ کپی خروجی"), ButtonKind::Filled);
    QPushButton* copy_clear_btn = make_button(QStringLiteral("کپی و پاک کردن"), ButtonKind::Success);
    QPushButton* move_btn = make_button(QStringLiteral("⟲ خروجی ← ورودی"), ButtonKind::Outlined,
                                        QStringLiteral("نتیجه را به‌جای متن ورودی بگذار تا یک مرحله دیگر پردازش شود"));
    QPushButton* save_btn = make_button(QStringLiteral("💾 ذخیره در فایل"), ButtonKind::Outlined);
    connect(copy_btn, &QPushButton::clicked, this, &TextPage::copy_output);
    connect(copy_clear_btn, &QPushButton::clicked, this, &TextPage::copy_output_and_clear);
    connect(move_btn, &QPushButton::clicked, this, &TextPage::move_output_to_input);
    connect(save_btn, &QPushButton::clicked, this, &TextPage::save_output_to_file);
    layout->addLayout(row({copy_btn, copy_clear_btn, move_btn, save_btn, nullptr}));

    // Single-shot, so a burst of edits yields one update after the last quiet interval. The
    // interval itself is reset on each edit from the text size.
    _debounce_timer = new QTimer(this);
    _debounce_timer->setSingleShot(true);
    _debounce_timer->setInterval(TEXT_DEBOUNCE_MS);
    connect(_debounce_timer, &QTimer::timeout, this, &TextPage::update_output_live);

    changed_worker_ = new ChangedCountWorker(this);
    // Fills the changed-characters tile when the background count finishes.
    connect(changed_worker_, &ChangedCountWorker::counted, this,
            [this](quint64, const ChangedCount& count) { _show_changed(count); });

    // Restoring runs only after all boxes exist, because it walks text_checks. Saving is tied to
    // the application's closing event, not to each toggle.
    restore_options(app_.settings());
    connect(&app_.events(), &AppEvents::closing, this, [this] { _save_text_options(app_.settings()); });
}

// Linear search over the key/box pairs. It returns null for an unknown key, and the caller checks
// for that.
QCheckBox* TextPage::check(const QString& key) const {
    for (const auto& [k, box] : text_checks) {
        if (k == key)
            return box;
    }
    return nullptr;
}

// Starts from defaults and overwrites every field that has a box. find_text_clean_field finds each
// key because text_checks was built from the same field table.
TextCleanOptions TextPage::current_text_options() const {
    TextCleanOptions options;
    for (const auto& [key, box] : text_checks)
        options.*(find_text_clean_field(key)->member) = box->isChecked();
    return options;
}

// Stored JSON is parsed with exceptions off, so malformed text yields a value that is not an
// object, and the saved state is then ignored as a whole. Within a valid object, a missing or
// non-boolean entry leaves that box at its default.
void TextPage::restore_options(QSettings& settings) {
    const QString stored = read_setting_json(settings, settings_keys::TEXT_OPTIONS);
    if (!stored.isEmpty()) {
        const ordered_json saved = ordered_json::parse(stored.toStdString(), nullptr, false);
        if (saved.is_object()) {
            for (const auto& [key, box] : text_checks) {
                auto it = saved.find(key.toStdString());
                if (it == saved.end() || !it->is_boolean())
                    continue;
                // Signals are blocked so restoring neither clears partner options nor schedules
                // one output update per box. The badge is refreshed once afterwards.
                const QSignalBlocker block(box);
                box->setChecked(it->get<bool>());
            }
        }
    }
    _update_badge();
}

void TextPage::_save_text_options(QSettings& settings) const {
    ordered_json data = ordered_json::object();
    for (const auto& [key, box] : text_checks)
        data[key.toStdString()] = box->isChecked();
    // Written as one JSON object mapping each key to a boolean, the form restore_options reads
    // back.
    write_setting(settings, settings_keys::TEXT_OPTIONS, QString::fromUtf8(QByteArray::fromStdString(data.dump())));
}

// Turning an option on unchecks its partner, if it has one, keeping the pair mutually exclusive.
// That unchecking re-enters this handler with on false, which only refreshes the badge and
// schedules an update. Turning an option off touches no other box.
void TextPage::_on_option_toggled(const QString& key, bool on) {
    if (on) {
        if (const char* partner = text_clean_partner(key)) {
            if (QCheckBox* other = check(QString::fromLatin1(partner)))
                other->setChecked(false);
        }
    }
    _update_badge();
    schedule_output_update();
}

void TextPage::_update_badge() {
    // The badge shows the number of enabled options in Persian digits followed by a word. It is
    // recomputed from all boxes on every call.
    text_options_card->set_badge(number_text(enabled_option_count(current_text_options())) + QStringLiteral(" فعال"));
}

// Out-of-range indices are ignored. Signals are blocked while the boxes are set, so partner rules
// cannot alter the preset's exact combination. The output is then rebuilt once, immediately,
// without the debounce.
void TextPage::_apply_text_preset(int preset_index) {
    if (preset_index < 0 || preset_index >= int(TEXT_CLEAN_PRESETS.size()))
        return;
    const TextCleanOptions& options = TEXT_CLEAN_PRESETS[size_t(preset_index)].options;
    for (const auto& [key, box] : text_checks) {
        const QSignalBlocker block(box);
        box->setChecked(options.*(find_text_clean_field(key)->member));
    }
    _update_badge();
    update_output_live();
}

void TextPage::schedule_output_update() {
    // The delay and the big-text banner both depend on the document's character count, which in
    // QTextDocument includes one paragraph separator beyond the visible text.
    const int characters = input_edit->document()->characterCount();
    _debounce_timer->setInterval(text_debounce_ms(characters));
    text_big_banner->setVisible(is_big_text(characters));
    // Restarting an active single-shot timer pushes the update back, so steady typing delays it
    // until a pause.
    _debounce_timer->start();
}

void TextPage::update_output_live() {
    // Stopping the timer keeps a pending debounced run from repeating this work when the update is
    // called directly, as presets and set_input_and_update do.
    _debounce_timer->stop();
    const QString source = input_edit->toPlainText();
    const QString output = process_text(source, current_text_options());
    output_edit->setPlainText(output);
    // Words, characters and lines are counted on the output, not on the input.
    const TextCounts counts = count_text(output);
    text_stat_tiles.value(QStringLiteral("words"))->set_value(number_text(counts.words));
    text_stat_tiles.value(QStringLiteral("chars"))->set_value(number_text(counts.chars));
    text_stat_tiles.value(QStringLiteral("lines"))->set_value(number_text(counts.lines));
    // With nothing on either side there is nothing to compare, so any running count is cancelled
    // and a zero count is shown at once.
    if (source.isEmpty() && output.isEmpty()) {
        changed_worker_->cancel();
        _show_changed(ChangedCount{});
        return;
    }
    // The ellipsis holds the tile until the worker reports the new count through _show_changed.
    text_stat_tiles.value(QStringLiteral("changed"))->set_value(QStringLiteral("…"));
    changed_worker_->request(source, output);
}

void TextPage::_show_changed(const ChangedCount& count) {
    StatTile* tile = text_stat_tiles.value(QStringLiteral("changed"));
    tile->set_value(number_text(count.count));
    tile->set_caption(changed_count_caption(count));
}

// setPlainText fires textChanged and starts the debounce. The direct update that follows stops
// that timer, so the output is built once and without delay.
void TextPage::set_input_and_update(const QString& text) {
    input_edit->setPlainText(text);
    update_output_live();
}

void TextPage::remove_input_hyperlinks() {
    const QString text = input_edit->toPlainText();
    // Whitespace-only input is treated as empty and left unchanged. Otherwise the replaced text
    // updates the output through the debounce.
    if (strip_whitespace(text).isEmpty()) {
        Toast::show_message(this, QStringLiteral("متن ورودی خالی است"), Tone::Info);
        return;
    }
    input_edit->setPlainText(remove_hyperlinks(text));
    app_.set_status(QStringLiteral("هایپرلینک‌ها از متن حذف شدند (متن لینک باقی ماند)"));
    Toast::show_message(this, QStringLiteral("هایپرلینک‌ها با موفقیت حذف شدند"));
}

void TextPage::paste_from_clipboard() {
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard leaves the input as it is. Otherwise the clipboard text replaces the
    // input rather than extending it.
    if (text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("کلیپ‌بورد خالی است"), Tone::Warn);
        return;
    }
    input_edit->setPlainText(text);
}

// Guard shared by the copy, move and save actions. It returns true, after a warning, when there is
// no output to act on.
bool TextPage::_output_missing() {
    if (!output_edit->toPlainText().isEmpty())
        return false;
    Toast::show_message(this, QStringLiteral("خروجی خالی است"), Tone::Warn);
    return true;
}

void TextPage::copy_output() {
    if (_output_missing())
        return;
    QApplication::clipboard()->setText(output_edit->toPlainText());
    Toast::show_message(this, QStringLiteral("متن خروجی کپی شد"));
}

void TextPage::copy_output_and_clear() {
    if (_output_missing())
        return;
    QApplication::clipboard()->setText(output_edit->toPlainText());
    // Clearing the input schedules an update through textChanged. The output is also cleared here
    // so that it is empty immediately.
    input_edit->clear();
    output_edit->clear();
    Toast::show_message(this, QStringLiteral("متن کپی شد و فیلدها پاک شدند"));
}

void TextPage::move_output_to_input() {
    if (_output_missing())
        return;
    // Feeds the result back for another pass. textChanged then rebuilds the output from it with
    // the current options.
    input_edit->setPlainText(output_edit->toPlainText());
}

void TextPage::save_output_to_file() {
    if (_output_missing())
        return;
    // The dialog proposes a fixed file name in the desktop folder.
    const QString path = get_save_file_name(window(), QStringLiteral("ذخیره متن"),
                                            QDir(DESKTOP()).filePath(QStringLiteral("متن-پاکسازی‌شده.txt")),
                                            QStringLiteral("فایل متنی (*.txt)"));
    if (path.isEmpty())
        return;
    // A UserError while writing becomes a warning dialog, and the saved notice is not shown.
    try {
        save_text_file(path, output_edit->toPlainText());
    } catch (const UserError& e) {
        warn(window(), QStringLiteral("ذخیره نشد:\n%1").arg(e.message()));
        return;
    }
    Toast::show_message(this, QStringLiteral("فایل ذخیره شد"));
}

} // namespace tavindo
