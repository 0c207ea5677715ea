#include "letters/pages/letter_page.h"
#include "letters/letter_docx.h"
#include "letters/letter_pages.h"
#include "letters/pages/letter_printing.h"

#include "letters/letter_render.h"

#include "common/digits.h"
#include "common/json.h"
#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "persian/calendars.h"
#include "text/text_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>

namespace tavindo {

namespace {

const QString NO_TEMPLATE_TOAST = QStringLiteral("ابتدا نوع نامه را انتخاب کنید");
const QString LETTERHEAD_NOTE = QStringLiteral(
    "پیش\u200cنمایش روی سربرگ تصویری خودتان است؛ همین تصویر در پی\u200cدی\u200cاف، چاپ و فایل ورد هم زیر متن "
    "می\u200cآید. فقط خروجی متنی (TXT) تصویر ندارد.");
const QString ALL_CATEGORIES = QStringLiteral("همه دسته\u200cها");
const QString NO_MATCH = QStringLiteral("نامه\u200cای با این نام پیدا نشد");
const QString EMPTY_CONTACTS = QStringLiteral("— دفترچه خالی است —");
const QString EMPTY_SNIPPETS = QStringLiteral("— بند ذخیره\u200cشده\u200cای نیست —");
const QString IMAGE_FILTER = QStringLiteral("تصویرها (*.png *.jpg *.jpeg *.bmp *.webp *.tif *.tiff)");

QString trimmed_text(const QLineEdit* edit) {
    return edit->text().trimmed();
}

void select_text(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

QLineEdit* line_edit(const QString& placeholder = QString()) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    return edit;
}

QString one_decimal(double value) {
    return persianize_digits(QString::number(value, 'f', 1)).replace(QLatin1Char('.'), QChar(0x066B));
}

double round_one(double value) {
    return std::nearbyint(value * 10.0) / 10.0;
}

// A file name for a letter: "-" in place of what file names cannot hold; "نامه" when nothing is left.
QString letter_file_stem(const QString& name) {
    QString stem = sanitize_filename(name.trimmed(), QStringLiteral("-")).trimmed();
    return stem.isEmpty() ? QStringLiteral("نامه") : stem;
}

// A millimetre box that shows Persian digits and reads any digits ("٫" or "." as the decimal point).
class MillimetreSpinBox : public QDoubleSpinBox {
public:
    QString textFromValue(double value) const override {
        return persianize_digits(QString::number(value, 'f', decimals())).replace(QLatin1Char('.'), QChar(0x066B));
    }
    double valueFromText(const QString& text) const override {
        QString plain = latinize_digits(text);
        plain.replace(QChar(0x066B), QLatin1Char('.'));
        plain.remove(suffix());
        return plain.trimmed().toDouble();
    }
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

// The snapshot a merge worker renders from (never touched by the GUI thread while the job runs).
struct MergeSnapshot {
    LetterTemplate tpl;
    LetterValues values;
    LetterRenderOptions options;
    bool docx = false;
    QString font; // the application font, read on the GUI thread
    QString folder;
    QMap<QString, LetterMergeItem> items; // by contact label
    QMutex mutex;
    QVector<std::pair<LetterMergeItem, LetterDocument>> made; // guarded by mutex
};

} // namespace

// --------------------------------------------------------------------------------------------------------
// Profile dialog

LetterProfileDialog::LetterProfileDialog(const LetterProfile* profile, QWidget* parent) : QDialog(parent) {
    const LetterProfile source = profile ? *profile : LetterProfile();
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
    counter_spin = new DigitSpinBox(shown_counter, std::numeric_limits<int>::max(), shown_counter);
    setup_spinbox(counter_spin);
    counter_spin->setToolTip(QStringLiteral("شمارنده فقط جلو می\u200cرود تا هیچ شماره\u200cای دو بار داده نشود."));
    column->addLayout(field_row(QStringLiteral("شماره بعدی:"), {counter_spin, nullptr}));

    logo_row = new PathRow(QStringLiteral("لوگو:"), QStringLiteral("file"), IMAGE_FILTER, source.logo_path);
    logo_row->set_value(source.logo_path);
    column->addLayout(logo_row);
    auto* drop_logo = make_button(QStringLiteral("حذف لوگو"), ButtonKind::Text);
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
    grid->addWidget(make_label(QStringLiteral("حاشیه چپ:")), 1, 0);
    grid->addWidget(margin_left, 1, 1);
    grid->addWidget(make_label(QStringLiteral("حاشیه راست:")), 1, 2);
    grid->addWidget(margin_right, 1, 3);
    column->addLayout(grid);

    letterhead_preview = make_label(QString(), QStringLiteral("PreviewBox"), Qt::AlignCenter, true);
    letterhead_preview->setMinimumHeight(320);
    column->addWidget(letterhead_preview);
    auto* drop_letterhead = make_button(QStringLiteral("حذف تصویر سربرگ"), ButtonKind::Text);
    connect(drop_letterhead, &QPushButton::clicked, this, [this] {
        letterhead_row->set_value(QString());
        refresh_letterhead_preview();
    });
    column->addLayout(row({drop_letterhead, nullptr}));
    connect(letterhead_row, &PathRow::changed, this, [this] { refresh_letterhead_preview(); });
    connect(letterhead_row->edit, &QLineEdit::textChanged, this, [this] { refresh_letterhead_preview(); });
    column->addStretch(1);

    auto* save = make_button(QStringLiteral("ذخیره"), ButtonKind::Filled);
    auto* cancel = make_button(QStringLiteral("انصراف"), ButtonKind::Outlined);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    outer->addLayout(row({nullptr, cancel, save}));
    refresh_letterhead_preview();
}

void LetterProfileDialog::refresh_letterhead_preview() {
    const QString path = letterhead_row->value().trimmed();
    QImage image;
    if (!path.isEmpty())
        image.load(path);
    if (image.isNull()) {
        letterhead_preview->setPixmap(QPixmap());
        letterhead_preview->setText(path.isEmpty() ? QStringLiteral("تصویر سربرگی انتخاب نشده است.")
                                                   : QStringLiteral("این فایل به\u200cعنوان تصویر خوانده نشد."));
        return;
    }
    const int h = 300, w = int(std::lround(300.0 * 210.0 / 297.0));
    QPixmap canvas(w, h);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QRect(0, 0, w, h), image);
    const int left = int(std::lround(margin_left->value() * w / 210.0));
    const int top = int(std::lround(margin_top->value() * h / 297.0));
    const int right = int(std::lround(margin_right->value() * w / 210.0));
    const int bottom = int(std::lround(margin_bottom->value() * h / 297.0));
    const QRect area(left, top, std::max(1, w - left - right), std::max(1, h - top - bottom));
    const QColor colour = QColor(THEME.p.primary);
    QColor fill = colour;
    fill.setAlpha(48);
    painter.fillRect(area, fill);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawRect(area);
    painter.end();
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
    p.margin_top = round_one(margin_top->value());
    p.margin_bottom = round_one(margin_bottom->value());
    p.margin_left = round_one(margin_left->value());
    p.margin_right = round_one(margin_right->value());
    return p;
}

// --------------------------------------------------------------------------------------------------------
// Page

LetterPage::LetterPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = _page_shell(
        this, QStringLiteral("✉️ نامه\u200cنگاری اداری"),
        QStringLiteral(
            "دسته و نوع نامه را انتخاب کنید، فرم را پر کنید و نامه آماده را در قالب ورد، پی\u200cدی\u200cاف، "
            "متن یا چاپ بگیرید."));

    letter_book = LetterBook(QDir(app_.data_dir()).filePath(QStringLiteral("letter_book.json")));
    letter_book.load();
    if (letter_book.profiles.isEmpty()) {
        LetterProfile mine;
        mine.name = QStringLiteral("پروفایل من");
        letter_book.profiles.append(mine);
    }
    _letter_preview_timer = new QTimer(this);
    _letter_preview_timer->setSingleShot(true);
    _letter_preview_timer->setInterval(160);
    connect(_letter_preview_timer, &QTimer::timeout, this, [this] {
        update_letter_preview();
        // Typing has paused already: the page images follow at once instead of after a second pause.
        if (_letter_pages_timer->isActive()) {
            _letter_pages_timer->stop();
            _refresh_letter_pages_view();
        }
    });
    _letter_pages_timer = new QTimer(this);
    _letter_pages_timer->setSingleShot(true);
    _letter_pages_timer->setInterval(160);
    connect(_letter_pages_timer, &QTimer::timeout, this, &LetterPage::_refresh_letter_pages_view);

    if (!letter_book.load_error.isEmpty()) {
        QString text = letter_book.load_error;
        if (!letter_book.set_aside_path.isEmpty())
            text += QStringLiteral("\nفایل آسیب\u200cدیده کنار گذاشته شد: ") + ltr_isolate(letter_book.set_aside_path);
        book_banner = new Banner(text, Tone::Warn);
        layout->addWidget(book_banner);
    }
    layout->addWidget(new Banner(LETTER_STYLE_HINT, Tone::Info));

    auto preview = [this] { schedule_letter_preview(); };

