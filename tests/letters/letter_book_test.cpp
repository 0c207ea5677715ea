// The letter book: repairs while reading (a table of small books), the file as written, numbering, dates,
// the recipient block and the attachment line.
#include "tests/letters/letter_test_util.h"

#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavindo;
using namespace tavindo::letters_test;

namespace {

// Tests for the letter book's JSON file and the letter helpers. Fixtures from the test data folder
// are copied into a temporary folder before loading. Repairs, normalised output and the setting
// aside of damaged files therefore never touch the originals. Later tests build books in memory to
// check the saved format, the history cap, failed saves, name lookups and counter edits. The free
// functions for letter numbers, Jalali date text, recipient lines, attachment text and margin
// values are checked too, with expected numbers in Persian digits.
const QString BOOKS = QStringLiteral(TAVINDO_TEST_DATA "/letters/books");

// A file that cannot be opened reads as empty bytes, so a missing file compares equal to an empty
// one.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper; the caller carries on after a
    // failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Loads a fixture from a copy (a damaged one is moved aside by the load).
LetterBook load_copy(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so any earlier file of this name is removed
    // first.
    QFile::remove(path);
    QFile::copy(QDir(BOOKS).filePath(name), path);
    LetterBook book(path);
    // load may move a damaged file aside, recording set_aside_path and load_error on the book.
    book.load();
    return book;
}

} // namespace

// Each readable fixture loads with its repairs and is written exactly as its .normalized file; writing is a
// fixed point (loading the written file and writing again gives the same bytes).
TEST(LetterBook, RepairsAndFixedPoint) {
    QTemporaryDir dir;
    for (const char* name : {"only_version", "history_without_tone", "counters", "margins", "contacts", "mixed"}) {
        SCOPED_TRACE(name);
        const LetterBook book = load_copy(dir, QStringLiteral("%1.json").arg(QLatin1String(name)));
        EXPECT_TRUE(book.load_error.isEmpty()) << book.load_error.toStdString();
        EXPECT_TRUE(book.set_aside_path.isEmpty());
        // The written bytes must match the .normalized.json fixture. Both are compared as QString,
        // so a mismatch prints as text.
        const QByteArray written = book.to_json_bytes();
        EXPECT_EQ(QString::fromUtf8(written), QString::fromUtf8(read_bytes(QDir(BOOKS).filePath(
                                                  QStringLiteral("%1.normalized.json").arg(QLatin1String(name))))));
        // Every fixture reuses again.json; write_bytes truncates it each time.
        const QString again_path = dir.filePath("again.json");
        write_bytes(again_path, written);
        LetterBook again(again_path);
        again.load();
        // Loading the written file and writing it again must reproduce the same bytes.
        EXPECT_EQ(again.to_json_bytes(), written);
    }
}

