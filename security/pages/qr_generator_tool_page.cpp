/*
 * A page that turns the entered text into a QR picture with the chosen module size, border,
 * error-correction level and colours, using make_qr_image. The result is kept in qr_image, which
 * the preview, save and copy actions all read. It stays null until the first successful generation
 * and keeps its old picture when a later one fails. The two colours live in qr_fg and qr_bg, which
 * pick_color changes and style_color_button shows on the swatch buttons.
 */
#include "security/pages/qr_generator_tool_page.h"

#include "common/digits.h"
#include "images/image_ops.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/save_dialog.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "security/qr_code.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavindo {

namespace {

// In the same order as the level combo's items, so its index 0 to 3 maps straight to a level.
const QrLevel LEVELS[] = {QrLevel::L, QrLevel::M, QrLevel::Q, QrLevel::H};

// A fixed-size swatch. Its colour and tooltip are set by style_color_button.
QPushButton* color_button(const QColor& color) {
    auto* button = new QPushButton;
    button->setFixedSize(38, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void style_color_button(QPushButton* button, const QColor& color) {
    // The swatch background is the colour itself, with a border in the theme's outline colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; "
                                         "min-height: 0; min-width: 0; padding: 0; }")
                              .arg(color.name(QColor::HexRgb), THEME.p.outline));
    // The tooltip shows the colour in upper-case hex, such as #FFFFFF for the default background.
    button->setToolTip(color.name(QColor::HexRgb).toUpper());
}

QSpinBox* spin(int minimum, int maximum, int value, const QString& suffix = QString()) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    setup_spinbox(box);
    return box;
}

} // namespace

QrGeneratorToolPage::QrGeneratorToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* input_card = new Card(QStringLiteral("محتوای کد"));
    qr_text = new QPlainTextEdit;
    qr_text->setMaximumHeight(110);
    qr_text->setPlaceholderText(QStringLiteral("متن، لینک، شماره تماس یا هر چیز دیگری..."));
    // Module size runs from 4 to 40 pixels, default 10. The border runs from 0 to 12 modules,
    // default 4.
    qr_size_spin = spin(4, 40, 10, QStringLiteral(" پیکسل بر خانه"));
    qr_border_spin = spin(0, 12, 4);
    qr_level_combo = new QComboBox;
    qr_level_combo->addItems({QStringLiteral("کم (۷٪ خطاپذیری)"), QStringLiteral("متوسط (۱۵٪)"),
                              QStringLiteral("زیاد (۲۵٪)"), QStringLiteral("خیلی زیاد (۳۰٪)")});
    // Index 1 maps through LEVELS to QrLevel::M.
    qr_level_combo->setCurrentIndex(1);
    qr_fg_button = color_button(qr_fg);
    qr_bg_button = color_button(qr_bg);
    style_color_button(qr_fg_button, qr_fg);
    style_color_button(qr_bg_button, qr_bg);
    qr_generate_btn = make_button(QStringLiteral("📱 تولید کد کیوآر"), ButtonKind::Filled);
    input_card->add({qr_text,
                     field_row(QStringLiteral("اندازه:"),
                               {qr_size_spin, make_label(QStringLiteral("حاشیه:"), QStringLiteral("FieldLabel")),
                                qr_border_spin, nullptr}),
                     field_row(QStringLiteral("تصحیح خطا:"), {qr_level_combo, nullptr}),
                     field_row(QStringLiteral("رنگ کد:"),
                               {qr_fg_button, make_label(QStringLiteral("رنگ زمینه:"), QStringLiteral("FieldLabel")),
                                qr_bg_button, nullptr}),
                     row({qr_generate_btn, nullptr})});
    layout->addWidget(input_card);

    auto* preview_card = new Card(QStringLiteral("پیش‌نمایش"));
    qr_preview = new QLabel(QStringLiteral("کدی ساخته نشده است"));
    qr_preview->setObjectName(QStringLiteral("PreviewBox"));
    qr_preview->setAlignment(Qt::AlignCenter);
    qr_preview->setMinimumHeight(300);
    qr_info = make_label(QString(), QStringLiteral("Muted"), Qt::AlignCenter);
    qr_save_btn = make_button(QStringLiteral("💾 ذخیره کد"), ButtonKind::Success);
    qr_copy_btn = make_button(QStringLiteral("📋 کپی تصویر"), ButtonKind::Outlined);
    preview_card->add({qr_preview, qr_info, row({qr_save_btn, qr_copy_btn, nullptr})});
    layout->addWidget(preview_card, 1);

    connect(qr_generate_btn, &QPushButton::clicked, this, &QrGeneratorToolPage::run_generate_qr);
    connect(qr_save_btn, &QPushButton::clicked, this, &QrGeneratorToolPage::save_qr_code);
    connect(qr_copy_btn, &QPushButton::clicked, this, &QrGeneratorToolPage::copy_qr_image);
    connect(qr_fg_button, &QPushButton::clicked, this, [this] { pick_color(true); });
    connect(qr_bg_button, &QPushButton::clicked, this, [this] { pick_color(false); });
}

