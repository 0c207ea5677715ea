// End-to-end runs of `tavindo-cli letter`.
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// Decodes a UTF-8 literal into a QString so that Persian text in the tests is compared as
// characters rather than as raw bytes.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Output of one CLI run: out stays raw bytes so byte-exact checks (the UTF-8 byte order mark,
// normalized JSON) are possible, while err is decoded for substring checks; exit_code stays -1
// unless the process result is filled in.
struct CliRun {
    int exit_code = -1;
    QByteArray out;
    QString err;
};

// Starts the binary at the build-time path TAVINDO_CLI_PATH, feeds input on standard input and
// closes the write channel so a command reading "-" sees end of input; failures are EXPECTs, so
// whatever was captured is still returned.
CliRun run_cli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI_PATH), args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    // Waits up to 120000 ms (two minutes), which leaves room for the Word and PDF renders.
    EXPECT_TRUE(process.waitForFinished(120000));
    return CliRun{process.exitCode(), process.readAllStandardOutput(),
                  QString::fromUtf8(process.readAllStandardError())};
}

// Returns an empty array when the file cannot be opened, so a missing output shows up as a failed
// comparison rather than a crash.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs here end only this helper on failure; the calling test keeps running with the file
// absent or short.
void write_bytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// Folder of letter-book fixtures; each name used below has a matching NAME.normalized.json holding
// the expected output.
const QString BOOKS = QStringLiteral(TAVINDO_TEST_DATA "/letters/books");

// Complete fin_payment spec shared by most tests: amount_reason carries <, > and & to test
// escaping, invoice_number is a JSON number rather than a string, and the date asks for the month
// to be spelled out.
const char SPEC[] = R"({
  "template": "fin_payment",
  "values": {"amount": "25,000,000", "amount_reason": "خرید <لوازم> & تجهیزات", "invoice_number": 4521},
  "tone": "رسمی",
  "profile": {"name": "الف", "org_name": "شرکت الف", "person_name": "علی رضایی", "person_title": "مدیرعامل"},
  "recipient": {"org": "شرکت ب", "title": "مدیر مالی", "name": "محمد کریمی", "style": "جناب آقای"},
  "header": {"number": "۱۴۰۵/۰۰۱۲", "date": {"year": 1405, "month": 5, "day": 2, "spelled": true}, "attachment": "فاکتور"}
})";

} // namespace

// Exit code 2 marks a usage error: no subcommand, an unknown subcommand ("paint") and an unknown
// option ("--colour") all give it, while --help gives 0.
TEST(LetterCli, HelpIsPersian) {
    const CliRun r = run_cli({"letter", "--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(q("tavindo-cli letter book normalize IN.json")));
    EXPECT_EQ(run_cli({"letter"}).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "paint"}).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "templates", "--colour"}).exit_code, 2);
}

// The full catalogue holds 58 templates; the first is org_cooperation, whose fourth field,
// background, is optional.
TEST(LetterCli, Templates) {
    const CliRun all = run_cli({"letter", "templates", "--json"});
    ASSERT_EQ(all.exit_code, 0) << all.err.toStdString();
    const json list = json::parse(all.out.toStdString());
    ASSERT_EQ(list.size(), 58u);
    EXPECT_EQ(list[0]["key"], "org_cooperation");
    EXPECT_EQ(list[0]["fields"][3]["key"], "background");
    EXPECT_EQ(list[0]["fields"][3]["required"], false);

    // Category and search filters combine; fin_payment must come first among the matches.
    const CliRun finance = run_cli({"letter", "templates", "--category", q("مالی"), "--search", q("پرداخت"), "--json"});
    ASSERT_EQ(finance.exit_code, 0);
    const json found = json::parse(finance.out.toStdString());
    ASSERT_GE(found.size(), 1u);
    EXPECT_EQ(found[0]["key"], "fin_payment");

    // A Latin search term still finds hr_leave; the text form is tab-separated key, category, kind
    // and title, with each field on its own line indented by four spaces.
    const CliRun text = run_cli({"letter", "templates", "--search", "morakhasi"});
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_TRUE(QString::fromUtf8(text.out).startsWith(
        q("hr_leave\tمنابع انسانی\tدرخواست\tدرخواست مرخصی\n    person_name\tنام کارمند\n")));
    // An unknown category fails with 1, but a search that matches nothing succeeds with an empty
    // JSON array, so a bad filter is told apart from an empty result.
    EXPECT_EQ(run_cli({"letter", "templates", "--category", q("آشپزی")}).exit_code, 1);
    const CliRun none = run_cli({"letter", "templates", "--search", "no-such-letter", "--json"});
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_EQ(none.out, "[]\n");
}