TEST(LetterBook, RepairedValues) {
    QTemporaryDir dir;
    // A file holding only a version loads with no profiles.
    EXPECT_TRUE(load_copy(dir, "only_version.json").profiles.isEmpty());

    const LetterBook history = load_copy(dir, "history_without_tone.json");
    ASSERT_EQ(history.history.size(), 1);
    // The missing history fields take the defaults shown, and saved_at keeps its fraction.
    EXPECT_EQ(history.history[0].tone, q("اداری استاندارد"));
    EXPECT_EQ(history.history[0].layout, q("اداری ساده"));
    EXPECT_EQ(history.history[0].length, q("مفصل"));
    EXPECT_EQ(history.history[0].extra_position, q("پایان متن"));
    EXPECT_EQ(history.history[0].saved_at, 1765700000.25);

    // The expected counter for each profile, in file order. Several repairs give 1, two oversized
    // values stop at LETTER_NUMBER_MAX, and a five-digit counter is kept as is.
    const LetterBook counters = load_copy(dir, "counters.json");
    const struct {
        QString name;
        qint64 next;
    } numbers[] = {
        {q("صفر"), 1},
        {q("منفی"), 1},
        {q("متن"), 1},
        {q("اعشاری"), 7},
        {q("متن عدد"), 12},
        {q("متن اعشاری"), 12},
        {q("خیلی بزرگ"), LETTER_NUMBER_MAX},
        {q("بزرگ بی‌علامت"), LETTER_NUMBER_MAX},
        {q("منطقی"), 1},
        {q("پروفایل"), 1},
        {q("پنج رقمی"), 12345},
    };
    // The count and the order must match exactly, so a dropped or reordered profile fails here.
    ASSERT_EQ(counters.profiles.size(), int(std::size(numbers)));
    for (int i = 0; i < counters.profiles.size(); ++i) {
        EXPECT_EQ(counters.profiles[i].name, numbers[i].name);
        EXPECT_EQ(counters.profiles[i].next_number, numbers[i].next) << numbers[i].name.toStdString();
    }

    const LetterBook margins = load_copy(dir, "margins.json");
    ASSERT_EQ(margins.profiles.size(), 3);
    EXPECT_EQ(margins.profiles[0].margins(), (LetterMargins{45.0, 30.0, 20.0, 12.3}));
    EXPECT_EQ(margins.profiles[1].margins(), (LetterMargins{0.0, 120.0, 18.2, 12.4}));
    // The third profile's margins all fall back to the defaults.
    EXPECT_EQ(margins.profiles[2].margins(), LetterMargins());

    const LetterBook contacts = load_copy(dir, "contacts.json");
    ASSERT_EQ(contacts.contacts.size(), 3);
    EXPECT_EQ(contacts.contacts[0].style, q("سرکار خانم دکتر"));
    EXPECT_EQ(contacts.contacts[0].note, q("یادداشت"));
    EXPECT_EQ(contacts.contacts[1].label, q("مخاطب"));
    EXPECT_EQ(contacts.contacts[1].style, q("جناب آقای"));
    // These fields read back as the texts "12", "3.5" and "false", not as empty strings.
    EXPECT_EQ(contacts.contacts[1].name, "12");
    EXPECT_EQ(contacts.contacts[1].org, "3.5");
    EXPECT_EQ(contacts.contacts[1].title, "false");
    EXPECT_EQ(contacts.contacts[2].style, q("جناب آقای"));
    ASSERT_EQ(contacts.snippets.size(), 2);
    EXPECT_EQ(contacts.snippets[0].title, q("بند"));
    EXPECT_EQ(contacts.snippets[1].text, "42");

    const LetterBook mixed = load_copy(dir, "mixed.json");
    EXPECT_TRUE(mixed.profiles.isEmpty());
    ASSERT_EQ(mixed.contacts.size(), 1);
    ASSERT_EQ(mixed.history.size(), 2);
    EXPECT_EQ(mixed.history[0].saved_at, 1765700000.5);
    EXPECT_EQ(mixed.history[0].tone, q("لحن حذف‌شده")); // kept; the renderer falls back
    // History values become strings: a list as its compact JSON "[1,2]" and a boolean as "true".
    EXPECT_EQ(mixed.history[0].values.value("amount"), "25000000");
    EXPECT_EQ(mixed.history[0].values.value("note"), "");
    EXPECT_EQ(mixed.history[0].values.value("list"), "[1,2]");
    EXPECT_EQ(mixed.history[0].values.value("flag"), "true");
    // The second item has no usable time, so it gets 0 and no values.
    EXPECT_EQ(mixed.history[1].saved_at, 0.0);
    EXPECT_TRUE(mixed.history[1].values.isEmpty());
    EXPECT_EQ(mixed.history[1].number, "12");
}

