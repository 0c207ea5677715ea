/*
 * Exercises the preset row on the line tool page: saving named presets of the page's controls to
 * presets.json, listing them in a combo, loading them back and deleting them. Dialog answers are
 * queued through dialog_seams, and feedback is read back through the test helpers. The
 * PresetRowTest fixture can seed the file in before_page. Three subclasses seed it with a
 * truncated document, a document whose groups are a list, and stored values of the wrong kinds.
 * The last two tests call _widget_state and _apply_widget_state directly on a bare widget tree to
 * pin capture and application for each control kind.
 */
#include "kit/widgets/preset_row.h"
#include "kit/widgets/controls.h"
#include "tests/text/pages/tool_page_fixture.h"
#include "text/pages/line_tool_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Returns an empty array when the file cannot be opened, so reading an absent presets.json gives
// no bytes rather than stopping the test here.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns only from this helper, not from the calling test;
// Truncate makes a shorter seed replace any longer earlier content.
void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Collects the item texts in index order, so comparing against a QStringList also checks the order
// the row sorted them in.
QStringList combo_items(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The line tool page with its preset row; `file` (when set) is written to presets.json before the page is built.
class PresetRowTest : public test::ToolPageTest<LineToolPage> {
protected:
    // A null file means no seed, so presets.json stays absent; subclasses set file first and then
    // call this base version.
    void before_page() override {
        if (!file.isNull())
            write_all(presets_file(), file);
    }
    // The file the row reads and writes; tests check its bytes, its existence and its kind
    // directly.
    QString presets_file() const { return window->path(QStringLiteral("presets.json")); }
    PresetRow* row() const { return page->line_preset_row; }
    // Queues the name for the text prompt and, only when replace is given, a yes or no for the
    // overwrite question, then clicks save; with no answer queued, an ask counts as closed, which
    // the delete test treats as no.
    void save_as(const QString& name, std::optional<bool> replace = std::nullopt) {
        dialog_seams::set_next_text_input(name);
        if (replace)
            dialog_seams::set_next_answer(*replace);
        row()->save_btn->click();
    }
    // Seed bytes for presets.json; left null in the base fixture so no file is written.
    QByteArray file;
};

// With no file, the combo is empty and disabled. Calling the slots directly still toasts a
// warning, asks nothing and creates no file.
TEST_F(PresetRowTest, WithoutAFileTheComboIsEmptyAndLoadAndDeleteWarn) {
    EXPECT_EQ(row()->combo->count(), 0);
    EXPECT_EQ(row()->combo->minimumWidth(), 190);
    EXPECT_EQ(row()->combo->placeholderText(), QStringLiteral("پریستی ذخیره نشده"));
    EXPECT_FALSE(row()->combo->isEnabled());
    EXPECT_EQ(row()->delete_btn->toolTip(), QStringLiteral("حذف این پریست"));
    EXPECT_FALSE(row()->load_btn->isEnabled());
    EXPECT_FALSE(row()->delete_btn->isEnabled());
    row()->_load_preset(); // reached without the buttons, they still refuse
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("پریستی برای بارگذاری انتخاب نشده است"), QStringLiteral("warn")));
    row()->_delete_preset();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("پریستی انتخاب نشده است"), QStringLiteral("warn")));
    // Nothing was selected, so there is nothing to confirm, and the refused delete must not write
    // the file either.
    EXPECT_TRUE(test::shown_of(QStringLiteral("ask")).isEmpty());
    EXPECT_FALSE(QFile::exists(presets_file()));
}

TEST_F(PresetRowTest, SavesTheLineControlsAndLoadsThemBack) {
    page->line_sort_combo->setCurrentIndex(3);
    page->line_unique->setChecked(true);
    page->line_trim->setChecked(false);
    page->line_number_lines->setChecked(true);
    page->line_number_start->setValue(7);
    page->line_separator_combo->setCurrentText(QStringLiteral(" :: "));
    const LineToolOptions saved = page->current_line_options();

    // The name has spaces on both sides; the toast and the combo show it trimmed, so trimming
    // happens before the name is stored.
    save_as(QStringLiteral("  فهرست هفتگی  "));
    const auto texts = test::shown_of(QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first().title, QStringLiteral("ذخیره پریست"));
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("پریست «فهرست هفتگی» ذخیره شد"), QStringLiteral("success")));
    EXPECT_EQ(row()->combo->currentText(), QStringLiteral("فهرست هفتگی"));

    // The prefix pins the layout: one space of indent per level, version before groups, and the
    // page's presets under line_tool keyed by name.
    const QByteArray bytes = read_all(presets_file());
    EXPECT_TRUE(bytes.startsWith("{\n \"version\": 1,\n \"groups\": {\n  \"line_tool\": {\n   \"فهرست هفتگی\": {\n"))
        << bytes.constData();
    // Controls are stored under their object names: the spin box holds the number 7 and the
    // editable separator combo holds its text.
    EXPECT_TRUE(bytes.contains("\"line_number_start\": 7")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"line_separator_combo\": \" :: \"")) << bytes.constData();

    // Back to the defaults, then the preset.
    page->line_sort_combo->setCurrentIndex(0);
    page->line_unique->setChecked(false);
    page->line_trim->setChecked(true);
    page->line_number_lines->setChecked(false);
    page->line_number_start->setValue(1);
    page->line_separator_combo->setCurrentIndex(0);
    // Loading the selected preset must restore every captured option, compared as one whole
    // LineToolOptions value.
    row()->load_btn->click();
    EXPECT_EQ(page->current_line_options(), saved);
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("پریست «فهرست هفتگی» اعمال شد"), QStringLiteral("success")));
}