// Renders SPEC from standard input ("-") in each of the three stdout formats.
TEST(LetterCli, RenderTextHtmlAndJson) {
    const CliRun txt = run_cli({"letter", "render", "-", "--txt"}, SPEC);
    ASSERT_EQ(txt.exit_code, 0) << txt.err.toStdString();
    const QString text = QString::fromUtf8(txt.out);
    // The text starts with sender, number, spelled date and attachment, then the recipient block,
    // then the subject; the amount appears in Persian digits and the <, > and & in amount_reason
    // pass through unescaped.
    EXPECT_TRUE(text.startsWith(q("شرکت الف\n\nشماره: ۱۴۰۵/۰۰۱۲\nتاریخ: ۲ مرداد ۱۴۰۵\nپیوست: فاکتور\n\n"
                                  "مدیر مالی محترم شرکت ب\nجناب آقای محمد کریمی\n\n"
                                  "موضوع: درخواست پرداخت مبلغ ۲۵,۰۰۰,۰۰۰ ریال بابت خرید <لوازم> & تجهیزات\n")))
        << text.toStdString();
    // The amount 25,000,000 is also written out in words.
    EXPECT_TRUE(text.contains(q("(بیست و پنج میلیون ریال)")));
    EXPECT_TRUE(text.endsWith(q("علی رضایی\nمدیرعامل شرکت الف\n")));

    const CliRun html = run_cli({"letter", "render", "-", "--html"}, SPEC);
    ASSERT_EQ(html.exit_code, 0);
    // In HTML the same reason is entity-escaped, and the raw tag-like text never appears.
    EXPECT_TRUE(html.out.contains(q("خرید &lt;لوازم&gt; &amp; تجهیزات").toUtf8()));
    EXPECT_FALSE(html.out.contains("<لوازم>"));

    const CliRun js = run_cli({"letter", "render", "-", "--json"}, SPEC);
    ASSERT_EQ(js.exit_code, 0);
    const json doc = json::parse(js.out.toStdString());
    // A complete spec leaves no missing fields and an empty checklist.
    EXPECT_EQ(doc["document"]["missing_fields"].size(), 0u);
    EXPECT_EQ(doc["checklist"].size(), 0u);

    // Two output formats at once are a usage error (2); an unknown template or input that is not
    // JSON is a runtime failure (1).
    EXPECT_EQ(run_cli({"letter", "render", "-", "--txt", "--html"}, SPEC).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "render", "-", "--txt"}, "{\"template\": \"nothing\"}").exit_code, 1);
    EXPECT_EQ(run_cli({"letter", "render", "-", "--txt"}, "not json").exit_code, 1);
    // A logo or letterhead picture named but missing (or a folder) is an error, not a letter without it.
    for (const char* profile : {R"({"logo_path": "/no/such/logo.png"})", R"({"letterhead_path": "/tmp"})"}) {
        // A spec holding only the template and a profile; a folder given as the letterhead counts
        // as not found, just like a missing logo file.
        const QByteArray spec = "{\"template\": \"fin_payment\", \"profile\": " + QByteArray(profile) + "}";
        const CliRun bad = run_cli({"letter", "render", "-", "--txt"}, spec);
        EXPECT_EQ(bad.exit_code, 1) << profile;
        EXPECT_TRUE(bad.err.contains(QStringLiteral("پیدا نشد"))) << bad.err.toStdString();
    }
}

// Writing to a file with --out succeeds once, is refused on a second run, and only replaces the
// file when --force is given.
TEST(LetterCli, RenderToFileRefusesToReplace) {
    QTemporaryDir dir;
    const QString out = dir.filePath("letter.txt");
    CliRun r = run_cli({"letter", "render", "-", "--txt", "--out", out}, SPEC);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray first = read_bytes(out);
    // The text file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(first.startsWith("\xEF\xBB\xBF"));
    r = run_cli({"letter", "render", "-", "--txt", "--out", out}, SPEC);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(q("از قبل وجود دارد")));
    // --force replaces the file even with another format, here HTML, whose output starts with an
    // RTL body.
    r = run_cli({"letter", "render", "-", "--html", "--out", out, "--force"}, SPEC);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(read_bytes(out).startsWith("<body dir=\"rtl\""));
    // A folder is named as such at once, with or without --force (never "give --force" first).
    for (const QStringList& force : {QStringList(), QStringList{"--force"}}) {
        // Giving the temporary folder itself as the target yields the "not a regular file" error,
        // whether or not --force is present.
        r = run_cli(QStringList{"letter", "render", "-", "--txt", "--out", dir.path()} + force, SPEC);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(r.err.contains(q("یک فایل معمولی نیست"))) << r.err.toStdString();
    }
}

