/*
 * Builds the page that stamps a logo picture, a caption, or both onto many pictures. The
 * constructor creates every control, names the ones presets track, and lays them out in cards.
 * _current_logo_options gathers the widgets into one LogoOptions value, which both preview_logo
 * and run_logo_batch pass to add_logo. The preview stamps the first file only. The batch opens the
 * logo once and hands each file to _run_batch.
 */
#include "images/pages/logo_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/preset_book.h"
#include "images/fonts.h"
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "images/pages/image_dialogs.h"
#include "images/pages/image_page_util.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/preset_row.h"
#include "text/line_tool.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavindo {

namespace {

// Builds a spin box for the page and gives it an object name taken from a Latin-1 literal, the
// same form as the names in LOGO_PRESET_FIELDS.
QSpinBox* named_spin(const char* name, int minimum, int maximum, int value, const QString& suffix) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    setup_spinbox(box);
    return box;
}

// Lists every named position from POSITIONS() and puts FREE_POSITION last. On this non-editable
// combo, setCurrentText selects the item whose text equals `current`; if none matches, the first
// item stays selected.
QComboBox* position_combo(const char* name, const QString& current) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    for (const NamedPosition& p : POSITIONS())
        combo->addItem(p.name);
    combo->addItem(FREE_POSITION);
    combo->setCurrentText(current);
    combo->setMinimumWidth(180);
    return combo;
}

QLabel* field_label(const QString& text) {
    return make_label(text, QStringLiteral("FieldLabel"));
}

// Puts a field row into a plain widget with zero margins, so the whole row can be shown or hidden
// at once, as sync_free does.
QWidget* wrap(QLayout* layout) {
    auto* widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

const QString PERCENT = QStringLiteral("٪");

} // namespace