TEST_F(PresetRowTest, CancelledOrBlankNamesSaveNothing) {
    // A null name stands for a cancelled prompt, and three spaces trim to empty; neither may
    // create the file or add a combo item.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        save_as(name);
        EXPECT_FALSE(QFile::exists(presets_file()));
        EXPECT_EQ(row()->combo->count(), 0);
    }
}

TEST_F(PresetRowTest, AnExistingNameIsReplacedOnlyAfterYes) {
    // The window-wide book lets the stored value be checked in memory as well as on disk.
    PresetBook& book = PresetStore::of(*window).book();
    page->line_number_start->setValue(5);
    save_as(QStringLiteral("الف"));
    page->line_number_start->setValue(9);

    test::reset_feedback();
    // Answering no to the overwrite question keeps the first value, 5, both in the book and in the
    // file, though the page now holds 9.
    save_as(QStringLiteral("الف"), false);
    const auto asks = test::shown_of(QStringLiteral("ask"));
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.first().text, QStringLiteral("پریست «الف» از قبل وجود دارد؛ جایگزین شود؟"));
    EXPECT_EQ(book.get(QStringLiteral("line_tool"), QStringLiteral("الف"))->at("line_number_start"), 5);
    EXPECT_TRUE(read_all(presets_file()).contains("\"line_number_start\": 5"));

    // Answering yes replaces the entry in place, so the combo still lists the name only once.
    save_as(QStringLiteral("الف"), true);
    EXPECT_EQ(book.get(QStringLiteral("line_tool"), QStringLiteral("الف"))->at("line_number_start"), 9);
    EXPECT_TRUE(read_all(presets_file()).contains("\"line_number_start\": 9"));
    EXPECT_EQ(combo_items(row()->combo), QStringList{QStringLiteral("الف")});
}

// Saved out of order, the five names must come back sorted, and the current item is the one saved
// last rather than the first in the list.
TEST_F(PresetRowTest, NamesAreInPersianAlphabeticalOrderAndTheChoiceIsKept) {
    for (const char* name : {"گ", "پ", "ک", "آ", "ب"})
        save_as(QString::fromUtf8(name));
    EXPECT_EQ(combo_items(row()->combo), (QStringList{"آ", "ب", "پ", "ک", "گ"}));
    EXPECT_EQ(row()->combo->currentText(), QStringLiteral("ب")); // the last saved
}

TEST_F(PresetRowTest, DeletesOnlyAfterYes) {
    save_as(QStringLiteral("اول"));
    save_as(QStringLiteral("دوم"));
    row()->combo->setCurrentText(QStringLiteral("اول"));

    test::reset_feedback();
    row()->delete_btn->click(); // no answer queued: closed = no
    const auto asks = test::shown_of(QStringLiteral("ask"));
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.first().text,
              QStringLiteral("پریست «اول» حذف شود؟ این کار برگشت‌پذیر نیست."));
    // With no answer given, the preset list is unchanged.
    EXPECT_EQ(combo_items(row()->combo), (QStringList{"اول", "دوم"}));

    // A queued yes lets the delete go through; the name disappears from the file and the toast is
    // at info level.
    dialog_seams::set_next_answer(true);
    row()->delete_btn->click();
    EXPECT_EQ(combo_items(row()->combo), QStringList{QStringLiteral("دوم")});
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("پریست حذف شد"), QStringLiteral("info")));
    EXPECT_FALSE(read_all(presets_file()).contains("اول"));

    // With the last one gone there is nothing to load or delete.
    EXPECT_TRUE(row()->delete_btn->isEnabled());
    dialog_seams::set_next_answer(true);
    row()->delete_btn->click();
    EXPECT_EQ(row()->combo->count(), 0);
    EXPECT_FALSE(row()->combo->isEnabled());
    EXPECT_FALSE(row()->load_btn->isEnabled());
    EXPECT_FALSE(row()->delete_btn->isEnabled());
    // Saving again re-enables the combo and both buttons, so enabling follows the item count in
    // both directions.
    save_as(QStringLiteral("سوم"));
    EXPECT_TRUE(row()->combo->isEnabled());
    EXPECT_TRUE(row()->load_btn->isEnabled());
    EXPECT_TRUE(row()->delete_btn->isEnabled());
}