    // Letter type.
    auto* type_card =
        new Card(QStringLiteral("نوع نامه"), QStringLiteral("دسته را انتخاب کنید یا نام نامه را جست\u200cوجو کنید."));
    template_search = line_edit(QStringLiteral("جست\u200cوجوی نامه... (مثلاً: مرخصی، پرداخت، غرفه، ضمانت\u200cنامه)"));
    template_search->setObjectName(QStringLiteral("Search"));
    template_search->setClearButtonEnabled(true);
    category_combo = new QComboBox;
    category_combo->addItem(ALL_CATEGORIES);
    category_combo->addItems(LETTER_CATEGORIES);
    template_combo = new QComboBox;
    template_combo->setMinimumWidth(280);
    template_note = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    type_card->add(template_search);
    type_card->add(field_row(QStringLiteral("دسته:"), {category_combo, nullptr}));
    type_card->add(field_row(QStringLiteral("نوع نامه:"), {template_combo, nullptr}));
    type_card->add(template_note);
    connect(template_search, &QLineEdit::textChanged, this, [this] { _refresh_letter_templates(); });
    connect(category_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { _refresh_letter_templates(); });
    connect(template_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { _on_letter_template_changed(); });
    layout->addWidget(type_card);

    // Sender.
    auto* sender_card = new Card(QStringLiteral("فرستنده (سربرگ و امضا)"),
                                 QStringLiteral("هر پروفایل سربرگ، امضا و شماره\u200cگذاری مستقل خودش را دارد؛ یک بار "
                                                "پر کنید و همیشه استفاده کنید."));
    profile_combo = new QComboBox;
    profile_combo->setMinimumWidth(200);
    auto* add_profile = make_button(QStringLiteral("➕ پروفایل جدید"), ButtonKind::Outlined);
    auto* edit_profile = make_button(QStringLiteral("✏️ ویرایش"), ButtonKind::Outlined);
    auto* del_profile = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Danger);
    profile_summary = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    sender_card->add(
        field_row(QStringLiteral("پروفایل:"), {profile_combo, add_profile, edit_profile, del_profile, nullptr}));
    sender_card->add(profile_summary);
    connect(profile_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { _sync_letter_profile_summary(); });
    connect(add_profile, &QPushButton::clicked, this, &LetterPage::add_letter_profile);
    connect(edit_profile, &QPushButton::clicked, this, &LetterPage::edit_letter_profile);
    connect(del_profile, &QPushButton::clicked, this, &LetterPage::delete_letter_profile);
    layout->addWidget(sender_card);

    // Recipient.
    auto* to_card = new Card(QStringLiteral("گیرنده"),
                             QStringLiteral("در نامه اداری ایران خطاب به «سمت» است، پس سمت و سازمان مهم\u200cتر از "
                                            "نام\u200cاند."));
    contact_combo = new QComboBox;
    contact_combo->setMinimumWidth(200);
    auto* load_contact = make_button(QStringLiteral("📥 بارگذاری"), ButtonKind::Outlined,
                                     QStringLiteral("اطلاعات این مخاطب را در فرم بگذار"));
    auto* save_contact = make_button(QStringLiteral("💾 ذخیره در دفترچه"), ButtonKind::Outlined);
    auto* del_contact = make_button(QStringLiteral("🗑️ حذف مخاطب"), ButtonKind::Danger);
    to_title_edit = line_edit(QStringLiteral("مثلاً: مدیرعامل، ریاست، معاونت مالی"));
    to_org_edit = line_edit(QStringLiteral("مثلاً: شرکت نمایشگاه\u200cهای بین\u200cالمللی"));
    to_style_combo = new QComboBox;
    to_style_combo->addItems(LETTER_ADDRESS_STYLES);
    to_name_edit = line_edit(QStringLiteral("مثلاً: محمد کریمی — خالی بماند اگر نامه به سازمان است"));
    to_city_edit = line_edit(QStringLiteral("اختیاری — فقط در دفترچه مخاطبان ذخیره می\u200cشود"));
    to_card->add(field_row(QStringLiteral("دفترچه مخاطبان:"),
                           {contact_combo, load_contact, save_contact, del_contact, nullptr}));
    to_card->add(hairline());
    to_card->add(field_row(QStringLiteral("سمت گیرنده:"), {to_title_edit}));
    to_card->add(field_row(QStringLiteral("سازمان:"), {to_org_edit}));
    to_card->add(field_row(QStringLiteral("عنوان خطاب:"), {to_style_combo, nullptr}));
    to_card->add(field_row(QStringLiteral("نام گیرنده:"), {to_name_edit}));
    to_card->add(field_row(QStringLiteral("شهر:"), {to_city_edit}));
    for (QLineEdit* edit : {to_title_edit, to_org_edit, to_name_edit})
        connect(edit, &QLineEdit::textChanged, this, preview);
    connect(to_style_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    connect(load_contact, &QPushButton::clicked, this, &LetterPage::load_letter_contact);
    connect(save_contact, &QPushButton::clicked, this, &LetterPage::save_letter_contact);
    connect(del_contact, &QPushButton::clicked, this, &LetterPage::delete_letter_contact);
    layout->addWidget(to_card);

    // Letter details.
    auto* details =
        new Card(QStringLiteral("مشخصات نامه"), QStringLiteral("شماره، تاریخ، پیوست، قالب سربرگ و لحن نامه."));
    number_edit = line_edit(QStringLiteral("مثلاً: ۱۴۰۵/۰۰۱۲ — خالی بماند اگر شماره ندارد"));
    auto* auto_number =
        make_button(QStringLiteral("🔢 شماره خودکار"), ButtonKind::Outlined,
                    QStringLiteral("شماره بعدی این پروفایل را می\u200cگذارد و شمارنده را جلو می\u200cبرد"));
    details->add(field_row(QStringLiteral("شماره نامه:"), {number_edit, auto_number}));
    connect(number_edit, &QLineEdit::textChanged, this, preview);
    connect(auto_number, &QPushButton::clicked, this, &LetterPage::assign_letter_number);

    year_spin = new DigitSpinBox(1300, 1500, 1405);
    setup_spinbox(year_spin);
    month_combo = new QComboBox;
    for (int i = 0; i < JALALI_MONTH_NAMES.size(); ++i)
        month_combo->addItem(persianize_digits(QString::number(i + 1)) + QStringLiteral(". ") + JALALI_MONTH_NAMES[i]);
    day_spin = new DigitSpinBox(1, 31, 1);
    setup_spinbox(day_spin);
    auto* today = make_button(QStringLiteral("📅 امروز"), ButtonKind::Outlined);
    details->add(field_row(QStringLiteral("تاریخ:"),
                           {make_label(QStringLiteral("سال"), QStringLiteral("Muted")), year_spin,
                            make_label(QStringLiteral("ماه"), QStringLiteral("Muted")), month_combo,
                            make_label(QStringLiteral("روز"), QStringLiteral("Muted")), day_spin, today, nullptr}));
    spelled_date_check = new QCheckBox(QStringLiteral("تاریخ با نام ماه (۲ مرداد ۱۴۰۵)"));
    spelled_date_check->setChecked(true);
    details->add(spelled_date_check);
    auto date_changed = [this] {
        _sync_letter_day_range();
        _sync_letter_profile_summary();
    };
    connect(year_spin, qOverload<int>(&QSpinBox::valueChanged), this, date_changed);
    connect(month_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, date_changed);
    connect(day_spin, qOverload<int>(&QSpinBox::valueChanged), this, date_changed);
    connect(today, &QPushButton::clicked, this, &LetterPage::fill_letter_today);
    connect(spelled_date_check, &QCheckBox::toggled, this, preview);

    auto* attach_row = new QHBoxLayout;
    attach_row->setSpacing(12);
    for (const QString& name : LETTER_ATTACHMENT_CHOICES) {
        auto* box = new QCheckBox(name);
        attachment_checks.append(box);
        attach_row->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { _sync_letter_attachment(); });
    }
    attach_row->addStretch(1);
    auto* attach_label = new QHBoxLayout;
    attach_label->addWidget(make_label(QStringLiteral("پیوست\u200cها:"), QStringLiteral("FieldLabel")));
    attach_label->addLayout(attach_row, 1);
    details->add(attach_label);
    attachment_pages_spin = new DigitSpinBox(0, 999, 0);
    attachment_pages_spin->setSuffix(QStringLiteral(" برگ"));
    setup_spinbox(attachment_pages_spin);
    details->add(field_row(QStringLiteral("تعداد برگ:"), {attachment_pages_spin, nullptr}));
    connect(attachment_pages_spin, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { _sync_letter_attachment(); });
    attachment_edit = line_edit(QStringLiteral("خالی بماند اگر نامه پیوست ندارد"));
    details->add(field_row(QStringLiteral("متن پیوست:"), {attachment_edit}));
    connect(attachment_edit, &QLineEdit::textChanged, this, preview);

    layout_combo = new QComboBox;
    layout_combo->addItems(LETTER_LAYOUTS);
    tone_combo = new QComboBox;
    tone_combo->addItems(letter_tone_names());
    details->add(field_row(
        QStringLiteral("قالب سربرگ:"),
        {layout_combo, make_label(QStringLiteral("لحن نامه:"), QStringLiteral("FieldLabel")), tone_combo, nullptr}));
    tone_hint = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    details->add(tone_hint);
    length_combo = new QComboBox;
    length_combo->addItems(LETTER_LENGTHS);
    select_text(length_combo, LETTER_DEFAULT_LENGTH);
    details->add(field_row(QStringLiteral("طول متن نامه:"), {length_combo, nullptr}));
    length_hint = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    details->add(length_hint);
    subject_edit = line_edit(QStringLiteral("خالی بماند تا موضوع خودکار قالب استفاده شود"));
    details->add(field_row(QStringLiteral("موضوع:"), {subject_edit}));
    connect(layout_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    connect(tone_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        tone_hint->setText(letter_tone_by_name(tone_combo->currentText()).hint);
        schedule_letter_preview();
    });
    connect(length_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        length_hint->setText(LETTER_LENGTH_HINTS.value(length_combo->currentText()));
        schedule_letter_preview();
    });
    connect(subject_edit, &QLineEdit::textChanged, this, preview);
    tone_hint->setText(letter_tone_by_name(tone_combo->currentText()).hint);
    length_hint->setText(LETTER_LENGTH_HINTS.value(length_combo->currentText()));
    layout->addWidget(details);

    // The template's form.
    auto* form_card =
        new Card(QStringLiteral("اطلاعات نامه"), QStringLiteral("این فرم با نوع نامه انتخابی عوض می\u200cشود."));
    fields_host = new QWidget;
    auto* grid = new QGridLayout(fields_host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    form_card->add(fields_host);
    layout->addWidget(form_card);

    // Own text.
    auto* own_card = new Card(
        QStringLiteral("متن دلخواه"),
        QStringLiteral("هر خط یک بند تازه در نامه می\u200cشود. اگر متن آماده خودتان را دارید، «جایگزین کل متن» را "
                       "انتخاب کنید تا سربرگ، موضوع و امضا بماند و بدنه نامه فقط متن شما باشد."));
    extra_position_combo = new QComboBox;
    extra_position_combo->addItems(LETTER_EXTRA_POSITIONS);
    select_text(extra_position_combo, LETTER_DEFAULT_EXTRA_POSITION);
    extra_edit = new QPlainTextEdit;
    extra_edit->setPlaceholderText(
        QStringLiteral("متن دلخواه خود را اینجا بنویسید؛ هر خط یک پاراگراف جدا در نامه می\u200cشود."));
    extra_edit->setMinimumHeight(140);
    own_card->add(field_row(QStringLiteral("جای درج:"), {extra_position_combo, nullptr}));
    own_card->add(extra_edit);
    own_card->add(make_label(
        QStringLiteral("در متن دلخواه می\u200cتوانید از جایگزین\u200cها هم استفاده کنید: {sender_org}، {sender_name}، "
                       "{recipient_org}، {recipient_name}، {today}، {letter_number}، {honorific}. هر جایگزینی که "
                       "مقدار نداشته باشد، همان\u200cطور که نوشته\u200cاید باقی می\u200cماند."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    own_card->add(hairline());
    snippet_combo = new QComboBox;
    snippet_combo->setMinimumWidth(180);
    auto* insert_snippet = make_button(QStringLiteral("⬇️ درج در متن"), ButtonKind::Outlined,
                                       QStringLiteral("این بند ذخیره\u200cشده را به متن دلخواه اضافه می\u200cکند"));
    auto* save_snippet = make_button(QStringLiteral("💾 ذخیره این متن"), ButtonKind::Outlined,
                                     QStringLiteral("متن فعلی را برای نامه\u200cهای بعدی نگه می\u200cدارد"));
    auto* del_snippet = make_button(QStringLiteral("🗑️ حذف بند"), ButtonKind::Danger);
    auto* clear_own = make_button(QStringLiteral("🧹 پاک کردن"), ButtonKind::Text);
    own_card->add(field_row(QStringLiteral("بندهای ذخیره\u200cشده:"),
                            {snippet_combo, insert_snippet, save_snippet, del_snippet, clear_own, nullptr}));
    connect(extra_position_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    connect(extra_edit, &QPlainTextEdit::textChanged, this, preview);
    connect(insert_snippet, &QPushButton::clicked, this, &LetterPage::insert_letter_snippet);
    connect(save_snippet, &QPushButton::clicked, this, &LetterPage::save_letter_snippet);
    connect(del_snippet, &QPushButton::clicked, this, &LetterPage::delete_letter_snippet);
    connect(clear_own, &QPushButton::clicked, this, [this] { extra_edit->clear(); });
    layout->addWidget(own_card);

    // Standard phrases.
    const auto& phrases = letter_standard_phrases();
    auto* phrase_card = new CollapsibleCard(QStringLiteral("عبارت\u200cهای استاندارد مکاتبات اداری"), false,
                                            persianize_digits(QString::number(phrases.size())));
    for (const LetterPhrase& phrase : phrases) {
        auto* copy = make_button(QStringLiteral("📋"), ButtonKind::Icon, QStringLiteral("کپی این عبارت"));
        auto* add = make_button(QStringLiteral("⬇️"), ButtonKind::Icon, QStringLiteral("افزودن به متن دلخواه"));
        auto* label = make_label(phrase.purpose + QStringLiteral(": ") + phrase.phrase, QString(),
                                 Qt::AlignRight | Qt::AlignVCenter, true);
        const QString text = phrase.phrase;
        connect(copy, &QPushButton::clicked, this, [this, text] {
            QApplication::clipboard()->setText(text);
            Toast::show_message(app_.window_widget(), QStringLiteral("عبارت کپی شد"));
        });
        connect(add, &QPushButton::clicked, this, [this, text] { append_to_own_text(text); });
        auto* line = new QHBoxLayout;
        line->addWidget(copy);
        line->addWidget(add);
        line->addWidget(label, 1);
        phrase_card->add(line);
    }
    layout->addWidget(phrase_card);

    // Preview and outputs.
    auto* out_card =
        new Card(QStringLiteral("پیش\u200cنمایش و خروجی"),
                 QStringLiteral("پیش\u200cنمایش همان چیزی است که در پی\u200cدی\u200cاف و چاپ می\u200cبینید."));
    checklist_banner = new Banner(QString(), Tone::Warn);
    checklist_banner->hide();
    paper = new QTextBrowser;
    paper->setObjectName(QStringLiteral("LetterPaper"));
    paper->setLayoutDirection(Qt::RightToLeft);
    paper->setOpenExternalLinks(false);
    paper->setOpenLinks(false);
    paper->setMinimumHeight(420);
    pages_view = new LetterPagesView;
    preview_stack = new QStackedWidget;
    preview_stack->setMinimumHeight(430);
    preview_stack->addWidget(paper);
    preview_stack->addWidget(pages_view);
    preview_note = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    manual_check = new QCheckBox(QStringLiteral(
        "✏️ ویرایش نهایی متن نامه (متن تولیدشده را دستی اصلاح کنم)"));
    manual_box = new QWidget;
    auto* manual_layout = new QVBoxLayout(manual_box);
    manual_layout->setContentsMargins(0, 0, 0, 0);
    manual_layout->addWidget(new Banner(
        QStringLiteral("همه خروجی\u200cها از همین متن ساخته می\u200cشوند. تا این گزینه روشن است، تغییر فیلدهای فرم "
                       "دیگر بدنه نامه را عوض نمی\u200cکند. هر خط یک بند نامه است."),
        Tone::Info));
    manual_edit = new QPlainTextEdit;
    manual_edit->setLayoutDirection(Qt::RightToLeft);
    manual_edit->setPlaceholderText(QStringLiteral("متن نهایی نامه..."));
    manual_edit->setMinimumHeight(200);
    auto* reset_manual = make_button(QStringLiteral("↩️ بازگشت به متن قالب"), ButtonKind::Outlined,
                                     QStringLiteral("ویرایش\u200cهای دستی را دور می\u200cریزد"));
    manual_layout->addWidget(manual_edit);
    manual_layout->addLayout(row({reset_manual, nullptr}));
    manual_box->hide();
    connect(manual_check, &QCheckBox::toggled, this, [this](bool on) {
        manual_box->setVisible(on);
        if (on && manual_edit->toPlainText().trimmed().isEmpty())
            reset_letter_manual_text();
        else
            update_letter_preview();
    });
    connect(manual_edit, &QPlainTextEdit::textChanged, this, preview);
    connect(reset_manual, &QPushButton::clicked, this, &LetterPage::reset_letter_manual_text);

    docx_button = make_button(QStringLiteral("📄 خروجی ورد"), ButtonKind::Filled);
    pdf_button = make_button(QStringLiteral("🗎 خروجی پی\u200cدی\u200cاف"), ButtonKind::Filled);
    auto* txt_button = make_button(QStringLiteral("🧾 خروجی متنی"), ButtonKind::Outlined);
    print_button = make_button(QStringLiteral("🖨️ چاپ"), ButtonKind::Outlined);
    auto* history_button = make_button(QStringLiteral("💾 ذخیره در تاریخچه"), ButtonKind::Success);
    auto* copy_button = make_button(QStringLiteral("📋 کپی متن نامه"), ButtonKind::Outlined);
    auto* send_button = make_button(QStringLiteral("📝 ارسال به پردازش متن"), ButtonKind::Outlined,
                                    QStringLiteral("متن نامه را در صفحه پاکسازی متن باز می\u200cکند"));
    out_card->add(checklist_banner);
    out_card->add(preview_stack);
    out_card->add(preview_note);
    out_card->add(manual_check);
    out_card->add(manual_box);
    out_card->add(row({docx_button, pdf_button, txt_button, print_button, nullptr}));
    out_card->add(row({history_button, copy_button, send_button, nullptr}));
    connect(docx_button, &QPushButton::clicked, this, &LetterPage::export_letter_docx);
    connect(pdf_button, &QPushButton::clicked, this, &LetterPage::export_letter_pdf);
    connect(txt_button, &QPushButton::clicked, this, &LetterPage::export_letter_txt);
    connect(print_button, &QPushButton::clicked, this, &LetterPage::print_current_letter);
    connect(history_button, &QPushButton::clicked, this, &LetterPage::save_letter_to_history);
    connect(copy_button, &QPushButton::clicked, this, &LetterPage::copy_letter_text);
    connect(send_button, &QPushButton::clicked, this, &LetterPage::send_letter_to_text_page);
    layout->addWidget(out_card, 1);

    // Group production.
    merge_card = new CollapsibleCard(QStringLiteral("ساخت گروهی برای چند مخاطب"), false);
    merge_card->add(make_label(
        QStringLiteral(
            "همین نامه، با همین فرم و همین لحن، برای هر مخاطب انتخاب\u200cشده یک فایل جدا ساخته می\u200cشود. "
            "خروجی ورد و متنی است؛ برای پی\u200cدی\u200cاف و چاپ، نامه هر مخاطب را از دفترچه انتخاب و "
            "جداگانه بگیرید."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    merge_list = new QListWidget;
    merge_list->setMinimumHeight(150);
    merge_list->setSelectionMode(QAbstractItemView::NoSelection);
    merge_card->add(merge_list);
    auto* check_all = make_button(QStringLiteral("انتخاب همه"), ButtonKind::Text);
    auto* uncheck_all = make_button(QStringLiteral("برداشتن همه"), ButtonKind::Text);
    connect(check_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(true); });
    connect(uncheck_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(false); });
    merge_card->add(row({check_all, uncheck_all, nullptr}));
    merge_format = new QComboBox;
    merge_format->addItem(QStringLiteral("فایل ورد (DOCX)"));
    merge_format->addItem(QStringLiteral("فایل متنی (TXT)"));
    merge_format->setCurrentIndex(0);
    merge_card->add(field_row(QStringLiteral("قالب خروجی:"), {merge_format, nullptr}));
    merge_number_check = new QCheckBox(QStringLiteral("برای هر نامه یک شماره تازه از پروفایل بگیر"));
    merge_number_check->setChecked(true);
    merge_history_check = new QCheckBox(QStringLiteral("نامه\u200cها در تاریخچه ذخیره شوند"));
    merge_card->add(merge_number_check);
    merge_card->add(merge_history_check);
    merge_button = make_button(QStringLiteral("📨 ساخت نامه\u200cها"), ButtonKind::Filled);
    merge_status = make_label(QString(), QStringLiteral("Muted"));
    merge_card->add(row({merge_button, merge_status, nullptr}));
    std::tie(merge_progress, merge_runner) = app_._new_progress();
    merge_card->add(merge_progress);
    connect(merge_button, &QPushButton::clicked, this, &LetterPage::run_letter_merge);
    layout->addWidget(merge_card);

    // Recent letters.
    auto* history_card = new Card(QStringLiteral("نامه\u200cهای اخیر"),
                                  QStringLiteral("نامه\u200cهای ذخیره\u200cشده روی همین کامپیوتر می\u200cمانند و قابل "
                                                 "بازسازی هستند."));
    history_search = line_edit(QStringLiteral("جست\u200cوجو در موضوع، گیرنده، شماره و متن..."));
    history_search->setObjectName(QStringLiteral("Search"));
    history_search->setClearButtonEnabled(true);
    history_table = new QTableWidget(0, 5);
    history_table->setHorizontalHeaderLabels({QStringLiteral("تاریخ"), QStringLiteral("نوع نامه"),
                                              QStringLiteral("موضوع"), QStringLiteral("گیرنده"),
                                              QStringLiteral("شماره")});
    history_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    history_table->verticalHeader()->setVisible(false);
    history_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_table->setSelectionMode(QAbstractItemView::SingleSelection);
    history_table->setMinimumHeight(200);
    auto* open_history = make_button(QStringLiteral("📂 باز کردن در فرم"), ButtonKind::Filled);
    auto* similar = make_button(QStringLiteral("🧬 ساخت نامه مشابه"), ButtonKind::Outlined,
                                QStringLiteral("همان نامه با شماره و تاریخ تازه"));
    auto* copy_history = make_button(QStringLiteral("📋 کپی متن"), ButtonKind::Outlined);
    auto* del_history = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Danger);
    history_card->add(history_search);
    history_card->add(history_table);
    history_card->add(row({open_history, similar, copy_history, del_history, nullptr}));
    connect(history_search, &QLineEdit::textChanged, this, [this] { _refresh_letter_history(); });
    connect(history_table, &QTableWidget::cellDoubleClicked, this, [this] { open_letter_from_history(); });
    connect(open_history, &QPushButton::clicked, this, &LetterPage::open_letter_from_history);
    connect(similar, &QPushButton::clicked, this, &LetterPage::duplicate_letter_from_history);
    connect(copy_history, &QPushButton::clicked, this, &LetterPage::copy_letter_from_history);
    connect(del_history, &QPushButton::clicked, this, &LetterPage::delete_letter_from_history);
    layout->addWidget(history_card);
    layout->addStretch(1);

    built_ = true;
    _refresh_letter_profiles();
    _refresh_letter_contacts();
    _refresh_letter_snippets();
    _refresh_letter_templates();
    fill_letter_today();
    _refresh_letter_history();
    restore_letter_choices();
    update_letter_preview();
    connect(&app_.events(), &AppEvents::closing, this, &LetterPage::save_letter_choices);
    _install_letter_shortcuts();
}

void LetterPage::_install_letter_shortcuts() {
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { export_letter_docx(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copy_letter_text(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print_current_letter(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { rebuild_letter_now(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { rebuild_letter_now(); }},
    };
    // Window shortcuts of a widget fire only while it is visible: while this page is the current one, where
    // they take precedence over the window's own keys.
    for (const auto& [sequence, action] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        letter_shortcuts.append(shortcut);
    }
}

void LetterPage::rebuild_letter_now() {
    update_letter_preview();
    if (_letter_pages_timer->isActive()) {
        _letter_pages_timer->stop();
        _refresh_letter_pages_view();
    }
    Toast::show_message(app_.window_widget(), QStringLiteral("نامه از نو ساخته شد"), Tone::Info);
}

// --- Templates and form -----------------------------------------------------------------------------------

void LetterPage::_refresh_letter_templates() {
    const QString category = category_combo->currentIndex() <= 0 ? QString() : category_combo->currentText();
    const QString query = template_search->text();
    const QString remembered = template_combo->currentData().toString();
    {
        const QSignalBlocker block(template_combo);
        template_combo->clear();
        const auto found = letter_templates_of(category, query);
        for (const LetterTemplate* tpl : found)
            template_combo->addItem(tpl->title + QStringLiteral("  (") + tpl->kind + QStringLiteral(")"), tpl->key);
        if (found.isEmpty())
            template_combo->addItem(NO_MATCH, QString());
        const int keep = remembered.isEmpty() ? -1 : template_combo->findData(remembered);
        template_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    _on_letter_template_changed();
}

const LetterTemplate* LetterPage::_current_letter_template() const {
    const QString key = template_combo->currentData().toString();
    return key.isEmpty() ? nullptr : letter_template_by_key(key);
}

void LetterPage::_on_letter_template_changed() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl) {
        template_note->clear();
    } else {
        QString note = QStringLiteral("دسته: ") + tpl->category + QStringLiteral("   •   کارکرد: ") + tpl->kind;
        if (!tpl->note.isEmpty())
            note += QLatin1Char('\n') + tpl->note;
        template_note->setText(note);
    }
    _rebuild_letter_fields();
    schedule_letter_preview();
}

QWidget* LetterPage::_make_letter_field_widget(const LetterField& field) {
    auto preview = [this] { schedule_letter_preview(); };
    if (field.kind == QStringLiteral("long")) {
        auto* edit = new QPlainTextEdit;
        edit->setPlaceholderText(field.placeholder);
        edit->setMaximumHeight(84);
        connect(edit, &QPlainTextEdit::textChanged, this, preview);
        return edit;
    }
    if (field.kind == QStringLiteral("choice")) {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        combo->addItems(field.choices);
        combo->setCurrentIndex(field.choices.isEmpty() ? -1 : 0);
        connect(combo, &QComboBox::currentTextChanged, this, preview);
        return combo;
    }
    QString placeholder = field.placeholder;
    if (field.kind == QStringLiteral("date") && placeholder.isEmpty())
        placeholder = QStringLiteral("مثلاً: ۱۴۰۵/۰۶/۱۲");
    auto* edit = line_edit(placeholder);
    connect(edit, &QLineEdit::textChanged, this, preview);
    return edit;
}

void LetterPage::_rebuild_letter_fields() {
    auto* grid = static_cast<QGridLayout*>(fields_host->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _letter_field_widgets.clear();
    _letter_field_order.clear();
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl)
        return;
    int r = 0;
    for (const QString& spec : tpl->fields) {
        const LetterField field = letter_field_of(spec);
        if (_letter_field_widgets.contains(field.key))
            continue;
        const QString label =
            field.label + (field.required ? QString() : QStringLiteral(" (اختیاری)")) + QStringLiteral(":");
        const bool tall = field.kind == QStringLiteral("long");
        QLabel* caption = make_label(label, QStringLiteral("FieldLabel"),
                                     Qt::AlignRight | (tall ? Qt::AlignTop : Qt::AlignVCenter), true);
        caption->setMinimumWidth(150);
        QWidget* widget = _make_letter_field_widget(field);
        grid->addWidget(caption, r, 0);
        grid->addWidget(widget, r, 1);
        _letter_field_widgets.insert(field.key, widget);
        _letter_field_order.append(field.key);
        ++r;
    }
}

LetterValues LetterPage::_letter_field_values() const {
    LetterValues values;
    for (auto it = _letter_field_widgets.cbegin(); it != _letter_field_widgets.cend(); ++it) {
        QString text;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(it.value()))
            text = plain->toPlainText();
        else if (auto* combo = qobject_cast<QComboBox*>(it.value()))
            text = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            text = edit->text();
        values.insert(it.key(), text.trimmed());
    }
    return values;
}

void LetterPage::_set_letter_field_values(const LetterValues& values) {
    for (auto it = _letter_field_widgets.cbegin(); it != _letter_field_widgets.cend(); ++it) {
        const QString text = values.value(it.key());
        const QSignalBlocker block(it.value());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(it.value()))
            plain->setPlainText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(it.value()))
            combo->setCurrentText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            edit->setText(text);
    }
}

// --- Profiles -----------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_profiles() {
    const QString previous = profile_combo->currentText();
    {
        const QSignalBlocker block(profile_combo);
        profile_combo->clear();
        for (const LetterProfile& p : letter_book.profiles)
            profile_combo->addItem(p.name);
        const int keep = profile_combo->findText(previous);
        profile_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    _sync_letter_profile_summary();
}

LetterProfile* LetterPage::_current_letter_profile() {
    return letter_book.profile_named(profile_combo->currentText());
}

void LetterPage::_sync_letter_profile_summary() {
    const LetterProfile* p = _current_letter_profile();
    if (!p) {
        profile_summary->setText(QStringLiteral("پروفایلی تعریف نشده است."));
        schedule_letter_preview();
        return;
    }
    QStringList parts;
    for (const QString& s : {p->org_name, p->person_name, p->person_title})
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    QStringList lines;
    lines << (parts.isEmpty() ? QStringLiteral("این پروفایل خالی است؛ آن را ویرایش کنید.")
                              : parts.join(QStringLiteral(" — ")));
    lines << QStringLiteral("شماره بعدی: ") + letter_number_preview(p, year_spin->value());
    auto state = [](bool found) { return found ? QStringLiteral("یافت شد") : QStringLiteral("پیدا نشد"); };
    if (!p->logo_path.isEmpty())
        lines
            << QStringLiteral("لوگو: %1 (%2)").arg(ltr_isolate(p->logo_path), state(QFileInfo(p->logo_path).isFile()));
    if (!p->letterhead_path.isEmpty()) {
        lines
            << QStringLiteral("سربرگ تصویری: %1 (%2)").arg(ltr_isolate(p->letterhead_path), state(p->has_letterhead()));
        lines << QStringLiteral("محدوده امن متن — بالا %1، پایین %2، چپ %3، راست %4 میلی\u200cمتر")
                     .arg(one_decimal(p->margin_top), one_decimal(p->margin_bottom), one_decimal(p->margin_left),
                          one_decimal(p->margin_right));
    }
    profile_summary->setText(lines.join(QLatin1Char('\n')));
    schedule_letter_preview();
}

std::optional<LetterProfile> LetterPage::_letter_profile_dialog(const LetterProfile* profile) {
    LetterProfileDialog dialog(profile, app_.window_widget());
    bool accepted = false;
    if (profile_dialog_hook)
        accepted = profile_dialog_hook(dialog);
    else if (!dialog_seams::noninteractive())
        accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return std::nullopt;
    LetterProfile result = dialog.result_profile();
    if (result.name.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("نام پروفایل نمی\u200cتواند خالی باشد."));
        return std::nullopt;
    }
    return result;
}

void LetterPage::add_letter_profile() {
    auto made = _letter_profile_dialog(nullptr);
    if (!made)
        return;
    if (letter_book.profile_named(made->name)) {
        warn(app_.window_widget(), QStringLiteral("پروفایلی با همین نام از قبل وجود دارد."));
        return;
    }
    letter_book.profiles.append(*made);
    _save_letter_book();
    _refresh_letter_profiles();
    select_text(profile_combo, made->name);
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل اضافه شد"));
}

void LetterPage::edit_letter_profile() {
    LetterProfile* current = _current_letter_profile();
    if (!current) {
        Toast::show_message(app_.window_widget(), QStringLiteral("پروفایلی برای ویرایش وجود ندارد"), Tone::Warn);
        return;
    }
    const int index = int(current - letter_book.profiles.data());
    auto edited = _letter_profile_dialog(current);
    if (!edited)
        return;
    const LetterProfile* same = letter_book.profile_named(edited->name);
    if (same && same != &letter_book.profiles[index]) {
        warn(app_.window_widget(), QStringLiteral("پروفایلی با همین نام از قبل وجود دارد."));
        return;
    }
    letter_book.replace_profile(index, *edited);
    _save_letter_book();
    {
        const QSignalBlocker block(profile_combo);
        profile_combo->setItemText(index, edited->name);
    }
    _refresh_letter_profiles();
    select_text(profile_combo, edited->name);
    _sync_letter_profile_summary();
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل ذخیره شد"));
}

void LetterPage::delete_letter_profile() {
    LetterProfile* current = _current_letter_profile();
    if (!current)
        return;
    if (letter_book.profiles.size() <= 1) {
        warn(app_.window_widget(), QStringLiteral("حداقل یک پروفایل باید باقی بماند."));
        return;
    }
    const QString name = current->name;
    if (!ask(app_.window_widget(), QStringLiteral("پروفایل «%1» حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(name)))
        return;
    letter_book.profiles.remove(int(current - letter_book.profiles.data()));
    _save_letter_book();
    _refresh_letter_profiles();
    Toast::show_message(app_.window_widget(), QStringLiteral("پروفایل حذف شد"), Tone::Info);
}

// --- Recipient, date, number, attachments ---------------------------------------------------------------------

LetterContact LetterPage::_current_letter_contact() const {
    LetterContact c;
    c.org = trimmed_text(to_org_edit);
    c.name = trimmed_text(to_name_edit);
    c.label = c.org.isEmpty() ? c.name : c.org;
    c.title = trimmed_text(to_title_edit);
    c.style = to_style_combo->currentText();
    c.city = trimmed_text(to_city_edit);
    return c;
}

void LetterPage::_sync_letter_day_range() {
    const int days = letter_month_days(year_spin->value(), month_combo->currentIndex() + 1);
    const QSignalBlocker block(day_spin);
    day_spin->setMaximum(days > 0 ? days : 31);
}

void LetterPage::fill_letter_today() {
    const Ymd today = today_jalali();
    {
        const QSignalBlocker b1(year_spin), b2(month_combo), b3(day_spin);
        year_spin->setValue(today.year);
        month_combo->setCurrentIndex(today.month - 1);
        _sync_letter_day_range();
        day_spin->setValue(today.day);
    }
    _sync_letter_profile_summary();
}

QString LetterPage::_letter_date_text() const {
    return jalali_date_text(year_spin->value(), month_combo->currentIndex() + 1, day_spin->value(),
                            spelled_date_check->isChecked());
}

void LetterPage::assign_letter_number() {
    LetterProfile* p = _current_letter_profile();
    if (!p) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک پروفایل فرستنده بسازید"), Tone::Warn);
        return;
    }
    try {
        number_edit->setText(consume_letter_number(*p, year_spin->value()));
    } catch (const UserError& e) {
        warn(app_.window_widget(), e.message());
        return;
    }
    _save_letter_book();
    _sync_letter_profile_summary();
}

void LetterPage::_sync_letter_attachment() {
    QStringList checked;
    for (QCheckBox* box : attachment_checks)
        if (box->isChecked())
            checked << box->text();
    attachment_edit->setText(letter_attachment_text(checked, attachment_pages_spin->value()));
}

LetterHeaderInfo LetterPage::_current_letter_header() const {
    LetterHeaderInfo header;
    header.number = trimmed_text(number_edit);
    header.date_text = _letter_date_text();
    header.attachment = trimmed_text(attachment_edit);
    header.layout = layout_combo->currentText();
    return header;
}

// --- Rendering ------------------------------------------------------------------------------------------------

LetterRenderOptions LetterPage::_current_letter_options() {
    LetterRenderOptions options;
    options.tone_name = tone_combo->currentText();
    if (const LetterProfile* p = _current_letter_profile())
        options.profile = *p;
    options.contact = _current_letter_contact();
    options.header = _current_letter_header();
    options.subject_override = subject_edit->text();
    options.extra_paragraph = extra_edit->toPlainText();
    options.extra_position = extra_position_combo->currentText();
    options.length = length_combo->currentText();
    return options;
}

std::shared_ptr<LetterDocument> LetterPage::_build_letter_document(bool with_manual) {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl)
        return nullptr;
    auto doc = std::make_shared<LetterDocument>(render_letter(*tpl, _letter_field_values(), _current_letter_options()));
    if (with_manual && manual_check->isChecked() && !manual_edit->toPlainText().trimmed().isEmpty()) {
        QStringList lines;
        // The manual text is user text like any other: what no output can carry is dropped.
        for (const QString& line : _letter_clean_user_text(manual_edit->toPlainText()).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty())
                lines << t;
        }
        doc->paragraphs = lines;
        doc->missing_fields.clear();
    }
    return doc;
}

void LetterPage::reset_letter_manual_text() {
    const auto doc = _build_letter_document(false);
    {
        const QSignalBlocker block(manual_edit);
        manual_edit->setPlainText(doc ? doc->paragraphs.join(QLatin1Char('\n')) : QString());
    }
    update_letter_preview();
}

void LetterPage::schedule_letter_preview() {
    if (built_)
        _letter_preview_timer->start();
}

void LetterPage::update_letter_preview() {
    if (!built_)
        return;
    _letter_preview_timer->stop();
    _letter_document = _build_letter_document();
    if (!_letter_document) {
        paper->clear();
        preview_stack->setCurrentWidget(paper);
        _letter_pages_timer->stop();
        preview_note->clear();
        checklist_banner->hide();
        return;
    }
    if (_letter_document->uses_letterhead()) {
        // The pages are drawn once typing pauses; the browser, hidden meanwhile, is left as it was.
        preview_stack->setCurrentWidget(pages_view);
        preview_note->setText(LETTERHEAD_NOTE);
        _letter_pages_timer->start();
    } else {
        paper->setHtml(letter_html(*_letter_document, APP_FONT_FAMILY));
        preview_stack->setCurrentWidget(paper);
        _letter_pages_timer->stop();
        preview_note->clear();
    }
    const QStringList checklist = letter_checklist(*_letter_document);
    if (checklist.isEmpty()) {
        checklist_banner->hide();
    } else {
        checklist_banner->set_text(QStringLiteral("برای کامل شدن نامه: ") + checklist.join(QStringLiteral("   •   ")));
        checklist_banner->show();
    }
}

void LetterPage::_refresh_letter_pages_view() {
    const std::shared_ptr<LetterDocument> doc = _letter_document;
    if (!doc || !doc->uses_letterhead())
        return;
    try {
        const QVector<QImage> images =
            letter_page_images(*doc, APP_FONT_FAMILY, 11, LETTER_PREVIEW_DPI, LETTER_PREVIEW_MAX_PAGES);
        pages_view->set_pages(images);
        QString note = LETTERHEAD_NOTE;
        if (images.size() > 1) {
            QString count = persianize_digits(QString::number(images.size())) + QStringLiteral(" صفحه");
            if (images.size() >= LETTER_PREVIEW_MAX_PAGES)
                count += QStringLiteral(" یا بیشتر");
            note += QLatin1Char('\n') +
                    QStringLiteral("متن نامه در %1 جا شده است؛ اگر باید یک\u200cصفحه\u200cای بماند، طول متن را "
                                   "«کوتاه» کنید، متن دلخواه را کوتاه\u200cتر بنویسید یا حاشیه\u200cها را کمتر "
                                   "بگیرید.")
                        .arg(count);
        }
        preview_note->setText(note);
    } catch (const std::exception& e) {
        pages_view->set_pages({});
        preview_note->setText(QStringLiteral("ساخت پیش\u200cنمایش سربرگ تصویری ممکن نشد: ") +
                              QString::fromUtf8(e.what()));
    }
}

// --- Outputs --------------------------------------------------------------------------------------------------

namespace {
// The current letter, rendered now when a preview is still pending; a toast when there is none.
} // namespace

void LetterPage::copy_letter_text() {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    QApplication::clipboard()->setText(letter_plain_text(*_letter_document));
    Toast::show_message(app_.window_widget(), QStringLiteral("متن نامه کپی شد"));
}

void LetterPage::send_letter_to_text_page() {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    app_.send_to_text_page(letter_plain_text(*_letter_document),
                           QStringLiteral("متن نامه به صفحه پردازش متن منتقل شد"));
}

void LetterPage::_suggested_save(const QString& extension, const QString& filter, QString* path) {
    QString name = _letter_document->subject.trimmed();
    if (name.isEmpty())
        if (const LetterTemplate* tpl = _current_letter_template())
            name = tpl->title;
    const QString start =
        QDir(app_._default_output_dir()).filePath(letter_file_stem(name) + QLatin1Char('.') + extension);
    *path = get_save_file_name(app_.window_widget(), QStringLiteral("ذخیره نامه"), start, filter);
    if (!path->isEmpty()) {
        if (QFileInfo(*path).suffix().isEmpty())
            *path += QLatin1Char('.') + extension;
        app_._remember_output_dir(QFileInfo(*path).absolutePath());
    }
}

void LetterPage::_export_letter_file(const QString& extension, const QString& filter, bool pdf) {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    if (!_check_letter_inputs())
        return;
    QString path;
    _suggested_save(extension, filter, &path);
    if (path.isEmpty())
        return;
    QStringList warnings;
    try {
        const QString written = pdf ? save_letter_pdf(*_letter_document, path, APP_FONT_FAMILY, &warnings)
                                    : save_letter_docx(*_letter_document, path, APP_FONT_FAMILY, &warnings);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در «%1» ذخیره شد").arg(ltr_isolate(written)));
        app_.set_status(QStringLiteral("نامه ذخیره شد: ") + ltr_isolate(written));
    } catch (const UserError& e) {
        warn(app_.window_widget(), (pdf ? QStringLiteral("ساخت پی\u200cدی\u200cاف ممکن نشد:\n")
                                        : QStringLiteral("ذخیره فایل ورد ممکن نشد:\n")) +
                                       e.message());
        return;
    }
    // An unreadable letterhead or logo is left out of the file: say which.
    if (!warnings.isEmpty())
        warn(app_.window_widget(), warnings.join(QLatin1Char('\n')), QStringLiteral("تصویر خوانده نشد"));
}

void LetterPage::export_letter_docx() {
    _export_letter_file(QStringLiteral("docx"), QStringLiteral("سند ورد (*.docx)"), false);
}

void LetterPage::export_letter_pdf() {
    _export_letter_file(QStringLiteral("pdf"), QStringLiteral("پی\u200cدی\u200cاف (*.pdf)"), true);
}

void LetterPage::print_current_letter() {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    if (dialog_seams::noninteractive()) {
        // Tests: the print preview is a dialog of its own that no seam answers.
        dialog_seams::shown().append({QStringLiteral("print"), QString(), _letter_document->subject});
        return;
    }
    print_letter(*_letter_document, app_.window_widget(), APP_FONT_FAMILY);
}

void LetterPage::export_letter_txt() {
    update_letter_preview();
    if (!_letter_document) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    if (!_check_letter_inputs())
        return;
    QString path;
    _suggested_save(QStringLiteral("txt"), QStringLiteral("فایل متنی (*.txt)"), &path);
    if (path.isEmpty())
        return;
    try {
        const QString written = save_letter_text(*_letter_document, path);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در «%1» ذخیره شد").arg(ltr_isolate(written)));
    } catch (const UserError& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره فایل متنی ممکن نشد:\n") + e.message());
    }
}

bool LetterPage::_check_letter_inputs() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl)
        return false;
    try {
        LetterRenderOptions options = _current_letter_options();
        // The manual text is one more text of several lines.
        if (manual_check->isChecked())
            options.extra_paragraph += manual_edit->toPlainText();
        check_letter_input_sizes(*tpl, _letter_field_values(), options);
        return true;
    } catch (const UserError& e) {
        warn(app_.window_widget(), e.message());
        return false;
    }
}

bool LetterPage::_save_letter_book() {
    try {
        letter_book.save();
        return true;
    } catch (const UserError& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره دفترچه نامه\u200cها ممکن نشد:\n") + e.message());
        return false;
    }
}

void LetterPage::append_to_own_text(const QString& text) {
    QString current = extra_edit->toPlainText();
    while (!current.isEmpty() && current.back().isSpace())
        current.chop(1);
    extra_edit->setPlainText((current + QLatin1Char('\n') + text).trimmed());
}

void LetterPage::save_letter_choices() {
    ordered_json data = ordered_json::object();
    data["tone"] = tone_combo->currentText().toStdString();
    data["layout"] = layout_combo->currentText().toStdString();
    data["length"] = length_combo->currentText().toStdString();
    data["profile"] = profile_combo->currentText().toStdString();
    data["extra_position"] = extra_position_combo->currentText().toStdString();
    write_setting(app_.settings(), settings_keys::LETTER_CHOICES,
                  QString::fromUtf8(QByteArray::fromStdString(data.dump())));
}

void LetterPage::restore_letter_choices() {
    const QString stored = read_setting_json(app_.settings(), settings_keys::LETTER_CHOICES);
    if (stored.isEmpty())
        return;
    const ordered_json saved = ordered_json::parse(stored.toUtf8().toStdString(), nullptr, false);
    if (!saved.is_object())
        return;
    const std::pair<const char*, QComboBox*> combos[] = {{"tone", tone_combo},
                                                         {"layout", layout_combo},
                                                         {"length", length_combo},
                                                         {"profile", profile_combo},
                                                         {"extra_position", extra_position_combo}};
    for (const auto& [key, combo] : combos) {
        auto it = saved.find(key);
        if (it != saved.end() && it->is_string())
            select_text(combo, QString::fromStdString(it->get<std::string>()));
    }
}

// --- Contacts -------------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_contacts() {
    const QString previous = contact_combo->currentText();
    {
        const QSignalBlocker block(contact_combo);
        contact_combo->clear();
        for (const LetterContact& c : letter_book.contacts)
            contact_combo->addItem(c.label);
        if (letter_book.contacts.isEmpty())
            contact_combo->addItem(EMPTY_CONTACTS);
        const int keep = contact_combo->findText(previous);
        contact_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    _refresh_letter_merge_list();
}

void LetterPage::load_letter_contact() {
    const LetterContact* c = letter_book.contact_labeled(contact_combo->currentText());
    if (!c) {
        Toast::show_message(app_.window_widget(), QStringLiteral("مخاطبی برای بارگذاری انتخاب نشده است"), Tone::Warn);
        return;
    }
    to_name_edit->setText(c->name);
    to_title_edit->setText(c->title);
    to_org_edit->setText(c->org);
    to_city_edit->setText(c->city);
    select_text(to_style_combo, c->style);
    schedule_letter_preview();
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب «%1» بارگذاری شد").arg(c->label));
}

void LetterPage::save_letter_contact() {
    LetterContact contact = _current_letter_contact();
    if (contact.label.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("برای ذخیره مخاطب، حداقل نام گیرنده یا سازمان را پر کنید."));
        return;
    }
    bool ok = false;
    const QString answer = get_text_input(app_.window_widget(), QStringLiteral("ذخیره در دفترچه مخاطبان"),
                                          QStringLiteral("نام این مخاطب در دفترچه:"), contact.label, &ok)
                               .trimmed();
    if (!ok || answer.isEmpty())
        return;
    contact.label = answer;
    if (LetterContact* existing = letter_book.contact_labeled(answer)) {
        if (!ask(app_.window_widget(), QStringLiteral("مخاطب «%1» از قبل وجود دارد؛ جایگزین شود؟").arg(answer)))
            return;
        *existing = contact;
    } else {
        letter_book.contacts.append(contact);
    }
    _save_letter_book();
    _refresh_letter_contacts();
    select_text(contact_combo, answer);
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب در دفترچه ذخیره شد"));
}

