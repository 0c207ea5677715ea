// The letter page: its construction and the composer (template, form, sender, recipient, details,
// rendering and the live preview).
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"
#include "letters/pages/letter_printing.h"

#include "common/digits.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/flow_layout.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/spell_check.h"
#include "persian/calendars.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace tavindo {

using namespace letter_page_util;

// Widgets are built while built_ is still false, so signals fired during construction
// (select_text, addItems) schedule no render. Once built_ is set, the lists are filled, today's
// date is set, saved choices are restored and one render runs straight away.
LetterPage::LetterPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = _page_shell(
        this, QStringLiteral("✉️ نامه\u200cنگاری اداری"),
        QStringLiteral(
            "دسته و نوع نامه را انتخاب کنید، فرم را پر کنید و نامه آماده را در قالب ورد، پی\u200cدی\u200cاف، "
            "متن یا چاپ بگیرید."));

    // The book lives as letter_book.json in the application's data folder; load() records any
    // failure in load_error instead of throwing, and that field is checked further down.
    letter_book = LetterBook(QDir(app_.data_dir()).filePath(QStringLiteral("letter_book.json")));
    letter_book.load();
    // With no stored profile, one named profile is added in memory so that the profile combo
    // always has an entry to select; nothing is written back to the book here.
    if (letter_book.profiles.isEmpty()) {
        LetterProfile mine;
        mine.name = QStringLiteral("پروفایل من");
        letter_book.profiles.append(mine);
    }
    // Each schedule_letter_preview call restarts this 160 ms single-shot timer, so a burst of
    // keystrokes produces one render once typing pauses for 160 ms instead of one render per
    // keystroke.
    _letter_preview_timer = new QTimer(this);
    _letter_preview_timer->setSingleShot(true);
    _letter_preview_timer->setInterval(160);
    // update_letter_preview starts the pages timer when the letter uses a letterhead, so the check
    // below finds it running and draws the pages within this same timeout.
    connect(_letter_preview_timer, &QTimer::timeout, this, [this] {
        update_letter_preview();
        // Typing has paused already: the page images follow at once instead of after a second pause.
        if (_letter_pages_timer->isActive()) {
            _letter_pages_timer->stop();
            _refresh_letter_pages_view();
        }
    });
    // A second debounce, for the page images only; it is started by update_letter_preview and
    // stopped whenever the page images are drawn straight away or are no longer needed.
    _letter_pages_timer = new QTimer(this);
    _letter_pages_timer->setSingleShot(true);
    _letter_pages_timer->setInterval(160);
    connect(_letter_pages_timer, &QTimer::timeout, this, &LetterPage::_refresh_letter_pages_view);

    // A failed load is shown as a warning banner; the set-aside path is wrapped in ltr_isolate so
    // that it keeps its left-to-right order inside the right-to-left message.
    if (!letter_book.load_error.isEmpty()) {
        QString text = letter_book.load_error;
        if (!letter_book.set_aside_path.isEmpty())
            text += QStringLiteral("\nفایل آسیب\u200cدیده کنار گذاشته شد: ") + ltr_isolate(letter_book.set_aside_path);
        book_banner = new Banner(text, Tone::Warn);
        layout->addWidget(book_banner);
    }
    _build_letter_draft_offer(layout);
    layout->addWidget(new Banner(LETTER_STYLE_HINT, Tone::Info));

    // Shared by most inputs below: it only restarts the debounce and never renders directly, so
    // several signals fired together cost a single render.
    auto preview = [this] { schedule_letter_preview(); };

    // Letter type.
    auto* type_card =
        new Card(QStringLiteral("نوع نامه"), QStringLiteral("دسته را انتخاب کنید یا نام نامه را جست\u200cوجو کنید."));
    template_search = line_edit(QStringLiteral("جست\u200cوجوی نامه... (مثلاً: مرخصی، پرداخت، غرفه، ضمانت\u200cنامه)"));
    template_search->setObjectName(QStringLiteral("Search"));
    template_search->setClearButtonEnabled(true);
    category_combo = new QComboBox;
    // Index 0 is the "all categories" entry; _refresh_letter_templates treats any index at or
    // below 0 as no category filter.
    category_combo->addItem(ALL_CATEGORIES);
    category_combo->addItems(LETTER_CATEGORIES);
    template_combo = new QComboBox;
    template_combo->setMinimumWidth(280);
    template_note = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    type_card->add(template_search);
    type_card->add(field_row(QStringLiteral("دسته:"), {category_combo, nullptr}));
    type_card->add(field_row(QStringLiteral("نوع نامه:"), {template_combo, nullptr}));
    type_card->add(template_note);
    // Typing a search or changing the category refills the template list, which in turn rebuilds
    // the form for whatever template ends up selected.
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
    // The profile combo shows profile names only; _current_letter_profile looks the profile up by
    // the combo's current text, not by its index.
    profile_combo = new QComboBox;
    profile_combo->setMinimumWidth(200);
    auto* add_profile = make_button(QStringLiteral("➕ پروفایل جدید"), ButtonKind::Outlined);
    auto* edit_profile = make_button(QStringLiteral("✏️ ویرایش"), ButtonKind::Outlined);
    auto* del_profile = make_button(QStringLiteral("🗑️ حذف"), ButtonKind::Danger);
    profile_summary = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    // The buttons wrap under each other in a narrow window.
    auto* profile_actions = new FlowLayout(nullptr, 8, 6);
    for (QPushButton* button : {add_profile, edit_profile, del_profile})
        profile_actions->addWidget(button);
    sender_card->add(field_row(QStringLiteral("پروفایل:"), {profile_combo, profile_actions}));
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
    auto* contact_actions = new FlowLayout(nullptr, 8, 6);
    for (QPushButton* button : {load_contact, save_contact, del_contact})
        contact_actions->addWidget(button);
    to_card->add(field_row(QStringLiteral("دفترچه مخاطبان:"), {contact_combo, contact_actions}));
    to_card->add(hairline());
    to_card->add(field_row(QStringLiteral("سمت گیرنده:"), {to_title_edit}));
    to_card->add(field_row(QStringLiteral("سازمان:"), {to_org_edit}));
    to_card->add(field_row(QStringLiteral("عنوان خطاب:"), {to_style_combo, nullptr}));
    to_card->add(field_row(QStringLiteral("نام گیرنده:"), {to_name_edit}));
    to_card->add(field_row(QStringLiteral("شهر:"), {to_city_edit}));
    // The city field is left out of this loop: editing it does not schedule a render, as the city
    // appears only in the saved contact.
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
    // The auto-number button calls assign_letter_number, which consumes the profile's next number
    // and saves the book, so each press advances the counter.
    details->add(field_row(QStringLiteral("شماره نامه:"), {number_edit, auto_number}));
    connect(number_edit, &QLineEdit::textChanged, this, preview);
    connect(auto_number, &QPushButton::clicked, this, &LetterPage::assign_letter_number);

    // The year starts at 1405 within 1300–1500, but fill_letter_today at the end of construction
    // replaces it with today's Jalali date.
    year_spin = new DigitSpinBox(1300, 1500, 1405);
    setup_spinbox(year_spin);
    month_combo = new QComboBox;
    for (int i = 0; i < JALALI_MONTH_NAMES.size(); ++i)
        month_combo->addItem(persianize_digits(QString::number(i + 1)) + QStringLiteral(". ") + JALALI_MONTH_NAMES[i]);
    // The 1–31 range is only a starting range; _sync_letter_day_range narrows the maximum to the
    // length of the selected month.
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
    // Date edits reach the preview indirectly: _sync_letter_profile_summary ends with
    // schedule_letter_preview, and its "next number" line depends on the year as well.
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
    // Each attachment box that is toggled rebuilds attachment_edit from the checked boxes and the
    // page count, overwriting anything typed by hand; that setText then schedules the preview
    // through attachment_edit's textChanged.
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
    // Page count from 0 to 999; together with the checked boxes it makes up the text that
    // letter_attachment_text returns.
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
    // The default length is selected before the combo is connected, so no hint update fires for
    // it; that is why the hints are set explicitly further down.
    select_text(length_combo, LETTER_DEFAULT_LENGTH);
    details->add(field_row(QStringLiteral("طول متن نامه:"), {length_combo, nullptr}));
    length_hint = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    details->add(length_hint);
    subject_edit = line_edit(QStringLiteral("خالی بماند تا موضوع خودکار قالب استفاده شود"));
    details->add(field_row(QStringLiteral("موضوع:"), {subject_edit}));
    connect(layout_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    // A tone change updates the tone's hint text at once and debounces only the render.
    connect(tone_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        tone_hint->setText(letter_tone_by_name(tone_combo->currentText()).hint);
        schedule_letter_preview();
    });
    connect(length_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        length_hint->setText(LETTER_LENGTH_HINTS.value(length_combo->currentText()));
        schedule_letter_preview();
    });
    connect(subject_edit, &QLineEdit::textChanged, this, preview);
    // The tone and length hints are filled here once, because their handlers run only when a
    // selection changes.
    tone_hint->setText(letter_tone_by_name(tone_combo->currentText()).hint);
    length_hint->setText(LETTER_LENGTH_HINTS.value(length_combo->currentText()));
    layout->addWidget(details);

    // The template's form.
    auto* form_card =
        new Card(QStringLiteral("اطلاعات نامه"), QStringLiteral("این فرم با نوع نامه انتخابی عوض می\u200cشود."));
    // The form grid holds captions in column 0 and field widgets in column 1, which takes the
    // extra width; _rebuild_letter_fields empties and refills it for every template.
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
    // Own text is read whole by _current_letter_options; render_letter turns each non-blank line
    // into a paragraph at the chosen position.
    extra_edit = new QPlainTextEdit;
    extra_edit->setPlaceholderText(
        QStringLiteral("متن دلخواه خود را اینجا بنویسید؛ هر خط یک پاراگراف جدا در نامه می\u200cشود."));
    extra_edit->setMinimumHeight(140);
    attach_spell_check(extra_edit, app_);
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
    auto* snippet_actions = new FlowLayout(nullptr, 8, 6);
    for (QPushButton* button : {insert_snippet, save_snippet, del_snippet, clear_own})
        snippet_actions->addWidget(button);
    own_card->add(field_row(QStringLiteral("بندهای ذخیره\u200cشده:"), {snippet_combo, snippet_actions}));
    connect(extra_position_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, preview);
    connect(extra_edit, &QPlainTextEdit::textChanged, this, preview);
    connect(insert_snippet, &QPushButton::clicked, this, &LetterPage::insert_letter_snippet);
    connect(save_snippet, &QPushButton::clicked, this, &LetterPage::save_letter_snippet);
    connect(del_snippet, &QPushButton::clicked, this, &LetterPage::delete_letter_snippet);
    // Clearing the editor fires its textChanged, so the letter is re-rendered without the own text
    // through the usual debounce.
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
        // The phrase is copied into each lambda by value, so every pair of buttons keeps its own
        // text independently of the loop variable.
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
    // Hidden until update_letter_preview finds something missing in the letter.
    checklist_banner = new Banner(QString(), Tone::Warn);
    checklist_banner->hide();
    paper = new QTextBrowser;
    paper->setObjectName(QStringLiteral("LetterPaper"));
    paper->setLayoutDirection(Qt::RightToLeft);
    // With links neither opened internally nor externally, a link inside a filled-in value cannot
    // navigate the preview away from the letter.
    paper->setOpenExternalLinks(false);
    paper->setOpenLinks(false);
    paper->setMinimumHeight(420);
    pages_view = new LetterPagesView;
    // The stack shows either the HTML paper (plain letter) or the page images (image letterhead);
    // update_letter_preview picks the widget for each render.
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
    attach_spell_check(manual_edit, app_);
    auto* reset_manual = make_button(QStringLiteral("↩️ بازگشت به متن قالب"), ButtonKind::Outlined,
                                     QStringLiteral("ویرایش\u200cهای دستی را دور می\u200cریزد"));
    manual_layout->addWidget(manual_edit);
    manual_layout->addLayout(row({reset_manual, nullptr}));
    manual_box->hide();
    // Turning manual editing on with an empty editor loads the template's current body into it
    // (reset_letter_manual_text renders too); otherwise the letter is rendered at once, so turning
    // it off brings the template body back immediately.
    connect(manual_check, &QCheckBox::toggled, this, [this](bool on) {
        manual_box->setVisible(on);
        if (on && manual_edit->toPlainText().trimmed().isEmpty())
            reset_letter_manual_text();
        else
            update_letter_preview();
    });
    // Manual edits go through the debounce like form edits; _build_letter_document uses the manual
    // text only while the box is checked and the editor holds something other than whitespace.
    connect(manual_edit, &QPlainTextEdit::textChanged, this, preview);
    connect(reset_manual, &QPushButton::clicked, this, &LetterPage::reset_letter_manual_text);

    // The export, print and copy buttons call the matching LetterPage methods.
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

    layout->addWidget(_build_letter_merge_card());
    layout->addWidget(_build_letter_history_card());
    layout->addStretch(1);
    _arrange_letter_columns(layout, out_card);

    // From here schedule_letter_preview and update_letter_preview work; the refresh calls below
    // may start the debounce, and update_letter_preview then renders without waiting for it.
    built_ = true;
    _refresh_letter_profiles();
    _refresh_letter_contacts();
    _refresh_letter_snippets();
    _refresh_letter_templates();
    fill_letter_today();
    _refresh_letter_history();
    // Saved choices are restored only once every list and the template form exist, and the render
    // right after shows them.
    restore_letter_choices();
    update_letter_preview();
    // Choices are written back when the application announces it is closing.
    connect(&app_.events(), &AppEvents::closing, this, &LetterPage::save_letter_choices);
    _install_letter_shortcuts();
    _arm_letter_draft();
}