// Records are found by their names: two of one name (two unlabelled contacts both repaired to "مخاطب") would
// leave the second unreachable. Loading numbers the later ones with the first number no record uses.
TEST(LetterBook, EqualNamesBecomeUniqueOnLoad) {
    LetterBook book;
    // Take the contacts. The first has no label and the second an empty one, so both are repaired
    // to the base contact label. The first keeps it. The second cannot take suffix ۲ because the
    // third contact already uses it, so it gets ۳. The two "ب" labels become "ب" and "ب ۲". Empty
    // profile names and duplicate snippet titles are numbered the same way.
    book.load_dict(ordered_json::parse(R"({
      "profiles": [{"name": ""}, {"name": ""}],
      "contacts": [{"name": "اول"}, {"label": "", "name": "دوم"}, {"label": "مخاطب ۲"}, {"label": "ب"},
                   {"label": "ب", "name": "پنجم"}],
      "snippets": [{"title": "x"}, {"title": "x"}]
    })"));
    QStringList labels, names, titles;
    for (const LetterContact& c : book.contacts)
        labels << c.label;
    for (const LetterProfile& p : book.profiles)
        names << p.name;
    for (const LetterSnippet& s : book.snippets)
        titles << s.title;
    EXPECT_EQ(labels, (QStringList{q("مخاطب"), q("مخاطب ۳"), q("مخاطب ۲"), q("ب"), q("ب ۲")}));
    EXPECT_EQ(names, (QStringList{q("پروفایل"), q("پروفایل ۲")}));
    EXPECT_EQ(titles, (QStringList{q("x"), q("x ۲")}));
    // Looking up the new label reaches the record that lost the clash.
    ASSERT_NE(book.contact_labeled(q("مخاطب ۳")), nullptr);
    EXPECT_EQ(book.contact_labeled(q("مخاطب ۳"))->name, q("دوم"));
    EXPECT_EQ(book.contact_labeled(q("ب ۲"))->name, q("پنجم"));
}