// For each fixture, normalizing must match the stored expected bytes, and normalizing the output
// again must change nothing.
TEST(LetterCli, BookNormalizeIsAFixedPoint) {
    QTemporaryDir dir;
    for (const char* name : {"only_version", "history_without_tone", "counters", "margins", "contacts", "mixed"}) {
        SCOPED_TRACE(name);
        const QString input = QDir(BOOKS).filePath(QStringLiteral("%1.json").arg(QLatin1String(name)));
        const CliRun first = run_cli({"letter", "book", "normalize", input});
        ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
        EXPECT_EQ(first.out,
                  read_bytes(QDir(BOOKS).filePath(QStringLiteral("%1.normalized.json").arg(QLatin1String(name)))));
        const QString once = dir.filePath(QStringLiteral("%1.json").arg(QLatin1String(name)));
        // Writing with --out gives the same bytes as standard output.
        ASSERT_EQ(run_cli({"letter", "book", "normalize", input, "--out", once}).exit_code, 0);
        EXPECT_EQ(read_bytes(once), first.out);
        // Normalizing the written file in place changes nothing.
        ASSERT_EQ(run_cli({"letter", "book", "normalize", once, "--out", once}).exit_code, 0);
        EXPECT_EQ(read_bytes(once), first.out);
    }
}

// A truncated book must fail with exit 1 and leave its file, and its folder, as they were.
TEST(LetterCli, BookNormalizeLeavesADamagedFileAlone) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("damaged.json");
    // Works on a copy so the shared fixture is never touched.
    QFile::copy(QDir(BOOKS).filePath("damaged_truncated.json"), copy);
    const QByteArray before = read_bytes(copy);
    const CliRun r = run_cli({"letter", "book", "normalize", copy});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.startsWith(q("فایل دفترچه نامه‌ها خوانده نشد: ")));
    EXPECT_EQ(read_bytes(copy), before);
    // Only the copy remains in the folder: no temporary or partial file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    const QString other = dir.filePath("other.json");
    QFile::copy(QDir(BOOKS).filePath("contacts.json"), other);
    // An existing --out target that is not the input is refused without --force.
    EXPECT_EQ(run_cli({"letter", "book", "normalize", QDir(BOOKS).filePath("margins.json"), "--out", other}).exit_code,
              1);
    EXPECT_EQ(run_cli({"letter", "book", "normalize", dir.filePath("missing.json")}).exit_code, 1);
}

TEST(LetterCli, RenderWordAndPdf) {
    QTemporaryDir dir;
    const QString spec = dir.filePath("spec.json");
    write_bytes(spec, SPEC);

    // The output path needs --out; the extension is added; an existing name is never replaced.
    EXPECT_EQ(run_cli({"letter", "render", spec, "--pdf"}).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "render", spec, "--pdf", "--docx", "--out", dir.filePath("x")}).exit_code, 2);
    // The missing .docx extension is appended, and the final path is printed on standard output.
    const CliRun docx = run_cli({"letter", "render", spec, "--docx", "--out", dir.filePath(q("نامه"))});
    ASSERT_EQ(docx.exit_code, 0) << docx.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(docx.out).trimmed(), dir.filePath(q("نامه.docx")));
    // A .docx file is a ZIP archive, so it starts with "PK".
    EXPECT_TRUE(read_bytes(dir.filePath(q("نامه.docx"))).startsWith("PK"));
    // Unlike --txt with --out, an existing Word target is not refused: the CLI picks the free name
    // "نامه (1).docx" and exits 0.
    const CliRun again = run_cli({"letter", "render", spec, "--docx", "--out", dir.filePath(q("نامه.docx"))});
    ASSERT_EQ(again.exit_code, 0) << again.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(again.out).trimmed(), dir.filePath(q("نامه (1).docx")));

    const CliRun pdf = run_cli({"letter", "render", spec, "--pdf", "--out", dir.filePath(q("نامه"))});
    ASSERT_EQ(pdf.exit_code, 0) << pdf.err.toStdString();
    EXPECT_TRUE(read_bytes(dir.filePath(q("نامه.pdf"))).startsWith("%PDF-"));

    // An unreadable letterhead is named on standard error; the letter is still written.
    const QString broken = dir.filePath("head.png");
    // Bytes that are not an image, used with the image-letterhead layout: an unreadable picture
    // only triggers a warning naming its path, whereas a missing one (see the render test) is an
    // error.
    write_bytes(broken, "not an image");
    json with_head = json::parse(SPEC);
    with_head["profile"]["letterhead_path"] = broken.toStdString();
    with_head["header"]["layout"] = "سربرگ تصویری";
    const QString head_spec = dir.filePath("head.json");
    write_bytes(head_spec, QByteArray::fromStdString(with_head.dump()));
    const CliRun warned = run_cli({"letter", "render", head_spec, "--docx", "--out", dir.filePath("head-letter")});
    EXPECT_EQ(warned.exit_code, 0);
    EXPECT_TRUE(warned.err.contains(broken)) << warned.err.toStdString();
}