// Ctrl+Return and Ctrl+Enter both rebuild, covering the main Return key and the keypad Enter key.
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
        // WindowShortcut makes each key work anywhere in the window while the page is visible, not
        // only while one of its fields has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        letter_shortcuts.append(shortcut);
    }
}

// Renders immediately instead of waiting for the debounce, and draws any pending page images at
// once as well, then confirms with a toast.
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
    // The selected template is remembered by its key (item data), not by its index or title, so
    // that it survives the list being refilled with other entries.
    const QString category = category_combo->currentIndex() <= 0 ? QString() : category_combo->currentText();
    const QString query = template_search->text();
    const QString remembered = template_combo->currentData().toString();
    {
        // While blocked, clearing and adding items does not call _on_letter_template_changed once
        // per item; it is called exactly once after the block ends.
        const QSignalBlocker block(template_combo);
        template_combo->clear();
        const auto found = letter_templates_of(category, query);
        for (const LetterTemplate* tpl : found)
            template_combo->addItem(tpl->title + QStringLiteral("  (") + tpl->kind + QStringLiteral(")"), tpl->key);
        // The "no match" entry carries an empty key, so _current_letter_template returns null and
        // the form and preview are emptied.
        if (found.isEmpty())
            template_combo->addItem(NO_MATCH, QString());
        // If the remembered key is still listed it stays selected; otherwise the first entry is.
        // For example, a search that excludes the current template moves the selection to the top
        // result.
        const int keep = remembered.isEmpty() ? -1 : template_combo->findData(remembered);
        template_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    _on_letter_template_changed();
}

