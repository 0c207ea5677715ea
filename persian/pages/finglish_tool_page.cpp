/*
 * Builds the Finglish-to-Persian page: an input edit whose every change is converted again by
 * finglish_to_persian with the user dictionary's mapping, an output pane with copy and
 * send-to-text-page actions, and a collapsible editor for the user dictionary. The
 * UserFinglishDict member is opened on the data-folder file before the constructor body runs, so
 * its damaged state and its entries are ready when the note and the table are first filled. Each
 * add or delete goes through the dictionary first, then reloads the table, converts the input
 * again and reports the save outcome, in that order. As a result the output is recomputed after
 * every dictionary change.
 */
#include "persian/pages/finglish_tool_page.h"

#include "common/unicode.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "persian/finglish.h"
#include "persian/pages/copy_text.h"
#include "text/pages/text_file_loading.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tavindo {

// Joins the fixed file name onto the app's data folder; the constructor opens the dictionary
// member on this path.
QString finglish_dict_path(AppServices& app) {
    return QDir(app.data_dir()).filePath(QStringLiteral("user_finglish_dict.json"));
}

namespace {

// Plain text of the dictionary note. The constructor appends a warning to it when the file was
// unreadable, and _report_finglish_save puts this plain text back once the dictionary no longer
// reports damage.
const QString DICT_NOTE =
    QStringLiteral("می\u200cتوانید معادل\u200cهای دلخواه برای واژه\u200cهای فینگلیش تعریف کنید. این واژه\u200cها "
                   "ذخیره شده و هنگام تبدیل متن، بالاترین اولویت را خواهند داشت.");

// Makes a table cell with the given horizontal alignment. AlignAbsolute keeps "left" meaning the
// physical left edge in a right-to-left layout, so Finglish words sit on the left and Persian ones
// on the right. The table that receives the item takes ownership of it.
QTableWidgetItem* dict_item(const QString& text, Qt::Alignment horizontal) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(horizontal | Qt::AlignAbsolute | Qt::AlignVCenter);
    return item;
}

} // namespace