TEST_F(PresetRowTest, AWriteFailureWarnsWithTheReason) {
    // A directory at the file's path makes opening it for writing fail, which drives the save into
    // its error path.
    QDir().mkpath(presets_file()); // a folder where the file should be
    save_as(QStringLiteral("الف"));
    const auto warns = test::shown_of(QStringLiteral("warn"));
    ASSERT_EQ(warns.size(), 1);
    EXPECT_TRUE(warns.first().text.startsWith(QStringLiteral("ذخیره پریست‌ها ممکن نشد: ")))
        << warns.first().text.toStdString();
    // A failed save shows the warn dialog and no success toast, and it leaves the directory in
    // place.
    EXPECT_EQ(test::last_toast().first, QString());
    EXPECT_TRUE(QFileInfo(presets_file()).isDir());
}

// Seeds a document that stops in the middle of the first preset's value, so parsing fails.
class DamagedPresetsTest : public PresetRowTest {
protected:
    void before_page() override {
        file = "{\"version\": 1, \"groups\": {\"line_tool\": {\"x\": ";
        PresetRowTest::before_page();
    }
};

TEST_F(DamagedPresetsTest, SaysSoOnceStartsEmptyAndSetsTheFileAsideOnSave) {
    // The unreadable file is reported with one warn toast, and the row starts with no presets.
    EXPECT_EQ(test::last_toast().second, QStringLiteral("warn"));
    EXPECT_TRUE(test::last_toast().first.contains(QStringLiteral("خراب"))) << test::last_toast().first.toStdString();
    EXPECT_EQ(row()->combo->count(), 0);

    // A second page on the same window shares the book and says nothing more.
    test::reset_feedback();
    // A second LineToolPage hosted on the same window must stay silent, because the damaged read
    // was already reported for that window's book.
    auto* again = window->host(new LineToolPage(*window));
    EXPECT_EQ(test::last_toast().first, QString());
    EXPECT_EQ(again->line_preset_row->combo->count(), 0);

    // The first save after a damaged read moves the old bytes to another file beside presets.json
    // and mentions it in the toast.
    save_as(QStringLiteral("تازه"));
    EXPECT_TRUE(test::last_toast().first.startsWith(QStringLiteral("پریست «تازه» ذخیره شد؛ فایل خراب قبلی با نام")))
        << test::last_toast().first.toStdString();
    // Exactly two files must exist: the new presets.json and the set-aside copy, found as the name
    // that is not presets.json, which must hold exactly the seed bytes.
    const QStringList files = QDir(window->data_dir()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    QString aside;
    for (const QString& name : files)
        if (name != QStringLiteral("presets.json"))
            aside = name;
    EXPECT_EQ(read_all(window->path(aside)), file);
    EXPECT_TRUE(read_all(presets_file()).contains("تازه"));
    // Both rows of the group show the new preset.
    EXPECT_EQ(combo_items(again->line_preset_row->combo), QStringList{QStringLiteral("تازه")});

    save_as(QStringLiteral("بعدی")); // nothing more is set aside
    EXPECT_EQ(test::last_toast().first, QStringLiteral("پریست «بعدی» ذخیره شد"));
    EXPECT_EQ(QDir(window->data_dir()).entryList(QDir::Files).size(), 2);
}

// Groups given as a JSON array instead of an object.
class ListGroupsTest : public PresetRowTest {
protected:
    void before_page() override {
        file = "{\"version\": 1, \"groups\": [1, 2]}";
        PresetRowTest::before_page();
    }
};

// Unlike the truncated file, this one loads as empty with no toast and no dialog.
TEST_F(ListGroupsTest, GroupsThatAreAListLoadAsEmptyWithoutAWord) {
    EXPECT_EQ(row()->combo->count(), 0);
    EXPECT_EQ(test::last_toast().first, QString());
    EXPECT_TRUE(dialog_seams::shown().isEmpty());
}

// One stored preset mixes values that fit with wrong kinds: combo text that is not an item, a
// number written as words, a string for a checkbox, the integers 0 and 1 for checkboxes, and a key
// with no control.
class StoredValuesTest : public PresetRowTest {
protected:
    void before_page() override {
        file = R"({"version": 1, "groups": {"line_tool": {"کهنه": {
            "line_sort_combo": "حالتی که دیگر نیست", "line_unique": true, "line_number_start": "دوازده",
            "line_separator_combo": " | ", "line_trim": "yes", "line_persian_numbers": 0,
            "line_number_lines": 1, "unknown_control": 5}}}})";
        PresetRowTest::before_page();
    }
};