void LetterPage::delete_letter_contact() {
    const QString label = contact_combo->currentText();
    LetterContact* c = letter_book.contact_labeled(label);
    if (!c) {
        Toast::show_message(app_.window_widget(), QStringLiteral("مخاطبی برای حذف انتخاب نشده است"), Tone::Warn);
        return;
    }
    if (!ask(app_.window_widget(),
             QStringLiteral("مخاطب «%1» از دفترچه حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(label)))
        return;
    letter_book.contacts.remove(int(c - letter_book.contacts.data()));
    _save_letter_book();
    _refresh_letter_contacts();
    Toast::show_message(app_.window_widget(), QStringLiteral("مخاطب حذف شد"), Tone::Info);
}

// --- Snippets -------------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_snippets() {
    const QString previous = snippet_combo->currentText();
    const QSignalBlocker block(snippet_combo);
    snippet_combo->clear();
    for (const LetterSnippet& s : letter_book.snippets)
        snippet_combo->addItem(s.title);
    if (letter_book.snippets.isEmpty())
        snippet_combo->addItem(EMPTY_SNIPPETS);
    const int keep = snippet_combo->findText(previous);
    snippet_combo->setCurrentIndex(keep >= 0 ? keep : 0);
}

void LetterPage::insert_letter_snippet() {
    const LetterSnippet* s = letter_book.snippet_titled(snippet_combo->currentText());
    if (!s) {
        Toast::show_message(app_.window_widget(), QStringLiteral("بند ذخیره\u200cشده\u200cای برای درج انتخاب نشده است"),
                            Tone::Warn);
        return;
    }
    const QString title = s->title;
    append_to_own_text(s->text);
    Toast::show_message(app_.window_widget(), QStringLiteral("بند «%1» درج شد").arg(title));
}

void LetterPage::save_letter_snippet() {
    const QString text = extra_edit->toPlainText().trimmed();
    if (text.isEmpty()) {
        warn(app_.window_widget(), QStringLiteral("ابتدا متن دلخواه را بنویسید، بعد آن را ذخیره کنید."));
        return;
    }
    bool ok = false;
    const QString title =
        get_text_input(app_.window_widget(), QStringLiteral("ذخیره بند دلخواه"), QStringLiteral("نام این بند:"),
                       text.section(QLatin1Char('\n'), 0, 0).left(40), &ok)
            .trimmed();
    if (!ok || title.isEmpty())
        return;
    if (LetterSnippet* existing = letter_book.snippet_titled(title)) {
        if (!ask(app_.window_widget(), QStringLiteral("بند «%1» از قبل وجود دارد؛ جایگزین شود؟").arg(title)))
            return;
        existing->text = text;
    } else {
        letter_book.snippets.append(LetterSnippet{title, text});
    }
    _save_letter_book();
    _refresh_letter_snippets();
    select_text(snippet_combo, title);
    Toast::show_message(app_.window_widget(), QStringLiteral("بند دلخواه ذخیره شد"));
}

void LetterPage::delete_letter_snippet() {
    const QString title = snippet_combo->currentText();
    LetterSnippet* s = letter_book.snippet_titled(title);
    if (!s) {
        Toast::show_message(app_.window_widget(), QStringLiteral("بندی برای حذف انتخاب نشده است"), Tone::Warn);
        return;
    }
    if (!ask(app_.window_widget(), QStringLiteral("بند «%1» حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(title)))
        return;
    letter_book.snippets.remove(int(s - letter_book.snippets.data()));
    _save_letter_book();
    _refresh_letter_snippets();
    Toast::show_message(app_.window_widget(), QStringLiteral("بند حذف شد"), Tone::Info);
}

// --- History --------------------------------------------------------------------------------------------------

void LetterPage::save_letter_to_history() {
    update_letter_preview();
    const LetterTemplate* tpl = _current_letter_template();
    if (!_letter_document || !tpl) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    LetterHistoryItem item;
    item.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    item.template_key = tpl->key;
    item.title = tpl->title;
    item.subject = _letter_document->subject;
    item.recipient = _letter_document->address_lines.join(QStringLiteral(" — "));
    item.number = trimmed_text(number_edit);
    item.date_text = _letter_date_text();
    item.tone = tone_combo->currentText();
    item.layout = layout_combo->currentText();
    item.length = length_combo->currentText();
    item.profile = profile_combo->currentText();
    item.attachment = trimmed_text(attachment_edit);
    item.extra = extra_edit->toPlainText();
    item.extra_position = extra_position_combo->currentText();
    item.values = _letter_field_values();
    item.values.insert(QStringLiteral("__to_name"), trimmed_text(to_name_edit));
    item.values.insert(QStringLiteral("__to_title"), trimmed_text(to_title_edit));
    item.values.insert(QStringLiteral("__to_org"), trimmed_text(to_org_edit));
    item.values.insert(QStringLiteral("__to_style"), to_style_combo->currentText());
    item.values.insert(QStringLiteral("__to_city"), trimmed_text(to_city_edit));
    item.text = letter_plain_text(*_letter_document);
    letter_book.add_history(item);
    _save_letter_book();
    _refresh_letter_history();
    Toast::show_message(app_.window_widget(), QStringLiteral("نامه در تاریخچه ذخیره شد"));
}

QVector<int> LetterPage::_visible_letter_history() const {
    const QString query = history_search->text().trimmed().toLower();
    QVector<int> shown;
    for (int i = 0; i < letter_book.history.size(); ++i) {
        const LetterHistoryItem& h = letter_book.history[i];
        const QString hay =
            QStringList{h.title, h.subject, h.recipient, h.number, h.text}.join(QLatin1Char(' ')).toLower();
        if (query.isEmpty() || hay.contains(query))
            shown.append(i);
    }
    return shown;
}

void LetterPage::_refresh_letter_history() {
    const QVector<int> shown = _visible_letter_history();
    history_table->setRowCount(0);
    history_table->setRowCount(shown.size());
    for (int r = 0; r < shown.size(); ++r) {
        const LetterHistoryItem& h = letter_book.history[shown[r]];
        const QString cells[] = {h.date_text, h.title, h.subject, h.recipient, h.number};
        for (int c = 0; c < 5; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == 0)
                cell->setData(Qt::UserRole, shown[r]);
            history_table->setItem(r, c, cell);
        }
    }
}

const LetterHistoryItem* LetterPage::_selected_letter_history() {
    const int r = history_table->currentRow();
    if (r < 0 || !history_table->item(r, 0)) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک نامه را از فهرست انتخاب کنید"), Tone::Warn);
        return nullptr;
    }
    const int index = history_table->item(r, 0)->data(Qt::UserRole).toInt();
    if (index < 0 || index >= letter_book.history.size())
        return nullptr;
    return &letter_book.history[index];
}

void LetterPage::_load_letter_history_item(const LetterHistoryItem& stored, bool fresh) {
    const LetterHistoryItem item = stored; // the book may change below
    const LetterTemplate* tpl = letter_template_by_key(item.template_key);
    if (!tpl) {
        warn(app_.window_widget(), QStringLiteral("قالب این نامه در این نسخه از برنامه وجود ندارد."));
        return;
    }
    {
        const QSignalBlocker b1(template_search), b2(category_combo);
        template_search->clear();
        select_text(category_combo, tpl->category);
    }
    _refresh_letter_templates();
    const int tpl_index = template_combo->findData(tpl->key);
    if (tpl_index >= 0 && tpl_index != template_combo->currentIndex())
        template_combo->setCurrentIndex(tpl_index);
    if (letter_book.profile_named(item.profile))
        select_text(profile_combo, item.profile);
    select_text(tone_combo, item.tone);
    select_text(layout_combo, item.layout);
    if (LETTER_LENGTHS.contains(item.length))
        select_text(length_combo, item.length);
    _set_letter_field_values(item.values);
    to_name_edit->setText(item.values.value(QStringLiteral("__to_name")));
    to_title_edit->setText(item.values.value(QStringLiteral("__to_title")));
    to_org_edit->setText(item.values.value(QStringLiteral("__to_org")));
    to_city_edit->setText(item.values.value(QStringLiteral("__to_city")));
    const QString style = item.values.value(QStringLiteral("__to_style"));
    if (style.isEmpty())
        to_style_combo->setCurrentIndex(0);
    else
        select_text(to_style_combo, style);
    extra_edit->setPlainText(item.extra);
    if (LETTER_EXTRA_POSITIONS.contains(item.extra_position))
        select_text(extra_position_combo, item.extra_position);
    attachment_edit->setText(item.attachment);
    subject_edit->clear();
    if (fresh) {
        number_edit->clear();
        fill_letter_today();
    } else {
        number_edit->setText(item.number);
    }
    update_letter_preview();
}

void LetterPage::open_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        _load_letter_history_item(*item, false);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه در فرم بازسازی شد"), Tone::Info);
    }
}

void LetterPage::duplicate_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        _load_letter_history_item(*item, true);
        Toast::show_message(app_.window_widget(), QStringLiteral("نامه مشابه ساخته شد؛ شماره و تاریخ را بررسی کنید"),
                            Tone::Info);
    }
}