// An empty key (the "no match" entry or an empty combo) gives null without a catalogue lookup.
const LetterTemplate* LetterPage::_current_letter_template() const {
    const QString key = template_combo->currentData().toString();
    return key.isEmpty() ? nullptr : letter_template_by_key(key);
}

// Every template change rebuilds the form, discarding what was typed into the old fields, then
// schedules a render.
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

// The kind picks the widget: "long" gets a multi-line editor with spell checking, "choice" an
// editable combo, and anything else a one-line edit; every widget schedules the preview when its
// text changes.
QWidget* LetterPage::_make_letter_field_widget(const LetterField& field) {
    auto preview = [this] { schedule_letter_preview(); };
    if (field.kind == QStringLiteral("long")) {
        auto* edit = new QPlainTextEdit;
        edit->setPlaceholderText(field.placeholder);
        edit->setMaximumHeight(84);
        attach_spell_check(edit, app_);
        connect(edit, &QPlainTextEdit::textChanged, this, preview);
        return edit;
    }
    if (field.kind == QStringLiteral("choice")) {
        auto* combo = new QComboBox;
        // Editable, so the user may type a value outside the given choices; _letter_field_values
        // reads currentText, which includes typed text.
        combo->setEditable(true);
        combo->addItems(field.choices);
        // The first choice is preselected, so a choice field is never empty at the start unless
        // the template lists no choices (index -1).
        combo->setCurrentIndex(field.choices.isEmpty() ? -1 : 0);
        connect(combo, &QComboBox::currentTextChanged, this, preview);
        return combo;
    }
    // Only "date" fields without a placeholder of their own get the sample date as their hint.
    QString placeholder = field.placeholder;
    if (field.kind == QStringLiteral("date") && placeholder.isEmpty())
        placeholder = QStringLiteral("مثلاً: ۱۴۰۵/۰۶/۱۲");
    auto* edit = line_edit(placeholder);
    connect(edit, &QLineEdit::textChanged, this, preview);
    return edit;
}