LogoToolPage::LogoToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new Banner(QStringLiteral("لوگو یا متن دلخواه را روی صدها عکس قرار دهید. می‌توانید موقعیت "
                                                "را "
                                                "از "
                                                "گزینه‌های آماده انتخاب کنید یا با موقعیت آزاد، درصد افقی "
                                                "و "
                                                "عمودی "
                                                "دقیق را تعیین فرمایید."),
                                 Tone::Info));

    auto* files_card = new Card(QStringLiteral("فایل‌ها"));
    files_row = new PathRow(QStringLiteral("عکس‌ها:"), QStringLiteral("files"), IMAGE_FILE_FILTER);
    logo_row =
        new PathRow(QStringLiteral("فایل لوگو:"), QStringLiteral("file"),
                    QStringLiteral("تصویر لوگو (*.png *.jpg *.jpeg *.webp);;همه فایل‌ها (*)"));
    output_row = app_._make_output_row();
    files_card->add({files_row, logo_row, output_row});
    layout->addWidget(files_card);

    // Logo controls (named: the preset row looks them up).
    logo_position = position_combo("logo_position", QStringLiteral("پایین راست"));
    logo_custom_x = named_spin("logo_custom_x", 0, 100, 50, PERCENT);
    logo_custom_y = named_spin("logo_custom_y", 0, 100, 50, PERCENT);
    logo_free_box =
        wrap(field_row(QStringLiteral("موقعیت افقی (X):"),
                       {logo_custom_x, field_label(QStringLiteral("موقعیت عمودی (Y):")), logo_custom_y, nullptr}));
    // The logo size is a percentage of the picture's width (2–100, default 18). The caption size
    // further down is a percentage of its height.
    logo_size = named_spin("logo_size", 2, 100, 18, QStringLiteral("٪ عرض عکس"));
    logo_opacity = named_spin("logo_opacity", 5, 100, 85, PERCENT);
    logo_margin = named_spin("logo_margin", 0, 25, 3, PERCENT);
    logo_format_combo = new QComboBox;
    logo_format_combo->setObjectName(QStringLiteral("logo_format_combo"));
    // The same-format entry comes first, so by default each output keeps its input's format.
    // chosen_format_key resolves this per file during the batch.
    logo_format_combo->addItem(SAME_FORMAT_LABEL);
    for (const ImageFormat& f : IMAGE_FORMATS())
        logo_format_combo->addItem(f.key);
    logo_quality = named_spin("logo_quality", 1, 100, 92, PERCENT);
    logo_suffix = new QLineEdit(QStringLiteral("-لوگو"));
    logo_suffix->setObjectName(QStringLiteral("logo_suffix"));
    logo_suffix->setMaximumWidth(200);

    // Caption controls.
    logo_text = new QLineEdit;
    logo_text->setObjectName(QStringLiteral("logo_text"));
    logo_text->setPlaceholderText(QStringLiteral(
        "متن دلخواه (مثلاً نام عکاس، آدرس وب‌سایت یا کپی‌رایت)..."));
    logo_text_position = position_combo("logo_text_position", QStringLiteral("پایین چپ"));
    logo_text_custom_x = named_spin("logo_text_custom_x", 0, 100, 50, PERCENT);
    logo_text_custom_y = named_spin("logo_text_custom_y", 0, 100, 50, PERCENT);
    logo_text_free_box = wrap(field_row(
        QStringLiteral("موقعیت افقی متن (X):"),
        {logo_text_custom_x, field_label(QStringLiteral("موقعیت عمودی متن (Y):")), logo_text_custom_y, nullptr}));
    logo_text_font = new QComboBox;
    logo_text_font->setObjectName(QStringLiteral("logo_text_font"));
    // The combo is editable so a name can be typed and found through the completer. NoInsert stops
    // typed text from becoming a new item that has no font path.
    logo_text_font->setEditable(true);
    logo_text_font->setInsertPolicy(QComboBox::NoInsert);
    const FontList& fonts = get_available_fonts();
    // When no fonts are found, four plain names are listed without item data, so their font path
    // comes out empty in _current_logo_options. Found fonts carry their file path as item data.
    if (fonts.isEmpty()) {
        logo_text_font->addItems({QStringLiteral("وزیرمتن ضخیم"), QStringLiteral("وزیرمتن معمولی"),
                                  QStringLiteral("تاهوما (Tahoma)"), QStringLiteral("آریال (Arial)")});
    } else {
        for (const auto& [name, path] : fonts)
            logo_text_font->addItem(name, path);
    }
    // MatchContains lets a typed fragment match anywhere in a font name, not only at its start.
    logo_text_font->completer()->setFilterMode(Qt::MatchContains);
    logo_text_font->completer()->setCompletionMode(QCompleter::PopupCompletion);
    logo_text_font->setMinimumWidth(220);
    custom_font_button = make_button(QStringLiteral("➕ فونت دلخواه..."), ButtonKind::Outlined,
                                     QStringLiteral("انتخاب فایل فونت TTF یا OTF دلخواه از کامپیوتر"));
    logo_text_size = named_spin("logo_text_size", 1, 50, 5, QStringLiteral("٪ ارتفاع عکس"));
    logo_text_opacity = named_spin("logo_text_opacity", 5, 100, 90, PERCENT);
    // logo_text_color has a white default that is already set before this body runs, so the swatch
    // starts white.
    text_color_button = make_color_swatch(logo_text_color);
    logo_text_shadow = new QCheckBox(QStringLiteral(
        "سایه تیره زیر متن (برای خوانایی بهتر روی هر پس‌زمینه‌ای)"));
    logo_text_shadow->setObjectName(QStringLiteral("logo_text_shadow"));
    logo_text_shadow->setChecked(true);

    auto* preset_card = new Card(QStringLiteral("پریست تنظیمات"));
    // The preset row is given the field names from LOGO_PRESET_FIELDS and this page, whose
    // controls carry the object names set above.
    QStringList names;
    for (const char* name : LOGO_PRESET_FIELDS)
        names << QString::fromLatin1(name);
    preset_row = new PresetRow(app_, QString::fromLatin1(PRESET_GROUP_LOGO), names, this, persian_less);
    preset_card->add(preset_row);
    layout->addWidget(preset_card);

    auto* logo_card = new Card(QStringLiteral("تنظیمات لوگوی تصویری"));
    logo_card->add({field_row(QStringLiteral("موقعیت لوگو:"), {logo_position, nullptr}), logo_free_box,
                    field_row(QStringLiteral("اندازه لوگو:"), {logo_size, nullptr}),
                    field_row(QStringLiteral("شفافیت لوگو:"),
                              {logo_opacity, field_label(QStringLiteral("حاشیه:")), logo_margin, nullptr}),
                    field_row(QStringLiteral("فرمت خروجی:"),
                              {logo_format_combo, field_label(QStringLiteral("کیفیت:")), logo_quality, nullptr}),
                    field_row(QStringLiteral("پسوند نام:"), {logo_suffix, nullptr})});
    layout->addWidget(logo_card);

    auto* text_card = new CollapsibleCard(QStringLiteral("افزودن متن روی تصویر (اختیاری)"), false);
    text_card->add({field_row(QStringLiteral("متن روی تصویر:"), {logo_text}),
                    field_row(QStringLiteral("موقعیت متن:"), {logo_text_position, nullptr}), logo_text_free_box,
                    field_row(QStringLiteral("فونت متن:"), {logo_text_font, custom_font_button, nullptr}),
                    field_row(QStringLiteral("اندازه متن:"), {logo_text_size, nullptr}),
                    field_row(QStringLiteral("شفافیت متن:"),
                              {logo_text_opacity, field_label(QStringLiteral("رنگ متن:")), text_color_button, nullptr}),
                    logo_text_shadow});
    layout->addWidget(text_card);

    auto* run_card = new Card(QStringLiteral("اجرا و خروجی"));
    run_button = make_button(QStringLiteral("🏷️ اعمال روی همه عکس‌ها"), ButtonKind::Filled);
    preview_button =
        make_button(QStringLiteral("👁️ پیش‌نمایش روی عکس اول"), ButtonKind::Outlined);
    // The preview area stays hidden until preview_logo first succeeds.
    preview_label = new QLabel;
    preview_label->setObjectName(QStringLiteral("PreviewBox"));
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setMinimumHeight(240);
    preview_label->hide();
    std::tie(progress, runner) = app_._new_progress();
    status_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    run_card->add({row({run_button, preview_button, nullptr}), preview_label, progress, status_label});
    layout->addWidget(run_card);
    layout->addStretch(1);

    // One handler serves both combos. Each free-position box is visible only while its own combo
    // shows FREE_POSITION. The direct call after connecting sets the starting state, because the
    // combos got their text before any connection existed.
    auto sync_free = [this] {
        logo_free_box->setVisible(logo_position->currentText() == FREE_POSITION);
        logo_text_free_box->setVisible(logo_text_position->currentText() == FREE_POSITION);
    };
    connect(logo_position, &QComboBox::currentTextChanged, this, sync_free);
    connect(logo_text_position, &QComboBox::currentTextChanged, this, sync_free);
    sync_free();
    connect(custom_font_button, &QPushButton::clicked, this, &LogoToolPage::pick_custom_font);
    connect(text_color_button, &QPushButton::clicked, this, &LogoToolPage::pick_text_color);
    connect(preview_button, &QPushButton::clicked, this, &LogoToolPage::preview_logo);
    connect(run_button, &QPushButton::clicked, this, &LogoToolPage::run_logo_batch);
}