void LetterPage::copy_letter_from_history() {
    if (const LetterHistoryItem* item = _selected_letter_history()) {
        QApplication::clipboard()->setText(item->text);
        Toast::show_message(app_.window_widget(), QStringLiteral("متن نامه کپی شد"));
    }
}

void LetterPage::delete_letter_from_history() {
    const LetterHistoryItem* item = _selected_letter_history();
    if (!item)
        return;
    const int index = int(item - letter_book.history.data());
    const QString label = item->subject.isEmpty() ? item->title : item->subject;
    if (!ask(app_.window_widget(),
             QStringLiteral("نامه «%1» از تاریخچه حذف شود؟ این کار برگشت\u200cپذیر نیست.").arg(label)))
        return;
    letter_book.history.remove(index);
    _save_letter_book();
    _refresh_letter_history();
    Toast::show_message(app_.window_widget(), QStringLiteral("نامه از تاریخچه حذف شد"), Tone::Info);
}

// --- Mail merge -----------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_merge_list() {
    QSet<QString> checked;
    for (int i = 0; i < merge_list->count(); ++i)
        if (merge_list->item(i)->checkState() == Qt::Checked)
            checked.insert(merge_list->item(i)->text());
    merge_list->clear();
    for (const LetterContact& c : letter_book.contacts) {
        auto* item = new QListWidgetItem(c.label, merge_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(c.label) ? Qt::Checked : Qt::Unchecked);
    }
}