// Empties the grid item by item, then adds one caption and one widget per distinct field key of
// the current template; with no template the form stays empty.
void LetterPage::_rebuild_letter_fields() {
    auto* grid = static_cast<QGridLayout*>(fields_host->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The widget is hidden at once and deleted later, when control returns to the event
            // loop; the layout item itself is deleted immediately.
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
    // The row counter advances only for placed fields, so skipped duplicates leave no empty rows.
    int r = 0;
    for (const QString& spec : tpl->fields) {
        const LetterField field = letter_field_of(spec);
        // A key repeated in the template's field specs gets only its first widget and caption;
        // later specs of that key are skipped.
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
        // The order list keeps the template's order of keys alongside the widget map.
        _letter_field_order.append(field.key);
        ++r;
    }
}

// Every field widget yields an entry, empty ones included, so render_letter sees each key and
// marks an empty one as missing.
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
        // Values are trimmed, so a field holding only spaces counts as empty.
        values.insert(it.key(), text.trimmed());
    }
    return values;
}

// Keys missing from `values` clear their widgets, as value() returns an empty string; keys without
// a widget are ignored.
void LetterPage::_set_letter_field_values(const LetterValues& values) {
    for (auto it = _letter_field_widgets.cbegin(); it != _letter_field_widgets.cend(); ++it) {
        const QString text = values.value(it.key());
        // Signals are blocked per widget so filling the form schedules no render; the caller has
        // to render afterwards.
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
    // The selection is kept by name across the refill; if that name is gone, the first profile is
    // selected.
    const QString previous = profile_combo->currentText();
    {
        const QSignalBlocker block(profile_combo);
        profile_combo->clear();
        for (const LetterProfile& p : letter_book.profiles)
            profile_combo->addItem(p.name);
        const int keep = profile_combo->findText(previous);
        profile_combo->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    // Called after the block ends so that the summary and the preview follow the (possibly new)
    // selection once.
    _sync_letter_profile_summary();
}

// Returns a pointer into letter_book.profiles, or null when no profile has the combo's current
// name (for example when the combo is empty).
LetterProfile* LetterPage::_current_letter_profile() {
    return letter_book.profile_named(profile_combo->currentText());
}

// Describes the selected profile in lines: identity, next letter number for the chosen year, and
// the logo, letterhead and margin state; every path ends by scheduling a render, since the profile
// feeds the header and signature.
void LetterPage::_sync_letter_profile_summary() {
    const LetterProfile* p = _current_letter_profile();
    if (!p) {
        profile_summary->setText(QStringLiteral("پروفایلی تعریف نشده است."));
        schedule_letter_preview();
        return;
    }
    QStringList parts;
    // Only non-blank parts are joined; for example an organisation and a title with an empty
    // person name give "org — title".
    for (const QString& s : {p->org_name, p->person_name, p->person_title})
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    QStringList lines;
    lines << (parts.isEmpty() ? QStringLiteral("این پروفایل خالی است؛ آن را ویرایش کنید.")
                              : parts.join(QStringLiteral(" — ")));
    lines << QStringLiteral("شماره بعدی: ") + letter_number_preview(p, year_spin->value());
    auto state = [](bool found) { return found ? QStringLiteral("یافت شد") : QStringLiteral("پیدا نشد"); };
    // The logo is reported found when its path is an existing file; whether it also decodes is
    // checked only by letter_checklist.
    if (!p->logo_path.isEmpty())
        lines
            << QStringLiteral("لوگو: %1 (%2)").arg(ltr_isolate(p->logo_path), state(QFileInfo(p->logo_path).isFile()));
    if (!p->letterhead_path.isEmpty()) {
        lines
            << QStringLiteral("سربرگ تصویری: %1 (%2)").arg(ltr_isolate(p->letterhead_path), state(p->has_letterhead()));
        // Margins are shown in millimetres with one decimal, as the text area inside the
        // letterhead image.
        lines << QStringLiteral("محدوده امن متن — بالا %1، پایین %2، چپ %3، راست %4 میلی\u200cمتر")
                     .arg(one_decimal(p->margin_top), one_decimal(p->margin_bottom), one_decimal(p->margin_left),
                          one_decimal(p->margin_right));
    }
    profile_summary->setText(lines.join(QLatin1Char('\n')));
    schedule_letter_preview();
}

// --- Recipient, date, number, attachments ---------------------------------------------------------------------

LetterContact LetterPage::_current_letter_contact() const {
    // The recipient is always built from the form fields, never from the contact combo; "load"
    // copies a contact into these fields.
    LetterContact c;
    c.org = trimmed_text(to_org_edit);
    c.name = trimmed_text(to_name_edit);
    // The label is the organisation, or the person's name when no organisation is given; for
    // example org "" and name "X" give label "X".
    c.label = c.org.isEmpty() ? c.name : c.org;
    c.title = trimmed_text(to_title_edit);
    c.style = to_style_combo->currentText();
    c.city = trimmed_text(to_city_edit);
    return c;
}

void LetterPage::_sync_letter_day_range() {
    // The combo index is 0-based and months are 1-based, hence the +1. A non-positive day count
    // falls back to 31.
    const int days = letter_month_days(year_spin->value(), month_combo->currentIndex() + 1);
    const QSignalBlocker block(day_spin);
    // Lowering the maximum clamps a larger day to it (day 31 in a 30-day month becomes 30); the
    // blocker stops that clamp from re-entering the date handlers.
    day_spin->setMaximum(days > 0 ? days : 31);
}

// All three date widgets are blocked so setting them does not run the date handlers three times;
// one summary sync at the end schedules the render.
void LetterPage::fill_letter_today() {
    const Ymd today = today_jalali();
    {
        const QSignalBlocker b1(year_spin), b2(month_combo), b3(day_spin);
        year_spin->setValue(today.year);
        month_combo->setCurrentIndex(today.month - 1);
        // The day range is synced before the day is set; otherwise a maximum left over from the
        // previous month could clamp today's day, for example 31 against a 29-day month.
        _sync_letter_day_range();
        day_spin->setValue(today.day);
    }
    _sync_letter_profile_summary();
}

// Month index plus one gives the month number; the check box chooses between the spelled month
// name and digits.
QString LetterPage::_letter_date_text() const {
    return jalali_date_text(year_spin->value(), month_combo->currentIndex() + 1, day_spin->value(),
                            spelled_date_check->isChecked());
}

// Takes the next number of the selected profile for the chosen year into the number field.
void LetterPage::assign_letter_number() {
    LetterProfile* p = _current_letter_profile();
    if (!p) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک پروفایل فرستنده بسازید"), Tone::Warn);
        return;
    }
    try {
        // If consume_letter_number throws, the user sees a warning and neither the field nor the
        // book file is touched.
        number_edit->setText(consume_letter_number(*p, year_spin->value()));
    } catch (const UserError& e) {
        warn(app_.window_widget(), e.message());
        return;
    }
    // Saved immediately so that the advanced counter survives a restart; the summary then shows
    // the number after this one.
    _save_letter_book();
    _sync_letter_profile_summary();
}

void LetterPage::_sync_letter_attachment() {
    QStringList checked;
    for (QCheckBox* box : attachment_checks)
        if (box->isChecked())
            checked << box->text();
    // Checked names are taken in the boxes' order; any text typed into attachment_edit is
    // replaced.
    attachment_edit->setText(letter_attachment_text(checked, attachment_pages_spin->value()));
}

// All fields are taken as shown; number and attachment are trimmed, the date is formatted from the
// three date widgets.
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
    // Copies every page input into the render options. The profile is copied only when one is
    // selected, while the contact is always set, so an empty recipient form still passes a contact
    // with empty fields.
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

// Returns null when no template is selected; otherwise renders from the form, and with
// `with_manual` and a checked, non-blank manual text replaces the body with that text.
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
        // Each non-blank trimmed line of the manual text becomes one paragraph; subject, header,
        // signature and the rest stay as rendered from the form.
        doc->paragraphs = lines;
        // The body no longer comes from the form, so form fields left empty are no longer reported
        // as missing.
        doc->missing_fields.clear();
    }
    return doc;
}