TEST(LetterBook, DamagedFilesAreSetAsideBeforeAnySave) {
    const struct {
        const char* name;
        const char* message_start;
    } cases[] = {
        {"damaged_truncated.json", "فایل دفترچه نامه‌ها خوانده نشد: "},
        {"damaged_bad_utf8.json", "فایل دفترچه نامه‌ها خوانده نشد: "},
        // A number beyond a double: the JSON reader throws it apart from its parse errors (found by fuzzing).
        {"damaged_number_overflow.json", "فایل دفترچه نامه‌ها خوانده نشد: "},
        {"damaged_not_object.json", "ساختار فایل دفترچه نامه‌ها ناشناخته است."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QByteArray original = read_bytes(QDir(BOOKS).filePath(QLatin1String(c.name)));
        // Each damaged fixture loads in a fresh temporary folder, so files set aside by other
        // cases cannot collide.
        LetterBook book = load_copy(dir, QLatin1String(c.name));
        // Parse failures share one message prefix followed by detail. A file that parses but is
        // not an object gets its own message.
        EXPECT_TRUE(book.load_error.startsWith(QString::fromUtf8(c.message_start))) << book.load_error.toStdString();
        EXPECT_TRUE(book.profiles.isEmpty() && book.history.isEmpty());
        // The damaged file is moved, not copied. Its bytes live on under "<name>.damaged-…" and
        // the book's own path no longer exists.
        ASSERT_FALSE(book.set_aside_path.isEmpty());
        EXPECT_TRUE(
            QFileInfo(book.set_aside_path).fileName().startsWith(QLatin1String(c.name) + QStringLiteral(".damaged-")));
        EXPECT_EQ(read_bytes(book.set_aside_path), original);
        EXPECT_FALSE(QFileInfo::exists(book.path));
        // The next change saves the in-memory book; the damaged copy stays.
        book.profiles << sample_profile();
        // save writes a new file at book.path and leaves the set-aside copy untouched.
        book.save();
        EXPECT_EQ(read_bytes(book.set_aside_path), original);
        LetterBook reread(book.path);
        reread.load();
        EXPECT_TRUE(reread.load_error.isEmpty());
        EXPECT_EQ(reread.profiles.size(), 1);
    }
}

// A missing file is not damage: load reports no error and sets nothing aside.
TEST(LetterBook, MissingFileIsAnEmptyBook) {
    QTemporaryDir dir;
    LetterBook book(dir.filePath("letter_book.json"));
    book.load();
    EXPECT_TRUE(book.load_error.isEmpty());
    EXPECT_TRUE(book.set_aside_path.isEmpty());
    EXPECT_TRUE(book.profiles.isEmpty());
}

TEST(LetterBook, SaveWritesTheFileFormat) {
    QTemporaryDir dir;
    LetterBook book(dir.filePath("letter_book.json"));
    LetterProfile p = sample_profile();
    p.next_number = 12;
    book.profiles << p;
    book.contacts << sample_contact();
    book.snippets << LetterSnippet{q("پایان"), q("با سپاس")};
    // 305 history items with saved_at 1000 to 1304; only 300 reach the file.
    for (int i = 0; i < 305; ++i) {
        LetterHistoryItem h;
        h.saved_at = 1000.0 + i;
        h.template_key = "org_thanks";
        h.values.insert("topic", QString::number(i));
        book.history << h;
    }
    book.save();
    const QByteArray bytes = read_bytes(book.path);
    // The expected bytes pin the format: one-space indentation, version 2 first, no UTF-8 byte
    // order mark and Persian text left unescaped. Whole-number doubles are written with ".0", as
    // in 45.0 and 1000.0.
    EXPECT_TRUE(bytes.startsWith("{\n \"version\": 2,\n \"profiles\": [\n  {\n   \"name\": \""));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(q("\"org_name\": \"شرکت الف\"").toUtf8())); // not escaped
    EXPECT_TRUE(bytes.contains("\"next_number\": 12,"));
    EXPECT_TRUE(bytes.contains("\"margin_top\": 45.0,"));
    EXPECT_TRUE(bytes.contains("\"saved_at\": 1000.0,"));
    // Parsed with ordered_json so the key order of the file survives for the checks below.
    const ordered_json data = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    QStringList keys;
    for (auto it = data.begin(); it != data.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"version", "profiles", "contacts", "snippets", "history"}));
    EXPECT_EQ(data["history"].size(), 300u);
    QStringList profile_keys;
    for (auto it = data["profiles"][0].begin(); it != data["profiles"][0].end(); ++it)
        profile_keys << QString::fromStdString(it.key());
    EXPECT_EQ(profile_keys, (QStringList{"name", "org_name", "person_name", "person_title", "phone", "email", "website",
                                         "address", "logo_path", "number_prefix", "next_number", "letterhead_path",
                                         "margin_top", "margin_bottom", "margin_left", "margin_right"}));
    QStringList history_keys;
    for (auto it = data["history"][0].begin(); it != data["history"][0].end(); ++it)
        history_keys << QString::fromStdString(it.key());
    EXPECT_EQ(history_keys,
              (QStringList{"saved_at", "template_key", "title", "subject", "recipient", "number", "date_text", "tone",
                           "layout", "length", "profile", "attachment", "extra", "extra_position", "values", "text"}));
    // No temporary is left beside the book.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"letter_book.json"});

    // add_history keeps the newest 300.
    book.history.resize(300);
    // After the resize the list holds saved_at 1000 to 1299. add_history puts the newest first and
    // drops from the end, so 1299 goes and the last item becomes 1298.
    LetterHistoryItem newest;
    newest.template_key = "fin_payment";
    book.add_history(newest);
    EXPECT_EQ(book.history.size(), 300);
    EXPECT_EQ(book.history.first().template_key, "fin_payment");
    EXPECT_EQ(book.history.last().saved_at, 1000.0 + 298);
}