void LetterPage::_set_letter_merge_checks(bool checked) {
    for (int i = 0; i < merge_list->count(); ++i)
        merge_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVector<LetterContact> LetterPage::_selected_letter_merge_contacts() const {
    QVector<LetterContact> out;
    for (int i = 0; i < merge_list->count(); ++i) {
        if (merge_list->item(i)->checkState() != Qt::Checked)
            continue;
        for (const LetterContact& c : letter_book.contacts)
            if (c.label == merge_list->item(i)->text()) {
                out.append(c);
                break;
            }
    }
    return out;
}

void LetterPage::run_letter_merge() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    const QVector<LetterContact> contacts = _selected_letter_merge_contacts();
    if (contacts.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("حداقل یک مخاطب را تیک بزنید"), Tone::Warn);
        return;
    }
    if (merge_runner->busy()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("یک کار دیگر در جریان است؛ صبر کنید یا لغوش کنید"),
                            Tone::Warn);
        return;
    }
    const QString folder = get_existing_directory(app_.window_widget(), QStringLiteral("پوشه ذخیره نامه\u200cها"),
                                                  app_._default_output_dir());
    if (folder.isEmpty())
        return;
    app_._remember_output_dir(folder);

    auto snap = std::make_shared<MergeSnapshot>();
    LetterProfile* profile = _current_letter_profile();
    QStringList labels;
    for (const LetterContact& c : contacts) {
        LetterMergeItem item;
        item.contact = c;
        if (merge_number_check->isChecked() && profile) {
            try {
                item.number = consume_letter_number(*profile, year_spin->value());
            } catch (const UserError& e) {
                warn(app_.window_widget(), e.message());
                break;
            }
        } else {
            item.number = trimmed_text(number_edit);
        }
        snap->items.insert(c.label, item);
        labels << c.label;
    }
    if (merge_number_check->isChecked() && profile) {
        _save_letter_book();
        _sync_letter_profile_summary();
    }
    if (labels.isEmpty())
        return;
    snap->tpl = *tpl;
    snap->values = _letter_field_values();
    snap->options.tone_name = tone_combo->currentText();
    if (profile)
        snap->options.profile = *profile;
    snap->options.header = _current_letter_header();
    snap->options.subject_override = subject_edit->text();
    snap->options.extra_paragraph = extra_edit->toPlainText();
    snap->options.extra_position = extra_position_combo->currentText();
    snap->options.length = length_combo->currentText();
    snap->docx = merge_format->currentIndex() == 0;
    snap->font = APP_FONT_FAMILY;
    snap->folder = folder;
    const bool to_history = merge_history_check->isChecked();

    BatchJob::Handler handler = [snap](const QString& label) -> QString {
        const LetterMergeItem item = snap->items.value(label);
        LetterRenderOptions options = snap->options;
        options.contact = item.contact;
        options.header.number = item.number;
        check_letter_input_sizes(snap->tpl, snap->values, options);
        const LetterDocument doc = render_letter(snap->tpl, snap->values, options);
        QString name = item.contact.label + QStringLiteral(" — ") + doc.subject;
        const QString strip = QStringLiteral(" —");
        while (!name.isEmpty() && strip.contains(name.front()))
            name.remove(0, 1);
        while (!name.isEmpty() && strip.contains(name.back()))
            name.chop(1);
        // Both writers take a free name: a letter never replaces a file already in the folder.
        const QString stem = QDir(snap->folder).filePath(letter_file_stem(name));
        const QString written =
            snap->docx ? save_letter_docx(doc, stem + QStringLiteral(".docx"), snap->font)
                       : save_letter_text(doc, get_unique_path(_letter_fit_output_path(stem + QStringLiteral(".txt"),
                                                                                       QStringLiteral(".txt"))));
        QMutexLocker lock(&snap->mutex);
        snap->made.append({item, doc});
        return written;
    };
    auto errors = std::make_shared<QStringList>();
    auto job = std::make_shared<BatchJob>(labels, handler, [](const QString& label) { return label; });
    const QString template_key = tpl->key, template_title = tpl->title;
    const QString profile_name = profile ? profile->name : QString();
    merge_runner->start(
        job, labels.size(),
        [this, snap, errors, to_history, folder, template_key, template_title, profile_name](int ok, int failed,
                                                                                             const QVariant&) {
            if (to_history) {
                QMutexLocker lock(&snap->mutex);
                // add_history puts each entry in front: add in reverse so the first letter ends up first.
                for (auto it = snap->made.crbegin(); it != snap->made.crend(); ++it) {
                    LetterHistoryItem h;
                    h.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
                    h.template_key = template_key;
                    h.title = template_title;
                    h.subject = it->second.subject;
                    h.recipient = it->second.address_lines.join(QStringLiteral(" — "));
                    h.number = it->first.number;
                    h.date_text = snap->options.header.date_text;
                    h.tone = snap->options.tone_name;
                    h.layout = snap->options.header.layout;
                    h.length = snap->options.length;
                    h.extra_position = snap->options.extra_position;
                    h.profile = profile_name;
                    h.values = snap->values;
                    h.attachment = snap->options.header.attachment;
                    h.extra = snap->options.extra_paragraph;
                    h.text = letter_plain_text(it->second);
                    letter_book.add_history(h);
                }
                if (!snap->made.isEmpty()) {
                    _save_letter_book();
                    _refresh_letter_history();
                }
            }
            QString text = persianize_digits(QString::number(ok)) + QStringLiteral(" نامه ساخته شد");
            if (failed > 0)
                text += QStringLiteral(" — ") + persianize_digits(QString::number(failed)) + QStringLiteral(" خطا");
            merge_status->setText(text);
            Toast::show_message(app_.window_widget(), text, failed == 0 ? Tone::Success : Tone::Warn, 5000);
            app_.set_status(text);
            if (!errors->isEmpty())
                warn(app_.window_widget(), QStringLiteral("خطاها:\n") + errors->mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            else if (ok > 0)
                app_._offer_open_folder(folder);
        },
        {},
        [errors](const QString& item, const QString& message) {
            errors->append(item + QStringLiteral(": ") + message);
        },
        QStringLiteral("در حال ساخت نامه\u200cها..."));
}

} // namespace tavindo