LogoOptions LogoToolPage::_current_logo_options() const {
    LogoOptions o;
    o.logo_path = logo_row->value();
    o.position = logo_position->currentText();
    o.size_percent = logo_size->value();
    o.opacity = logo_opacity->value();
    o.margin_percent = logo_margin->value();
    o.custom_x_percent = logo_custom_x->value();
    o.custom_y_percent = logo_custom_y->value();
    // The caption is trimmed, so a caption of only spaces counts as empty; with no logo path, both
    // preview and batch refuse it.
    o.text = logo_text->text().trimmed();
    o.text_position = logo_text_position->currentText();
    o.text_custom_x_percent = logo_text_custom_x->value();
    o.text_custom_y_percent = logo_text_custom_y->value();
    o.text_size_percent = logo_text_size->value();
    o.text_color = to_rgb(logo_text_color);
    o.text_opacity = logo_text_opacity->value();
    o.text_shadow = logo_text_shadow->isChecked();
    // text_font keeps the combo's text as shown or typed, apart from the resolved file path.
    o.text_font = logo_text_font->currentText();
    // The path is the first non-empty one of: the data of the selected index, the last custom font
    // file picked, and the data of the item whose text equals the combo's current text.
    QString font_path = logo_text_font->currentData().toString();
    if (font_path.isEmpty())
        font_path = _logo_custom_font_path;
    if (font_path.isEmpty()) {
        const int i = logo_text_font->findText(logo_text_font->currentText());
        if (i >= 0)
            font_path = logo_text_font->itemData(i).toString();
    }
    o.text_custom_font_path = font_path;
    return o;
}

void LogoToolPage::pick_custom_font() {
    const QString path =
        get_open_file_name(this, QStringLiteral("انتخاب فایل فونت دلخواه"), QString(),
                           QStringLiteral("فونت‌ها (*.ttf *.otf);;همه فایل‌ها (*)"));
    if (!path.isEmpty())
        use_custom_font(path);
}

void LogoToolPage::use_custom_font(const QString& path) {
    // A path that is not an existing file is ignored, leaving the combo and the stored path as
    // they were.
    if (!QFileInfo(path).isFile())
        return;
    // The shown name is the font's own name when get_font_name_from_ttf finds one. Otherwise it is
    // the file name without its last extension, e.g. "Brand.Bold.ttf" gives "Brand.Bold".
    const QString name = get_font_name_from_ttf(path).value_or(QFileInfo(path).completeBaseName());
    const QString entry = QStringLiteral("⭐ %1 (سفارشی)").arg(name);
    // Entries are matched by their shown text. A second file with the same font name therefore
    // reuses the first entry and its stored path, while _logo_custom_font_path takes the new file.
    // New entries go to the top.
    if (logo_text_font->findText(entry) < 0)
        logo_text_font->insertItem(0, entry, path);
    logo_text_font->setCurrentIndex(logo_text_font->findText(entry));
    _logo_custom_font_path = path;
    Toast::show_message(this, QStringLiteral("فونت «%1» انتخاب شد").arg(name));
}

