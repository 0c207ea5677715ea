// The sender-profile dialog with its letterhead preview.
#include "letters/pages/letter_profile_dialog.h"
#include "letters/letter_pages.h"
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "common/digits.h"
#include "kit/theme/theme.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/kit.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace tavindo {

using namespace letter_page_util;

namespace {

// A millimetre box that shows Persian digits and reads any digits ("٫" or "." as the decimal point).
class MillimetreSpinBox : public QDoubleSpinBox {
public:
    // Formats the value to decimals() places, passes it through persianize_digits, then swaps the
    // '.' for U+066B (ARABIC DECIMAL SEPARATOR). valueFromText and validate both undo that swap,
    // so a shown value always reads back.
    QString textFromValue(double value) const override {
        return persianize_digits(QString::number(value, 'f', decimals())).replace(QLatin1Char('.'), QChar(0x066B));
    }
    double valueFromText(const QString& text) const override {
        QString plain = latinize_digits(text);
        plain.replace(QChar(0x066B), QLatin1Char('.'));
        plain.remove(suffix());
        return plain.trimmed().toDouble();
    }
    // Normalises the text the same way valueFromText does. An empty box is Intermediate, so the
    // user can clear it and type again. Text that does not parse is Invalid, and the keystroke is
    // refused, unless it ends in '.'. A number outside minimum()..maximum(), such as 130 against
    // the 0–120 range, is Intermediate: typing may go on, but the box does not accept it as a
    // value.
    QValidator::State validate(QString& input, int&) const override {
        QString plain = latinize_digits(input);
        plain.replace(QChar(0x066B), QLatin1Char('.'));
        plain.remove(suffix());
        plain = plain.trimmed();
        if (plain.isEmpty())
            return QValidator::Intermediate;
        bool ok = false;
        const double value = plain.toDouble(&ok);
        if (!ok)
            return plain.endsWith(QLatin1Char('.')) ? QValidator::Intermediate : QValidator::Invalid;
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

} // namespace

// A null profile means a new profile: the fields start from a default LetterProfile and the title
// changes. Given a profile, the fields are filled from a copy of it.
LetterProfileDialog::LetterProfileDialog(const LetterProfile* profile, QWidget* parent) : QDialog(parent) {
    const LetterProfile source = profile ? *profile : LetterProfile();
    // A stored counter of 0 or below is taken as 1, so the first number given is never below 1.
    counter_ = std::max<qint64>(1, source.next_number);
    setWindowTitle(profile ? QStringLiteral("ویرایش پروفایل فرستنده") : QStringLiteral("پروفایل فرستنده جدید"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(580);
    resize(580, 640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 18, 22, 16);
    outer->setSpacing(10);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    outer->addWidget(wrap_scrollable(content), 1);

    auto add_row = [&](const QString& label, const QString& value, const QString& placeholder) {
        QLineEdit* edit = line_edit(placeholder);
        edit->setText(value);
        column->addLayout(field_row(label, {edit}));
        return edit;
    };
    // For a new profile the name row starts empty whatever the default LetterProfile holds. The
    // other rows take the default's values.
    name_edit = add_row(QStringLiteral("نام پروفایل:"), profile ? source.name : QString(),
                        QStringLiteral("مثلاً: شرکت الف، رسانه ب، شخصی"));
    org_edit =
        add_row(QStringLiteral("نام سازمان:"), source.org_name, QStringLiteral("در سربرگ و امضا استفاده می\u200cشود"));
    person_edit = add_row(QStringLiteral("نام امضاکننده:"), source.person_name, QStringLiteral("مثلاً: علی رضایی"));
    title_edit = add_row(QStringLiteral("سمت:"), source.person_title, QStringLiteral("مثلاً: مدیرعامل"));
    phone_edit = add_row(QStringLiteral("تلفن:"), source.phone, QString());
    email_edit = add_row(QStringLiteral("رایانامه:"), source.email, QString());
    website_edit = add_row(QStringLiteral("وبگاه:"), source.website, QString());
    address_edit = add_row(QStringLiteral("نشانی:"), source.address, QString());
    prefix_edit =
        add_row(QStringLiteral("پیش\u200cشماره نامه:"), source.number_prefix, QStringLiteral("اختیاری، مثلاً: م/"));

    // The counter only moves forward: the box starts at the real counter and cannot go below it.
    const int shown_counter = int(std::min<qint64>(counter_, std::numeric_limits<int>::max()));
    // The box holds an int, so a stored counter above INT_MAX is shown as INT_MAX. result_profile
    // still keeps the larger stored value.
    counter_spin = new DigitSpinBox(shown_counter, std::numeric_limits<int>::max(), shown_counter);
    setup_spinbox(counter_spin);
    counter_spin->setToolTip(QStringLiteral("شمارنده فقط جلو می\u200cرود تا هیچ شماره\u200cای دو بار داده نشود."));
    column->addLayout(field_row(QStringLiteral("شماره بعدی:"), {counter_spin, nullptr}));

    logo_row = new PathRow(QStringLiteral("لوگو:"), QStringLiteral("file"), IMAGE_FILTER, source.logo_path);
    logo_row->set_value(source.logo_path);
    column->addLayout(logo_row);
    auto* drop_logo = make_button(QStringLiteral("حذف لوگو"), ButtonKind::Text);
    // Clearing the logo only empties its path row; no preview depends on the logo.
    connect(drop_logo, &QPushButton::clicked, this, [this] { logo_row->set_value(QString()); });
    column->addLayout(row({drop_logo, nullptr}));
    column->addWidget(make_label(QStringLiteral("لوگو فقط در قالب\u200cهای «رسمی سازمانی» و «شرکتی» چاپ می\u200cشود."),
                                 QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    column->addWidget(hairline());
    column->addWidget(make_label(QStringLiteral("سربرگ تصویری"), QStringLiteral("SectionTitle")));
    column->addWidget(make_label(
        QStringLiteral("تصویر سربرگ چاپی خودتان را انتخاب کنید (اسکن یا طرح، ترجیحاً به نسبت A4 و دست\u200cکم ۱۵۰۰ "
                       "پیکسل عرض)، سپس در مشخصات نامه قالب «سربرگ تصویری» را برگزینید. متن نامه درون کادر روشن "
                       "پیش\u200cنمایش نوشته می\u200cشود؛ حاشیه\u200cها را طوری بگیرید که کادر روی طرح و پانویس "
                       "سربرگ نیفتد."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    letterhead_row =
        new PathRow(QStringLiteral("تصویر سربرگ:"), QStringLiteral("file"), IMAGE_FILTER, source.letterhead_path);
    letterhead_row->set_value(source.letterhead_path);
    column->addLayout(letterhead_row);

    // setRange and setDecimals come before setValue, so a margin such as 110.5 mm is neither
    // clipped to the box's default range nor rounded to its default places. setValue runs before
    // the connect, so setting the first value does not call refresh_letterhead_preview while
    // letterhead_preview is still null.
    auto margin_spin = [&](double value) {
        auto* spin = new MillimetreSpinBox;
        spin->setRange(0, 120);
        spin->setDecimals(1);
        spin->setSingleStep(1);
        spin->setSuffix(QStringLiteral(" میلی\u200cمتر"));
        spin->setValue(value);
        setup_spinbox(spin);
        connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { refresh_letterhead_preview(); });
        return spin;
    };
    margin_top = margin_spin(source.margin_top);
    margin_bottom = margin_spin(source.margin_bottom);
    margin_left = margin_spin(source.margin_left);
    margin_right = margin_spin(source.margin_right);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(make_label(QStringLiteral("حاشیه بالا:")), 0, 0);
    grid->addWidget(margin_top, 0, 1);
    grid->addWidget(make_label(QStringLiteral("حاشیه پایین:")), 0, 2);
    grid->addWidget(margin_bottom, 0, 3);
    // The dialog runs right to left: the first columns are on the right, and so is the right margin.
    grid->addWidget(make_label(QStringLiteral("حاشیه راست:")), 1, 0);
    grid->addWidget(margin_right, 1, 1);
    grid->addWidget(make_label(QStringLiteral("حاشیه چپ:")), 1, 2);
    grid->addWidget(margin_left, 1, 3);
    column->addLayout(grid);

    // Kept at least 320 high so the 300-pixel-high canvas fits, and the hint text keeps the same
    // space.
    letterhead_preview = make_label(QString(), QStringLiteral("PreviewBox"), Qt::AlignCenter, true);
    letterhead_preview->setMinimumHeight(320);
    column->addWidget(letterhead_preview);
    auto* drop_letterhead = make_button(QStringLiteral("حذف تصویر سربرگ"), ButtonKind::Text);
    connect(drop_letterhead, &QPushButton::clicked, this, [this] {
        letterhead_row->set_value(QString());
        refresh_letterhead_preview();
    });
    column->addLayout(row({drop_letterhead, nullptr}));
    // PathRow::changed and the edit's textChanged both refresh the preview, so it follows both a
    // chosen file and a typed path. One change may redraw twice.
    connect(letterhead_row, &PathRow::changed, this, [this] { refresh_letterhead_preview(); });
    connect(letterhead_row->edit, &QLineEdit::textChanged, this, [this] { refresh_letterhead_preview(); });
    column->addStretch(1);

    auto* save = make_button(QStringLiteral("ذخیره"), ButtonKind::Filled);
    auto* cancel = make_button(QStringLiteral("انصراف"), ButtonKind::Outlined);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    outer->addLayout(row({nullptr, cancel, save}));
    // Fills the preview once all margin boxes and the label exist. Each refresh reads all four
    // margins and the path.
    refresh_letterhead_preview();
}

void LetterProfileDialog::refresh_letterhead_preview() {
    const QString path = letterhead_row->value().trimmed();
    // The same reader and picture limits as the letter itself: a huge or broken picture is named, not decoded.
    QString problem;
    // problem receives the reason when the picture is refused. It stays empty when the file simply
    // did not read as a picture.
    const std::optional<QImage> head = letterhead_image(path, &problem);
    const QImage image = head ? *head : QImage();
    // Three hints: no path, a file that did not read with no reason given, and a file refused with
    // the reason appended.
    if (image.isNull()) {
        letterhead_preview->setPixmap(QPixmap());
        letterhead_preview->setText(path.isEmpty()       ? QStringLiteral("تصویر سربرگی انتخاب نشده است.")
                                    : problem.isEmpty() ? QStringLiteral("این فایل به\u200cعنوان تصویر خوانده نشد.")
                                                        : QStringLiteral("این فایل به\u200cعنوان تصویر خوانده نشد: %1.")
                                                              .arg(problem));
        return;
    }
    // A 300-pixel-high page with A4 proportions: 300 × 210 / 297 = 212.12, which rounds to w =
    // 212.
    const int h = 300, w = int(std::lround(300.0 * 210.0 / 297.0));
    QPixmap canvas(w, h);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QRect(0, 0, w, h), image);
    // Millimetres become canvas pixels by the page's width or height in mm. A 20 mm left margin
    // gives 20 × 212 / 210 ≈ 20.2, so 20 px. A 20 mm top margin gives 20 × 300 / 297 ≈ 20.2, also
    // 20 px.
    const int left = int(std::lround(margin_left->value() * w / 210.0));
    const int top = int(std::lround(margin_top->value() * h / 297.0));
    const int right = int(std::lround(margin_right->value() * w / 210.0));
    const int bottom = int(std::lround(margin_bottom->value() * h / 297.0));
    // When the margins add up past the page, the box keeps at least 1 pixel. For example, left and
    // right at 120 mm give 121 + 121 = 242 px against w = 212, so the width becomes 1.
    const QRect area(left, top, std::max(1, w - left - right), std::max(1, h - top - bottom));
    const QColor colour = QColor(THEME.p.primary);
    QColor fill = colour;
    // An alpha of 48 out of 255 tints the text area while the letterhead design still shows
    // through it.
    fill.setAlpha(48);
    painter.fillRect(area, fill);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawRect(area);
    // The painter is ended so the drawing is finished before the canvas is handed to the label.
    painter.end();
    // Clears any earlier hint text before the pixmap is shown.
    letterhead_preview->setText(QString());
    letterhead_preview->setPixmap(canvas);
}

LetterProfile LetterProfileDialog::result_profile() const {
    LetterProfile p;
    p.name = trimmed_text(name_edit);
    p.org_name = trimmed_text(org_edit);
    p.person_name = trimmed_text(person_edit);
    p.person_title = trimmed_text(title_edit);
    p.phone = trimmed_text(phone_edit);
    p.email = trimmed_text(email_edit);
    p.website = trimmed_text(website_edit);
    p.address = trimmed_text(address_edit);
    p.number_prefix = trimmed_text(prefix_edit);
    p.logo_path = logo_row->value();
    p.letterhead_path = letterhead_row->value();
    // A counter beyond what the box can show stays as it was.
    p.next_number = std::max<qint64>(counter_, counter_spin->value());
    // Margins pass through round_one, so one decimal is stored, matching the boxes' one displayed
    // decimal.
    p.margin_top = round_one(margin_top->value());
    p.margin_bottom = round_one(margin_bottom->value());
    p.margin_left = round_one(margin_left->value());
    p.margin_right = round_one(margin_right->value());
    return p;
}

} // namespace tavindo