FinglishToolPage::FinglishToolPage(AppServices& app, QWidget* parent)
    : QWidget(parent), app_(app), fg_dict_(finglish_dict_path(app)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(new Banner(
        QStringLiteral("فینگلیش نوشتار استانداردی ندارد، پس خروجی یک پیش\u200cنویس است و باید بازبینی شود. "
                       "کلمه\u200cهای پرکاربرد از یک جدول آماده برگردانده می\u200cشوند و بقیه حرف\u200cبه\u200cحرف؛ "
                       "برای اصلاح نهایی، نتیجه را به صفحه «پردازش متن» بفرستید."),
        Tone::Warn));

    // Input and output cards are both added with stretch 1, so they share any extra height equally
    // while the dictionary card keeps its natural size.
    auto* input_card = new Card(QStringLiteral("متن فینگلیش"));
    fg_input = new TextDropEdit;
    fg_input->setObjectName(QStringLiteral("fg_input"));
    fg_input->setAcceptRichText(false);
    fg_input->setMinimumHeight(170);
    fg_input->setPlaceholderText(QStringLiteral("salam chetori? khoobi?"));
    fg_paste_btn = make_button(QStringLiteral("📋 ورود از کلیپ\u200cبورد"), ButtonKind::Outlined);
    input_card->add_action(fg_paste_btn);
    input_card->body()->addWidget(fg_input, 1);
    layout->addWidget(input_card, 1);

    auto* output_card = new Card(QStringLiteral("نتیجه فارسی"));
    fg_output = new QTextEdit;
    fg_output->setObjectName(QStringLiteral("fg_output"));
    fg_output->setReadOnly(true);
    fg_output->setAcceptRichText(false);
    fg_output->setLayoutDirection(Qt::RightToLeft);
    fg_output->setFont(app_font(12));
    fg_output->setMinimumHeight(170);
    fg_copy_btn = make_button(QStringLiteral("📋 کپی نتیجه"), ButtonKind::Success);
    fg_send_btn = make_button(QStringLiteral("✨ ارسال به پردازش متن"), ButtonKind::Filled);
    output_card->body()->addWidget(fg_output, 1);
    output_card->add(row({fg_copy_btn, fg_send_btn, nullptr}));
    layout->addWidget(output_card, 1);

    fg_dict_card = new CollapsibleCard(QStringLiteral("📖 واژه\u200cنامه سفارشی کاربر (یادگیری کلمات دلخواه)"));
    fg_dict_note = make_label(DICT_NOTE, QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    fg_word_edit = new QLineEdit;
    fg_word_edit->setObjectName(QStringLiteral("fg_word_edit"));
    fg_word_edit->setPlaceholderText(QStringLiteral("واژه فینگلیش (مثلاً: daneshjoo)"));
    fg_persian_edit = new QLineEdit;
    fg_persian_edit->setObjectName(QStringLiteral("fg_persian_edit"));
    fg_persian_edit->setLayoutDirection(Qt::RightToLeft);
    fg_persian_edit->setPlaceholderText(QStringLiteral("معادل فارسی (مثلاً: دانشجو)"));
    fg_add_btn = make_button(QStringLiteral("➕ افزودن / ذخیره واژه"), ButtonKind::Filled);
    fg_delete_btn =
        make_button(QStringLiteral("🗑️ حذف واژه انتخاب\u200cشده"), ButtonKind::Outlined);
    // Starts with no rows and two columns. Cells are read-only and selection is limited to one
    // whole row, so the current row in _delete_finglish_word names exactly one entry.
    fg_dict_table = new QTableWidget(0, 2);
    fg_dict_table->setObjectName(QStringLiteral("fg_dict_table"));
    fg_dict_table->setHorizontalHeaderLabels({QStringLiteral("واژه فینگلیش"), QStringLiteral("معادل فارسی")});
    fg_dict_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fg_dict_table->verticalHeader()->hide();
    fg_dict_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg_dict_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    fg_dict_table->setSelectionMode(QAbstractItemView::SingleSelection);
    fg_dict_table->setMinimumHeight(140);
    fg_dict_table->setMaximumHeight(200);
    fg_dict_card->add(
        {fg_dict_note,
         field_row(
             QStringLiteral("واژه فینگلیش:"),
             {fg_word_edit, make_label(QStringLiteral("معادل فارسی:"), QStringLiteral("FieldLabel")), fg_persian_edit}),
         row({fg_add_btn, fg_delete_btn, nullptr}), fg_dict_table});
    layout->addWidget(fg_dict_card);

    // An unreadable file is shown as an empty dictionary; the note tells the user, and
    // _report_finglish_save clears this extra text after a save.
    if (fg_dict_.damaged())
        fg_dict_note->setText(DICT_NOTE +
                              QStringLiteral("\nفایل واژه\u200cنامه شما خوانا نبود و فعلاً خالی نشان داده "
                                             "می\u200cشود؛ با اولین ذخیره، نسخه قبلی کنار گذاشته می\u200cشود."));
    // Fills the table before the signals are connected, so building the page converts nothing and
    // shows no message.
    _refresh_finglish_dict_table();

    // Conversion runs on every text change of the input, including those caused by a paste through
    // the button or a dropped file.
    connect(fg_input, &QTextEdit::textChanged, this, &FinglishToolPage::run_finglish);
    connect(fg_input, &TextDropEdit::fileDropped, this,
            [this](const QString& path) { _load_text_file_into(fg_input, path); });
    connect(fg_paste_btn, &QPushButton::clicked, this, &FinglishToolPage::_paste_finglish_from_clipboard);
    connect(fg_copy_btn, &QPushButton::clicked, this, &FinglishToolPage::_copy_finglish_output);
    connect(fg_send_btn, &QPushButton::clicked, this, &FinglishToolPage::_send_finglish_to_text_page);
    connect(fg_add_btn, &QPushButton::clicked, this, &FinglishToolPage::_add_finglish_word);
    // Pressing Enter in the Persian field saves the pair, the same as the add button.
    connect(fg_persian_edit, &QLineEdit::returnPressed, this, &FinglishToolPage::_add_finglish_word);
    connect(fg_delete_btn, &QPushButton::clicked, this, &FinglishToolPage::_delete_finglish_word);
}

// Replaces the whole output on each call; it reads the dictionary's current mapping every time, so
// user words apply as soon as they change.
void FinglishToolPage::run_finglish() {
    fg_output->setPlainText(finglish_to_persian(fg_input->toPlainText(), fg_dict_.mapping()));
}

// Reloads the entries and sorts them by their Unicode code point sequences, compared element by
// element, rather than by locale. For example "ab" comes before "b" because 97 < 98. stable_sort
// keeps entries with equal keys in their loaded order.
void FinglishToolPage::_refresh_finglish_dict_table() {
    FinglishEntries entries = fg_dict_.load_user_finglish_dict();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.toUcs4() < b.first.toUcs4(); });
    // Dropping to zero rows deletes every old item first, so each row is then filled fresh from
    // the sorted entries.
    fg_dict_table->setRowCount(0);
    fg_dict_table->setRowCount(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        fg_dict_table->setItem(i, 0, dict_item(entries[i].first, Qt::AlignLeft));
        fg_dict_table->setItem(i, 1, dict_item(entries[i].second, Qt::AlignRight));
    }
}