void LogoToolPage::pick_text_color() {
    // When dialog_seams switches dialogs off, the colour stays as it is.
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen = QColorDialog::getColor(logo_text_color, this, QStringLiteral("انتخاب رنگ متن روی تصویر"));
    // A cancelled QColorDialog returns an invalid colour, which keeps the previous one.
    if (!chosen.isValid())
        return;
    // _current_logo_options converts this member to Rgb, so the swatch and the stamped text always
    // use the same colour.
    logo_text_color = chosen;
    style_color_swatch(text_color_button, chosen);
}

void LogoToolPage::preview_logo() {
    // The preview needs at least one picture and either a logo path or a non-blank caption, the
    // same rule the batch applies.
    if (files_row->paths.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا حداقل یک عکس انتخاب کنید"), Tone::Warn);
        return;
    }
    const LogoOptions options = _current_logo_options();
    if (options.logo_path.isEmpty() && options.text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("لطفاً فایل لوگو یا متن دلخواه را وارد کنید"), Tone::Warn);
        return;
    }
    try {
        std::optional<Image> logo;
        // Unlike the batch, a logo path that is not an existing file is skipped here, so the
        // preview shows only the caption instead of failing.
        if (QFileInfo(options.logo_path).isFile())
            logo = open_image(options.logo_path);
        // Only the first picture is stamped, after make_preview_source prepares it with 640. The
        // result is fitted into 560 × 420 with its aspect ratio kept; e.g. a 640 × 480 result
        // shows at 560 × 420.
        const Image source = make_preview_source(files_row->paths.first(), 640);
        const Image stamped = add_logo(source, logo, options);
        preview_label->setPixmap(
            image_to_qpixmap(stamped).scaled(QSize(560, 420), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        preview_label->show();
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("پیش‌نمایش ساخته نشد:\n") + QString::fromUtf8(e.what()));
    }
}

void LogoToolPage::run_logo_batch() {
    const QStringList files = files_row->paths;
    if (files.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا عکس‌ها را انتخاب کنید"), Tone::Warn);
        return;
    }
    const LogoOptions options = _current_logo_options();
    if (options.logo_path.isEmpty() && options.text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("لطفاً فایل لوگو یا متن دلخواه را وارد کنید"), Tone::Warn);
        return;
    }
    // An empty output row means the desktop folder. It is created only when no batch is running.
    const QString folder = output_row->value().isEmpty() ? DESKTOP() : output_row->value();
    if (!runner->busy() && !make_folder(folder)) {
        Toast::show_message(this, QStringLiteral("پوشه خروجی ساخته نشد: %1").arg(folder), Tone::Warn, 5000);
        return;
    }
    // The logo is opened once here, before the batch, and the handler captures a copy. An
    // unreadable logo therefore stops the run with a warning before any picture is touched.
    std::optional<Image> logo;
    if (!options.logo_path.isEmpty()) {
        try {
            logo = open_image(options.logo_path);
        } catch (const std::exception& e) {
            warn(this, QStringLiteral("فایل لوگو خوانده نشد:\n") + QString::fromUtf8(e.what()));
            return;
        }
    }
    // Format, quality and suffix are read from the widgets now, so edits made during the batch do
    // not affect it.
    const QString format_text = logo_format_combo->currentText();
    const int quality = logo_quality->value();
    const QString suffix = logo_suffix->text().trimmed();
    app_._run_batch(
        runner, files,
        [folder, options, logo, format_text, quality, suffix](const QString& path) {
            const Image stamped = add_logo(open_image(path), logo, options);
            // The format is resolved per file, so with the same-format entry each output keeps its
            // own input's format.
            const ImageFormat& format = image_format(chosen_format_key(format_text, path));
            // The output name is the input's stem plus the trimmed suffix and the chosen format's
            // extension. It is picked in list order after the stamped picture has been encoded.
            return write_named_in_list_order(encode_image(stamped, format.key, quality), [&] {
                return output_path_for(folder, input_stem(path), suffix, format.extension);
            });
        },
        status_label,
        [folder](const JobOutcome& outcome) {
            return batch_outcome_text(outcome,
                                      QStringLiteral("عکس نشان خورد و در %1 ذخیره شد").arg(quoted_path(folder)));
        },
        QStringLiteral("در حال پردازش عکس‌ها..."), folder);
}

// Creates the page without a parent, so whoever places it takes ownership of it.
QWidget* create_logo_tool(AppServices& app) {
    return new LogoToolPage(app);
}

} // namespace tavindo