// Loads the template's body, not the manual one, into the editor with one paragraph per line; a
// paragraph holding "\n" turns into several paragraphs when read back.
void LetterPage::reset_letter_manual_text() {
    const auto doc = _build_letter_document(false);
    {
        // Blocked so loading the text schedules no render; update_letter_preview below renders
        // once, immediately.
        const QSignalBlocker block(manual_edit);
        manual_edit->setPlainText(doc ? doc->paragraphs.join(QLatin1Char('\n')) : QString());
    }
    update_letter_preview();
}

// start() on a running timer restarts its interval, which keeps a render from running during
// typing; the draft is scheduled even before construction has finished.
void LetterPage::schedule_letter_preview() {
    if (built_)
        _letter_preview_timer->start();
    schedule_letter_draft();
}

// Renders at once: the pending debounce is stopped so the same input is not rendered a second
// time, and the result is kept in _letter_document.
void LetterPage::update_letter_preview() {
    if (!built_)
        return;
    _letter_preview_timer->stop();
    schedule_letter_draft();
    _letter_document = _build_letter_document();
    // With no template everything is cleared: empty paper, no pages timer, no note and no
    // checklist.
    if (!_letter_document) {
        paper->clear();
        preview_stack->setCurrentWidget(paper);
        _letter_pages_timer->stop();
        preview_note->clear();
        checklist_banner->hide();
        return;
    }
    // An existing letterhead file switches to the page images, drawn after the pages debounce;
    // otherwise the HTML paper is shown and any pending page drawing is cancelled.
    if (_letter_document->uses_letterhead()) {
        // The pages are drawn once typing pauses; the browser, hidden meanwhile, is left as it was.
        preview_stack->setCurrentWidget(pages_view);
        preview_note->setText(LETTERHEAD_NOTE);
        _letter_pages_timer->start();
    } else {
        // Rendered with the application's font and the paper background, since nothing is painted
        // underneath here.
        paper->setHtml(letter_html(*_letter_document, APP_FONT_FAMILY));
        preview_stack->setCurrentWidget(paper);
        _letter_pages_timer->stop();
        preview_note->clear();
    }
    // Problems are listed in the order letter_checklist gives them, on one line with a bullet
    // between each; an empty list hides the banner.
    const QStringList checklist = letter_checklist(*_letter_document);
    if (checklist.isEmpty()) {
        checklist_banner->hide();
    } else {
        checklist_banner->set_text(QStringLiteral("برای کامل شدن نامه: ") + checklist.join(QStringLiteral("   •   ")));
        checklist_banner->show();
    }
}

} // namespace tavindo