// When the dictionary returns a set-aside path, an unreadable old file was moved, and the user is
// told its name. ltr_isolate keeps the path readable inside the Persian sentence. The function
// returns saved.written; when that is false it warns that the change lasts only until the program
// closes.
bool FinglishToolPage::_report_finglish_save(const FinglishDictSave& saved, const QString& word) {
    if (!saved.set_aside_path.isEmpty())
        info(app_.window_widget(),
             QStringLiteral("فایل قبلی واژه\u200cنامه خوانا نبود؛ دست\u200cنخورده با نام «%1» کنار گذاشته شد و "
                            "واژه\u200cنامه تازه جای آن ذخیره شد.")
                 .arg(ltr_isolate(saved.set_aside_path)),
             QStringLiteral("واژه\u200cنامه سفارشی"));
    // Drops the damaged-file warning from the note once the dictionary reports no damage.
    if (!fg_dict_.damaged())
        fg_dict_note->setText(DICT_NOTE);
    if (saved.written)
        return true;
    warn(app_.window_widget(),
         QStringLiteral("واژه\u200cنامه روی دیسک ذخیره نشد؛ تغییر «%1» فقط تا بسته شدن برنامه می\u200cماند.\n%2")
             .arg(word, saved.error),
         QStringLiteral("ذخیره ناموفق"));
    return false;
}

void FinglishToolPage::_add_finglish_word() {
    // The Finglish key is trimmed and lowercased, so "Salam " and "salam" save as the same word.
    // The Persian side is only trimmed.
    const QString word = fg_word_edit->text().trimmed().toLower();
    const QString persian = fg_persian_edit->text().trimmed();
    // Either field blank after trimming: nothing is saved and the fields keep their text so the
    // user can complete them.
    if (word.isEmpty() || persian.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("لطفاً هر دو فیلد فینگلیش و فارسی را پر کنید"),
                            Tone::Warn);
        return;
    }
    // The fields are cleared, and the table and output refreshed, even when the disk write failed.
    // The warning from _report_finglish_save says the change still holds for this session.
    const FinglishDictSave saved = fg_dict_.add_user_finglish_word(word, persian);
    fg_word_edit->clear();
    fg_persian_edit->clear();
    _refresh_finglish_dict_table();
    run_finglish();
    if (_report_finglish_save(saved, word))
        Toast::show_message(app_.window_widget(), QStringLiteral("واژه «%1» ذخیره شد").arg(word));
}

void FinglishToolPage::_delete_finglish_word() {
    // currentRow is -1 when no row is current. The word is read from column 0 of that row, and a
    // missing cell also ends in the warning toast.
    const int current = fg_dict_table->currentRow();
    QTableWidgetItem* item = current < 0 ? nullptr : fg_dict_table->item(current, 0);
    if (!item) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک واژه را از جدول انتخاب کنید"), Tone::Warn);
        return;
    }
    const QString word = item->text();
    FinglishDictSave saved;
    // When delete_user_finglish_word returns false, the method returns with no refresh and no
    // message.
    if (!fg_dict_.delete_user_finglish_word(word, &saved))
        return;
    _refresh_finglish_dict_table();
    run_finglish();
    if (_report_finglish_save(saved, word))
        Toast::show_message(app_.window_widget(), QStringLiteral("واژه «%1» حذف شد").arg(word), Tone::Info);
}

void FinglishToolPage::_send_finglish_to_text_page() {
    const QString text = fg_output->toPlainText();
    // Only a blank check uses the trimmed text; the untrimmed output is what gets sent.
    if (text.trimmed().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا متن فینگلیش را وارد کنید"), Tone::Warn);
        return;
    }
    app_.send_to_text_page(text, QStringLiteral("متن به صفحه پردازش متن منتقل شد"));
}

void FinglishToolPage::_paste_finglish_from_clipboard() {
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard leaves the input untouched. Otherwise the clipboard text replaces the
    // input, and textChanged converts it.
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("کلیپ\u200cبورد متنی ندارد"), Tone::Info);
        return;
    }
    fg_input->setPlainText(text);
}

void FinglishToolPage::_copy_finglish_output() {
    _copy_text(app_, fg_output->toPlainText(), QStringLiteral("متن کپی شد"));
}

QWidget* create_finglish_tool(AppServices& app) {
    return new FinglishToolPage(app);
}

} // namespace tavindo