void QrGeneratorToolPage::pick_color(bool foreground) {
    // When dialogs are turned off through dialog_seams, no colour dialog opens and both colours
    // stay as they are.
    if (dialog_seams::noninteractive())
        return;
    QColor& color = foreground ? qr_fg : qr_bg;
    const QColor chosen = QColorDialog::getColor(color, this, QStringLiteral("انتخاب رنگ"));
    // An invalid colour means the dialog was cancelled, so the old colour is kept.
    if (!chosen.isValid())
        return;
    color = chosen;
    style_color_button(foreground ? qr_fg_button : qr_bg_button, color);
}

void QrGeneratorToolPage::run_generate_qr() {
    const QString text = qr_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        Toast::show_message(this, QStringLiteral("متن یا لینک را وارد کنید"), Tone::Warn);
        return;
    }
    QrOptions options;
    // A combo with no selection gives -1. The clamp turns that into 0, which is QrLevel::L.
    options.level = LEVELS[std::clamp(qr_level_combo->currentIndex(), 0, 3)];
    options.module_size = qr_size_spin->value();
    options.border = qr_border_spin->value();
    options.foreground = qr_fg;
    options.background = qr_bg;
    QImage image;
    try {
        image = make_qr_image(text, options);
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("ساخت کد کیوآر ناموفق بود:\n") + QString::fromUtf8(e.what()));
        return;
    }
    qr_image = image;
    // No smoothing: every module stays a sharp square.
    qr_preview->setPixmap(
        QPixmap::fromImage(qr_image.scaled(QSize(300, 300), Qt::KeepAspectRatio, Qt::FastTransformation)));
    qr_info->setText(persianize_digits(QStringLiteral("ابعاد: %1 × %2 پیکسل — %3 نویسه")
                                           .arg(qr_image.width())
                                           .arg(qr_image.height())
                                           .arg(text.toUcs4().size())));
}

void QrGeneratorToolPage::save_qr_code() {
    if (qr_image.isNull()) {
        Toast::show_message(this, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"), Tone::Warn);
        return;
    }
    const QString path = get_save_file_name(this, QStringLiteral("ذخیره کد کیوآر"),
                                            QDir(app_._default_output_dir()).filePath(QStringLiteral("qrcode.png")),
                                            QStringLiteral("PNG (*.png);;JPG (*.jpg)"), QStringLiteral("png"));
    // The dialog adds the suffix to a bare name itself, so its own question guards the file really written.
    if (path.isEmpty())
        return;
    // The format comes from the file suffix, in any case: .jpg or .jpeg gives JPG and anything
    // else gives PNG. The 95 is the quality argument passed to save_image.
    const QString lower = path.toLower();
    const QString format = lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"))
                               ? QStringLiteral("JPG")
                               : QStringLiteral("PNG");
    try {
        save_image(Image::from_qimage(qr_image), path, format, 95);
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("ذخیره نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    Toast::show_message(this, QStringLiteral("کد کیوآر در «%1» ذخیره شد").arg(path));
}

void QrGeneratorToolPage::copy_qr_image() {
    if (qr_image.isNull()) {
        Toast::show_message(this, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"), Tone::Warn);
        return;
    }
    // Puts the full-size picture on the clipboard, not the scaled preview.
    QApplication::clipboard()->setImage(qr_image);
    Toast::show_message(this, QStringLiteral("تصویر کد در کلیپ‌بورد کپی شد"));
}

QWidget* create_qr_generator_tool(AppServices& app) {
    return new QrGeneratorToolPage(app);
}

} // namespace tavindo