TEST(LetterBook, FailedSaveKeepsThePreviousFile) {
    // Root ignores directory permissions, so the save below would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QDir().mkpath(folder);
    LetterBook book(QDir(folder).filePath("letter_book.json"));
    book.profiles << sample_profile();
    book.save();
    const QByteArray before = read_bytes(book.path);
    ::chmod(folder.toLocal8Bit().constData(), 0500);
    book.profiles << sample_profile();
    // The folder is read-only (0500), so the save cannot write beside the book and throws
    // UserError.
    EXPECT_THROW(book.save(), UserError);
    ::chmod(folder.toLocal8Bit().constData(), 0700);
    // Permissions are restored before this check so that QTemporaryDir can delete the folder. The
    // old file must still hold its earlier bytes.
    EXPECT_EQ(read_bytes(book.path), before);
}

TEST(LetterBook, SaveNeverReplacesAFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("letter_book.json");
    QDir().mkpath(folder);
    LetterBook book(folder);
    book.profiles << sample_profile();
    // A directory at the book path makes save throw, and the directory stays where it is.
    EXPECT_THROW(book.save(), UserError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(LetterBook, LookupsAndProfileEdits) {
    LetterBook book(QStringLiteral("/nonexistent/letter_book.json"));
    LetterProfile a = sample_profile();
    a.next_number = 40;
    book.profiles << a;
    book.contacts << sample_contact();
    book.snippets << LetterSnippet{q("بند یک"), q("متن")};
    EXPECT_EQ(book.profile_named(q("شرکت الف")), &book.profiles[0]);
    // Lookups compare names exactly, so a trailing space finds nothing.
    EXPECT_EQ(book.profile_named(q("شرکت الف ")), nullptr);
    EXPECT_EQ(book.contact_labeled(q("شرکت ب")), &book.contacts[0]);
    EXPECT_EQ(book.snippet_titled(q("بند یک")), &book.snippets[0]);
    EXPECT_EQ(book.snippet_titled(q("بند دو")), nullptr);

    // An edit never lowers a counter (the dialog's spin box stops at 9999; a typed lower value is ignored).
    LetterProfile edited = a;
    edited.name = q("نام تازه");
    edited.next_number = 5;
    // replace_profile keeps the larger counter. 5 is below 40, so 40 stays; the later 90 replaces
    // it. The name changes either way.
    book.replace_profile(0, edited);
    EXPECT_EQ(book.profiles[0].name, q("نام تازه"));
    EXPECT_EQ(book.profiles[0].next_number, 40);
    edited.next_number = 90;
    book.replace_profile(0, edited);
    EXPECT_EQ(book.profiles[0].next_number, 90);
    book.replace_profile(3, edited); // out of range: nothing
    EXPECT_EQ(book.profiles.size(), 1);
}

TEST(LetterBook, Numbers) {
    LetterProfile p;
    p.number_prefix = q("م/");
    p.next_number = 12;
    const struct {
        QString prefix;
        qint64 counter;
        int year;
        QString expected;
    } cases[] = {
        {q("م/"), 12, 1405, q("م/۱۴۰۵/۰۰۱۲")},  {QString(), 12, 1405, q("۱۴۰۵/۰۰۱۲")},
        {QString(), 1, 1405, q("۱۴۰۵/۰۰۰۱")},   {q("ق-"), 12345, 1405, q("ق-۱۴۰۵/۱۲۳۴۵")},
        {"A7/", 9999, 1406, q("A۷/۱۴۰۶/۹۹۹۹")}, {q("٣/"), 3, 1405, q("۳/۱۴۰۵/۰۰۰۳")},
    };
    // The number is prefix + year + "/" + the counter padded to four digits, all in Persian
    // digits. 12 becomes ۰۰۱۲ and 12345 keeps five digits. The Latin 7 and the Arabic-Indic ٣ in
    // prefixes become Persian digits too.
    for (const auto& c : cases) {
        LetterProfile x;
        x.number_prefix = c.prefix;
        x.next_number = c.counter;
        EXPECT_EQ(letter_number_preview(&x, c.year), c.expected);
    }
    // With no profile there is no number.
    EXPECT_EQ(letter_number_preview(nullptr, 1405), QString());

    // The automatic number: ۱۴۰۵/۰۰۱۲ is issued, the counter moves to 13.
    LetterProfile auto_number;
    auto_number.next_number = 12;
    // consume returns the current number and then increments the counter.
    EXPECT_EQ(consume_letter_number(auto_number, 1405), q("۱۴۰۵/۰۰۱۲"));
    EXPECT_EQ(auto_number.next_number, 13);
    EXPECT_EQ(letter_number_preview(&auto_number, 1405), q("۱۴۰۵/۰۰۱۳"));
    EXPECT_EQ(consume_letter_number(auto_number, 1405), q("۱۴۰۵/۰۰۱۳"));
    LetterProfile full;
    full.next_number = LETTER_NUMBER_MAX;
    // At LETTER_NUMBER_MAX issuing a number throws, and the counter does not move.
    EXPECT_THROW(consume_letter_number(full, 1405), UserError);
    EXPECT_EQ(full.next_number, LETTER_NUMBER_MAX);
}

TEST(LetterBook, DateTexts) {
    const struct {
        int y, m, d;
        QString numeric;
        QString spelled;
    } cases[] = {
        {1405, 5, 2, q("۱۴۰۵/۰۵/۰۲"), q("۲ مرداد ۱۴۰۵")},   {1405, 12, 30, q("۱۴۰۵/۱۲/۳۰"), q("۳۰ اسفند ۱۴۰۵")},
        {1405, 1, 1, q("۱۴۰۵/۰۱/۰۱"), q("۱ فروردین ۱۴۰۵")}, {1405, 8, 30, q("۱۴۰۵/۰۸/۳۰"), q("۳۰ آبان ۱۴۰۵")},
        {1405, 13, 2, q("۱۴۰۵/۱۳/۰۲"), q("۲  ۱۴۰۵")},
    };
    for (const auto& c : cases) {
        // The numeric form zero-pads month and day. The spelled form is day, month name, year.
        // Month 13 has no name, which leaves two spaces.
        EXPECT_EQ(jalali_date_text(c.y, c.m, c.d), c.numeric);
        EXPECT_EQ(jalali_date_text(c.y, c.m, c.d, true), c.spelled);
    }
    // The day selector: month 8 has 30 days, so day 31 becomes 30.
    const struct {
        int y, m, d, days, clamped;
    } days[] = {
        {1405, 8, 31, 30, 30},  {1405, 6, 31, 31, 31}, {1403, 12, 30, 30, 30},
        {1404, 12, 30, 29, 29}, {1405, 0, 31, 31, 31}, {1405, 7, 0, 30, 1},
    };
    for (const auto& c : days) {
        // Month 8 has 30 days and month 6 has 31. Month 12 has 30 days in 1403 and 29 in 1404.
        // Month 0 counts as 31 days, and day 0 is raised to 1.
        EXPECT_EQ(letter_month_days(c.y, c.m), c.days) << c.y << "/" << c.m;
        EXPECT_EQ(clamp_letter_day(c.y, c.m, c.d), c.clamped) << c.y << "/" << c.m << "/" << c.d;
    }
    const Ymd today = today_jalali();
    // Today's date depends on the clock, so only its range is checked.
    EXPECT_GE(today.year, 1400);
    EXPECT_GE(today.month, 1);
    EXPECT_LE(today.month, 12);
}

TEST(LetterBook, AddressLines) {
    auto contact = [](const QString& title, const QString& org, const QString& name, const QString& style) {
        LetterContact c;
        c.title = title;
        c.org = org;
        c.name = name;
        c.style = style;
        return c;
    };
    const QString mr = q("جناب آقای");
    const struct {
        LetterContact c;
        QStringList lines;
    } cases[] = {
        {contact(q("مدیرعامل"), q("شرکت ب"), q("محمد کریمی"), mr),
         {q("مدیرعامل محترم شرکت ب"), q("جناب آقای محمد کریمی")}},
        {contact(QString(), q(" شرکت ب "), QString(), mr),
         {q("مدیرعامل محترم شرکت ب").replace(q("مدیرعامل"), q("مدیریت"))}},
        {contact(q("رئیس اداره"), QString(), QString(), mr), {q("رئیس اداره محترم")}},
        {contact(QString(), QString(), q("سارا محمدی"), q("بدون عنوان")), {q("سارا محمدی")}},
        {contact(QString(), QString(), q("سارا محمدی"), q("سرکار خانم دکتر")), {q("سرکار خانم دکتر سارا محمدی")}},
        {contact(QString(), QString(), q("سارا محمدی"), q("عالیجناب")), {q("جناب آقای سارا محمدی")}},
        {contact(QStringLiteral("  "), QString(), QStringLiteral(" "), mr), {}},
    };
    // Each case shows a rule. Title, the honorific word and org share one line, and style and name
    // make the next. An org with no title gets a default title, and input is trimmed. The last
    // address style drops the style. An unknown style falls back to the first case's style.
    // Whitespace-only fields give no lines.
    for (const auto& c : cases)
        EXPECT_EQ(letter_address_lines(&c.c), c.lines);
    // A null contact gives an empty list.
    EXPECT_TRUE(letter_address_lines(nullptr).isEmpty());
}

TEST(LetterBook, AttachmentText) {
    const struct {
        QStringList checked;
        int pages;
        QString expected;
    } cases[] = {
        {{q("قرارداد"), q("فاکتور")}, 3, q("قرارداد، فاکتور — ۳ برگ")},
        {{}, 0, QString()},
        {{}, 12, q("۱۲ برگ")},
        {{q("گزارش")}, 0, q("گزارش")},
        {LETTER_ATTACHMENT_CHOICES, 1,
         QString::fromUtf16(u"قرارداد، فاکتور، تصویر مدارک، گزارش، صورت\u200cجلسه — ۱ برگ")},
    };
    // Items are joined with the Persian comma, then " — N برگ" follows in Persian digits. Zero
    // pages drops the count, no items leaves the count alone, and neither gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(letter_attachment_text(c.checked, c.pages), c.expected);
}

TEST(LetterBook, MarginsArithmetic) {
    // The defaults leave a 170 × 222 mm body, so these sums work on a 210 × 297 page.
    EXPECT_EQ(LetterMargins().body_width_mm(), 170.0);
    EXPECT_EQ(LetterMargins().body_height_mm(), 222.0);
    EXPECT_EQ((LetterMargins{120.0, 120.0, 120.0, 120.0}).body_width_mm(), 20.0);
    // With 120 mm on every side, the width is 210 − 240 and the height is 297 − 240 = 57. The
    // width is floored at 20, as is 297 − 290 = 7 in the next line.
    EXPECT_EQ((LetterMargins{120.0, 120.0, 120.0, 120.0}).body_height_mm(), 57.0);
    EXPECT_EQ((LetterMargins{150.0, 140.0, 0.0, 0.0}).body_height_mm(), 20.0);
    const struct {
        ordered_json raw;
        double fallback;
        double expected;
    } cases[] = {
        {130, 45.0, 45.0},  {-1, 30.0, 30.0},   {"abc", 20.0, 20.0},   {12.34, 20.0, 12.3}, {0, 45.0, 0.0},
        {120, 45.0, 120.0}, {"7.5", 45.0, 7.5}, {nullptr, 30.0, 30.0}, {12.25, 1.0, 12.2},  {120.04, 1.0, 1.0},
    };
    // Values above 120 (130 and 120.04), values below 0, non-numeric text and null take the
    // fallback. Numeric text is parsed. Accepted values round to one decimal: 12.34 gives 12.3 and
    // 12.25 gives 12.2.
    for (const auto& c : cases)
        EXPECT_EQ(_letter_margin_value(c.raw, c.fallback), c.expected) << c.raw.dump();
}