// Each value is applied or skipped on its own, so one bad entry does not stop the rest; the
// integers 0 and 1 are taken as booleans.
TEST_F(StoredValuesTest, ValuesThatDoNotFitAreSkippedOneByOne) {
    ASSERT_EQ(row()->combo->currentText(), QStringLiteral("کهنه"));
    row()->load_btn->click();
    const LineToolOptions o = page->current_line_options();
    EXPECT_EQ(o.sort_mode, LINE_SORT_MODES[0].title()); // not an entry: unchanged
    EXPECT_TRUE(o.unique);
    EXPECT_EQ(o.number_start, 1);                         // not a number: unchanged
    EXPECT_EQ(o.number_separator, QStringLiteral(" | ")); // the editable combo takes any text
    EXPECT_TRUE(o.trim);                                  // text is not a boolean: unchanged
    EXPECT_FALSE(o.persian_numbers);                      // 0 is false
    EXPECT_TRUE(o.number_lines);
}

// Capture and application by control kind, on a bare set of controls.
TEST(PresetControls, CaptureAndApplyByKind) {
    // Every control is a child of root with an object name, because capture and apply find
    // controls by name under root.
    QWidget root;
    auto make = [&root](auto* widget, const char* name) {
        widget->setParent(&root);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* check = make(new QCheckBox, "check");
    auto* spin = make(new QSpinBox, "spin");
    spin->setRange(0, 50);
    auto* real = make(new QDoubleSpinBox, "real");
    real->setRange(0, 10);
    auto* slider = make(new QSlider, "slider");
    slider->setRange(0, 100);
    auto* combo = make(new QComboBox, "combo");
    combo->addItems({"یک", "دو"});
    auto* edit = make(new QLineEdit, "edit");
    make(new QPushButton, "button");

    check->setChecked(true);
    spin->setValue(12);
    real->setValue(2.5);
    slider->setValue(40);
    combo->setCurrentIndex(1);
    edit->setText(QStringLiteral("پسوند"));
    // The list includes a name with no widget and a push button; both are left out of the captured
    // state, and keys follow the order of this list, not the order of creation.
    const QStringList names = {"edit", "missing", "button", "check", "spin", "real", "slider", "combo"};
    const ordered_json state = _widget_state(&root, names);
    EXPECT_EQ(state.dump(), R"({"edit":"پسوند","check":true,"spin":12,"real":2.5,"slider":40,"combo":"دو"})");

    struct Case {
        const char* name;
        const char* state;
        const char* expected; // the captured state afterwards
    };
    // Each case is applied on top of the state the previous one left, so the expected dump carries
    // over values a case does not set.
    const Case cases[] = {
        {"all fit", R"({"check": false, "spin": 3, "real": 7.25, "slider": 5, "combo": "یک", "edit": "x"})",
         R"({"edit":"x","check":false,"spin":3,"real":7.25,"slider":5,"combo":"یک"})"},
        {"numbers as text, clamped", R"({"spin": "۹۹", "real": "1.5", "slider": -4})",
         R"({"edit":"x","check":false,"spin":50,"real":1.5,"slider":0,"combo":"یک"})"},
        {"wrong kinds skipped", R"({"spin": 2.5, "check": "no", "combo": "سه", "edit": [1], "real": null})",
         R"({"edit":"x","check":false,"spin":50,"real":1.5,"slider":0,"combo":"یک"})"},
        {"not an object", R"([1, 2])", R"({"edit":"x","check":false,"spin":50,"real":1.5,"slider":0,"combo":"یک"})"},
    };
    // In the second case, the Persian digits for 99 set the spin box to its maximum of 50, and −4
    // puts the slider at its minimum of 0. The third and fourth cases change nothing, because
    // every value is of the wrong kind or the whole state is not an object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _apply_widget_state(&root, ordered_json::parse(c.state));
        EXPECT_EQ(_widget_state(&root, names).dump(), c.expected);
    }
}

TEST(PresetControls, ApplyingRunsTheControlsOwnHandlers) {
    QWidget root;
    auto* check = new QCheckBox(&root);
    check->setObjectName(QStringLiteral("free"));
    auto* box = new QWidget(&root);
    box->hide();
    // The box's visibility follows the checkbox's toggled signal, so the box shows only if apply
    // sets the checkbox in a way that emits signals.
    QObject::connect(check, &QCheckBox::toggled, box, &QWidget::setVisible);
    _apply_widget_state(&root, ordered_json::parse(R"({"free": true})"));
    EXPECT_FALSE(box->isHidden());
}

} // namespace