// A folder, a folder with a trailing slash, and a device are all refused as PDF or Word targets,
// with nothing written to stdout.
TEST(LetterCli, FileOutputsRefuseAFolderOrADeviceAndWriteNothingBesideIt) {
    QTemporaryDir dir;
    const QString spec = dir.filePath("spec.json");
    write_bytes(spec, SPEC);
    const QString folder = dir.filePath(q("نامه‌ها"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* format;
        QString target;
    };
    for (const Case& c : {Case{"--pdf", folder}, Case{"--docx", folder}, Case{"--docx", folder + "/"},
                          Case{"--pdf", QStringLiteral("/dev/null")}}) {
        const CliRun r = run_cli({"letter", "render", spec, c.format, "--out", c.target});
        EXPECT_EQ(r.exit_code, 1) << c.format << " " << c.target.toStdString();
        EXPECT_TRUE(r.err.contains(q("فایل"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"spec.json"});
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // Likewise, the extension is not appended to the device path to produce a new file.
    EXPECT_FALSE(QFileInfo::exists("/dev/null.pdf"));
}

// A 70 KiB extra text is refused with an error that names that field, and nothing is printed.
TEST(LetterCli, OverlongFieldsAreRefusedAndBidiControlsDropped) {
    json spec = json::parse(SPEC);
    spec["extra"] = std::string(70 * 1024, 'a');
    CliRun r = run_cli({"letter", "render", "-", "--txt"}, QByteArray::fromStdString(spec.dump()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(q("متن دلخواه"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    spec = json::parse(SPEC);
    // A 5 KiB template value is refused as well, with the error stated in kilobytes.
    spec["values"]["amount_reason"] = std::string(5 * 1024, 'b');
    r = run_cli({"letter", "render", "-", "--txt"}, QByteArray::fromStdString(spec.dump()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(q("کیلوبایت"))) << r.err.toStdString();

    // A right-to-left override in the recipient's name is dropped; the letters around it stay.
    spec = json::parse(SPEC);
    // Embedding, override and isolate controls are mixed into two fields; after rendering, only
    // the visible letters and spaces may remain.
    spec["recipient"]["name"] = q("محمد \u202Eکریمی\u202C \u2066x\u2069").toStdString();
    spec["extra"] = q("بند \u202Bدلخواه\u202A").toStdString();
    r = run_cli({"letter", "render", "-", "--txt"}, QByteArray::fromStdString(spec.dump()));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains(q("محمد کریمی x")));
    EXPECT_TRUE(text.contains(q("بند دلخواه")));
    // Checks every embedding/override (U+202A to U+202E) and isolate (U+2066 to U+2069) control.
    for (const char16_t c :
         {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        EXPECT_FALSE(text.contains(QChar(c))) << int(c);
}

// One letter per contact in a folder: numbered from the sender's counter in the contacts' order, contacts of one
// label kept apart (the second unlabelled contact is "مخاطب ۲"), and no file already there ever replaced.
TEST(LetterCli, MergeWritesOneLetterPerContact) {
    // The spec drops its fixed number so numbering comes from profile.next_number 7 with the given
    // prefix, and its recipient "ignored" must appear in no letter.
    QTemporaryDir dir;
    json spec_data = json::parse(SPEC);
    spec_data["header"].erase("number");
    spec_data["recipient"] = {{"name", "ignored"}};
    spec_data["profile"]["next_number"] = 7;
    spec_data["profile"]["number_prefix"] = q("م/").toStdString();
    const QString spec = dir.filePath("spec.json");
    write_bytes(spec, QByteArray::fromStdString(spec_data.dump()));
    const QString contacts = dir.filePath("contacts.json");
    // Two contacts with empty labels, to test unique labels, and one label containing a slash, to
    // test file naming.
    write_bytes(contacts, R"([{"label": "", "name": "زهرا احمدی"}, {"label": "", "name": "رضا محمدی"},
                             {"label": "شرکت/ب", "org": "شرکت ب"}])");
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));

    // Without --out or with two formats the result is 2; a missing output folder or a contacts
    // file holding no contacts gives 1, and no file is written.
    EXPECT_EQ(run_cli({"letter", "merge", spec, contacts}).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "merge", spec, contacts, "--out", out, "--pdf", "--txt"}).exit_code, 2);
    EXPECT_EQ(run_cli({"letter", "merge", spec, contacts, "--out", dir.filePath("missing")}).exit_code, 1);
    EXPECT_EQ(run_cli({"letter", "merge", spec, spec, "--out", out}).exit_code, 1); // no contacts there
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());

    const CliRun txt = run_cli({"letter", "merge", spec, contacts, "--out", out, "--txt", "--json"});
    ASSERT_EQ(txt.exit_code, 0) << txt.err.toStdString();
    const json result = json::parse(txt.out.toStdString());
    ASSERT_EQ(result["letters"].size(), 3u);
    // Three letters use numbers 7, 8 and 9, so the counter returned is 10.
    EXPECT_EQ(result["next_number"], 10);
    const char* labels[] = {"مخاطب", "مخاطب ۲", "شرکت/ب"};
    const char* names[] = {"زهرا احمدی", "رضا محمدی", "شرکت ب"};
    // Each number is the prefix, the header year and a four-digit zero-padded counter, all in
    // Persian digits.
    const char* numbers[] = {"م/۱۴۰۵/۰۰۰۷", "م/۱۴۰۵/۰۰۰۸", "م/۱۴۰۵/۰۰۰۹"};
    for (int i = 0; i < 3; ++i) {
        const json& letter = result["letters"][size_t(i)];
        EXPECT_EQ(letter["contact"], labels[i]);
        EXPECT_EQ(letter["number"], numbers[i]);
        const QString path = QString::fromStdString(letter["path"].get<std::string>());
        // Each letter lands directly in the output folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(out).absoluteFilePath());
        const QString text = QString::fromUtf8(read_bytes(path));
        EXPECT_TRUE(text.contains(q(names[i]))) << path.toStdString();
        EXPECT_TRUE(text.contains(q(numbers[i]))) << path.toStdString();
        EXPECT_FALSE(text.contains("ignored"));
    }
    // The slash in the label becomes a hyphen in the file name, followed by " — ".
    EXPECT_TRUE(QFileInfo(QString::fromStdString(result["letters"][2]["path"].get<std::string>()))
                    .fileName()
                    .startsWith(q("شرکت-ب — ")));

    // Again into the same folder: new names beside the first letters, which stay as they were.
    const QByteArray first = read_bytes(QString::fromStdString(result["letters"][0]["path"].get<std::string>()));
    // Without --json, the output is one path per line.
    const CliRun again = run_cli({"letter", "merge", spec, contacts, "--out", out, "--txt"});
    ASSERT_EQ(again.exit_code, 0) << again.err.toStdString();
    const QStringList paths = QString::fromUtf8(again.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(paths.size(), 3);
    // The second run gets " (1)" names, making six files, and the first letter's bytes are
    // unchanged.
    EXPECT_TRUE(paths[0].endsWith(" (1).txt")) << paths[0].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 6);
    EXPECT_EQ(read_bytes(QString::fromStdString(result["letters"][0]["path"].get<std::string>())), first);

    // Word by default, PDF on request.
    const QString word = dir.filePath("word");
    ASSERT_TRUE(QDir().mkpath(word));
    // With no format flag, merge writes Word files.
    const CliRun docx = run_cli({"letter", "merge", spec, contacts, "--out", word});
    ASSERT_EQ(docx.exit_code, 0) << docx.err.toStdString();
    for (const QString& path : QString::fromUtf8(docx.out).split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(path.endsWith(".docx"));
        EXPECT_TRUE(read_bytes(path).startsWith("PK"));
    }
    const CliRun pdf = run_cli({"letter", "merge", spec, contacts, "--out", word, "--pdf"});
    ASSERT_EQ(pdf.exit_code, 0) << pdf.err.toStdString();
    // With --pdf, each of the three printed paths ends in .pdf.
    EXPECT_EQ(QString::fromUtf8(pdf.out).count(".pdf\n"), 3);
}
