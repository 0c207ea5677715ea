/*
 * Checks renaming in two stages. plan_rename turns options into a RenamePlan of source and target
 * paths. apply_rename carries out a plan in two phases through temporary names, writing a journal,
 * so that recover_rename can bring back or finish a run that was cut off, using its token.
 * RenameHooks lets tests receive the token, watch progress, act between phases and choose the
 * journal folder. An exception thrown from a hook cuts a run off the way a killed process would.
 */
#include "common/user_error.h"
#include "files/file_rename.h"
#include "tests/files/files_test_util.h"
#include "text/text_helpers.h"

#include <QTemporaryDir>
#include <functional>
#include <vector>

using namespace tavindo;
using files_test::q;
using files_test::read;
using files_test::snapshot;
using files_test::write;

namespace {

// A fixed day for date stamps. Its Jalali stamp is 1404-01-01, as the cases below expect.
const QDate NOWRUZ_1404(2025, 3, 21);

// Each file's content is its own name, so reading a path later shows which file ended up there.
QStringList make_files(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        write(folder + "/" + name, name.toUtf8());
        paths << folder + "/" + name;
    }
    return paths;
}

QStringList new_names(const RenamePlan& plan) {
    QStringList names;
    for (const RenameEntry& e : plan)
        names << QFileInfo(e.target).fileName();
    return names;
}

} // namespace

TEST(PlanRename, NameExamples) {
    // Each case starts from the default options and changes only what its lambda sets. As the
    // first case shows, the defaults number from 01 with "-" and lowercase the extension.
    struct Case {
        const char* what;
        std::function<void(RenameOptions&)> set;
        QStringList files;
        QStringList expected;
    };
    // 200 characters, more than the 180 that names are cut to.
    const QString long_name(200, QChar('n'));
    const std::vector<Case> cases = {
        {"base name with running numbers and lowercased extensions",
         [](RenameOptions& o) { o.base_name = q("سفر"); },
         {"a.JPG", "b.png", "c.Txt"},
         {q("سفر-01.jpg"), q("سفر-02.png"), q("سفر-03.txt")}},
        {"no base name, no numbering: a clean name stays",
         [](RenameOptions& o) { o.numbering = false; },
         {"clean.pdf"},
         {"clean.pdf"}},
        {"reserved device name",
         [](RenameOptions& o) { o.base_name = "CON", o.numbering = false; },
         {"x.txt"},
         {"_CON.txt"}},
        {"invalid characters removed",
         [](RenameOptions& o) { o.base_name = "a:b?", o.numbering = false; },
         {"x.txt"},
         {"ab.txt"}},
        {"a long name is cut to 180 characters",
         [&](RenameOptions& o) { o.base_name = long_name, o.numbering = false; },
         {"x.txt"},
         {QString(180, QChar('n')) + ".txt"}},
        {"a name of only dots",
         [](RenameOptions& o) { o.base_name = "...", o.numbering = false; },
         {"x.txt"},
         {q("بی\u200cنام.txt")}},
        {"the same name twice gets _2, ignoring case",
         [](RenameOptions& o) { o.base_name = "report", o.numbering = false; },
         {"x.PDF", "y.pdf", "z.pdf"},
         {"report.pdf", "report_2.pdf", "report_3.pdf"}},
        {"names that only differ in case collide",
         [](RenameOptions& o) { o.base_name = "Report", o.numbering = false, o.lowercase_extension = false; },
         {"x.PDF", "y.pdf"},
         {"Report.PDF", "Report_2.pdf"}},
        {"a Jalali date stamp at the start",
         [](RenameOptions& o) {
             // The second date source gives a Jalali stamp, and the second position puts it first.
             // The same separator joins it as joins the number.
             o.base_name = q("سفر"), o.date_source = RENAME_DATE_SOURCES[1], o.date_position = RENAME_DATE_POSITIONS[1];
         },
         {"a.jpg"},
         {q("1404-01-01-سفر-01.jpg")}},
        {"a Gregorian date stamp at the end",
         [](RenameOptions& o) {
             // The third date source gives a Gregorian stamp, placed at the end by default. The
             // separator "_" joins it too.
             o.base_name = "trip", o.numbering = false, o.date_source = RENAME_DATE_SOURCES[2], o.separator = "_";
         },
         {"a.jpg"},
         {"trip_2025-03-21.jpg"}},
        {"step 0 counts as 1, digits 0 as 1",
         [](RenameOptions& o) { o.base_name = "p", o.step = 0, o.digits = 0, o.start_number = 9; },
         {"a", "b"},
         {"p-9", "p-10"}},
        {"prefix, suffix, step and digits",
         [](RenameOptions& o) {
             // keep_original_name uses each file's own stem, so base_name is ignored. Starting at
             // 1 with step 5 and 3 digits gives 001, then 006.
             o.keep_original_name = true, o.base_name = "ignored", o.prefix = "pre", o.suffix = "suf", o.step = 5,
             o.digits = 3;
         },
         {"one.md", "two.md"},
         {"pre-one-001-suf.md", "pre-two-006-suf.md"}},
        {"empty separator", [](RenameOptions& o) { o.base_name = "x", o.separator = ""; }, {"a.c"}, {"x01.c"}},
        {"title case after any non-letter",
         [](RenameOptions& o) { o.base_name = "my photo-set", o.numbering = false, o.case_mode = RENAME_CASES[3]; },
         {"a.JPG"},
         {"My Photo-Set.jpg"}},
        {"uppercase, extension kept as it is",
         [](RenameOptions& o) { o.numbering = false, o.case_mode = RENAME_CASES[2], o.lowercase_extension = false; },
         {"abc.Txt"},
         {"ABC.Txt"}},
        {"lowercase",
         [](RenameOptions& o) { o.numbering = false, o.case_mode = RENAME_CASES[1]; },
         {"MiXed.TXT"},
         {"mixed.txt"}},
        {"space replacement",
         [](RenameOptions& o) { o.base_name = "a b  c", o.space_replacement = "_"; },
         {"x.txt"},
         {"a_b__c-01.txt"}},
        {"new extension with or without its dot",
         [](RenameOptions& o) { o.numbering = false, o.new_extension = ".JPEG"; },
         {"a.jpg", "b"},
         {"a.jpeg", "b.jpeg"}},
        {"new extension without a dot, case kept",
         [](RenameOptions& o) { o.numbering = false, o.new_extension = "Md", o.lowercase_extension = false; },
         {"readme.txt"},
         {"readme.Md"}},
        {"a hidden file's whole name is its stem; cleaning drops the leading dot",
         [](RenameOptions& o) { o.suffix = "x"; },
         {".profile"},
         {"profile-01-x"}},
        {"sorted by name, ignoring case",
         [](RenameOptions& o) { o.base_name = "s", o.sort_by = RENAME_SORTS[1]; },
         {"b.txt", "A.txt", "c.txt"},
         {"s-01.txt", "s-02.txt", "s-03.txt"}},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so names from one case cannot collide with another's.
        QTemporaryDir dir;
        RenameOptions options;
        c.set(options);
        const QStringList paths = make_files(dir.path(), c.files);
        const RenamePlan plan = plan_rename(paths, options, NOWRUZ_1404);
        EXPECT_EQ(new_names(plan), c.expected) << c.what;
    }
}

TEST(PlanRename, SortedPlansKeepTheSortOrder) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // Sizes are 30, 1 and 10 bytes. The fifth sort orders by size, smallest first, as the expected
    // sources show.
    write(d + "/big", QByteArray(30, 'x'));
    write(d + "/small", "x");
    write(d + "/middle", QByteArray(10, 'x'));
    RenameOptions o;
    o.base_name = "f";
    o.sort_by = RENAME_SORTS[4];
    const RenamePlan plan = plan_rename({d + "/big", d + "/small", d + "/middle", d + "/big"}, o);
    ASSERT_EQ(plan.size(), 3u); // a path given twice counts once
    EXPECT_EQ(plan[0].source, d + "/small");
    EXPECT_EQ(plan[1].source, d + "/middle");
    EXPECT_EQ(plan[2].source, d + "/big");
}

// A typed part that could put in a path separator, a NUL or a line break is refused outright, not
// cleaned. So are extensions with a second dot, only dots, a space or more than 16 characters, and
// bare "." or ".." names when cleaning is off.
TEST(PlanRename, TypedPartsCannotLeaveTheFolder) {
    struct Case {
        const char* what;
        std::function<void(RenameOptions&)> set;
    };
    const std::vector<Case> refused = {
        {"slash in the base name", [](RenameOptions& o) { o.base_name = "../up"; }},
        {"backslash in the prefix", [](RenameOptions& o) { o.prefix = "a\\b"; }},
        {"slash as separator", [](RenameOptions& o) { o.separator = "/"; }},
        {"slash as space replacement", [](RenameOptions& o) { o.space_replacement = "/"; }},
        {"NUL in the suffix", [](RenameOptions& o) { o.suffix = QString(QChar(0)); }},
        {"line break in the suffix", [](RenameOptions& o) { o.suffix = "a\nb"; }},
        {"extension with a slash", [](RenameOptions& o) { o.new_extension = "a/b"; }},
        {"extension with a second dot", [](RenameOptions& o) { o.new_extension = "tar.gz"; }},
        {"extension of only a dot", [](RenameOptions& o) { o.new_extension = "."; }},
        {"extension of two dots", [](RenameOptions& o) { o.new_extension = ".."; }},
        {"extension too long", [](RenameOptions& o) { o.new_extension = QString(17, QChar('x')); }},
        {"extension with a space", [](RenameOptions& o) { o.new_extension = "a b"; }},
        {"a name of one dot without cleaning",
         [](RenameOptions& o) { o.base_name = ".", o.numbering = false, o.sanitize = false; }},
        {"a name of two dots without cleaning",
         [](RenameOptions& o) { o.base_name = "..", o.numbering = false, o.sanitize = false; }},
    };
    QTemporaryDir dir;
    const QStringList paths = make_files(dir.path(), {"noext"});
    for (const Case& c : refused) {
        RenameOptions o;
        c.set(o);
        EXPECT_THROW(plan_rename(paths, o), UserError) << c.what;
    }
    RenameOptions allowed;
    // The allowed cases mark the edge: underscore, hyphen and digits are fine, and exactly 16
    // characters still pass.
    allowed.new_extension = q("tar_gz-1");
    EXPECT_NO_THROW(plan_rename(paths, allowed));
    allowed.new_extension = QString(16, QChar('x'));
    EXPECT_NO_THROW(plan_rename(paths, allowed));
}

TEST(PlanRename, CreationDatesSayWhenTheyCameFromTheModificationTime) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.txt";
    write(path, "a");
    RenameOptions o;
    // The fifth date source asks for the creation date. Where the file system gives no birth time,
    // the modification time is used and the entry flags that.
    o.date_source = RENAME_DATE_SOURCES[4];
    const RenamePlan plan = plan_rename({path}, o);
    const bool has_birth = QFileInfo(path).birthTime().isValid();
    EXPECT_EQ(plan[0].date_from_modification, !has_birth);
    const QDateTime used = has_birth ? QFileInfo(path).birthTime() : QFileInfo(path).lastModified();
    EXPECT_TRUE(new_names(plan)[0].contains(used.toLocalTime().date().toString("yyyy-MM-dd")));
    // A file that cannot be read takes today's date.
    EXPECT_EQ(_date_stamp(RENAME_DATE_SOURCES[3], dir.path() + "/missing", NOWRUZ_1404), "1404-01-01");
    EXPECT_EQ(_date_stamp(RENAME_DATE_SOURCES[0], path, NOWRUZ_1404), "");
}

// A swap, a chain to a new name and a case-only change run together. Progress is reported twice
// per entry, so four entries give eight steps, ending at 808 (done 8 of 8). No temporary remains.
TEST(ApplyRename, SwapsChainsAndCaseOnlyRenames) {
    QTemporaryDir dir;
    const QString d = dir.path();
    make_files(d, {"a", "b", "c", "lower.txt"});
    const RenamePlan plan = {
        {d + "/a", d + "/b"}, {d + "/b", d + "/a"}, {d + "/c", d + "/d"}, {d + "/lower.txt", d + "/LOWER.txt"}};
    std::vector<int> steps;
    RenameHooks hooks;
    hooks.progress = [&](int done, int total, const QString&) { steps.push_back(done * 100 + total); };
    const RenameResult result = apply_rename(plan, hooks);
    EXPECT_EQ(result.renamed, 4);
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps.back(), 808);
    EXPECT_EQ(read(d + "/a"), "b");
    EXPECT_EQ(read(d + "/b"), "a");
    EXPECT_EQ(read(d + "/d"), "c");
    EXPECT_EQ(read(d + "/LOWER.txt"), "lower.txt");
    EXPECT_EQ(snapshot(d).size(), 4u);
}

TEST(ApplyRename, ANameTakenMeanwhileGetsTheNextFreeOne) {
    QTemporaryDir dir;
    const QString d = dir.path();
    make_files(d, {"a.txt"});
    RenameHooks hooks;
    // b.txt is taken while the sources sit under temporary names, so the file gets the next free
    // form, with " (1)" before the extension.
    hooks.between_phases = [&] { write(d + "/b.txt", "intruder"); };
    const RenameResult result = apply_rename({{d + "/a.txt", d + "/b.txt"}}, hooks);
    EXPECT_EQ(result.renamed, 1);
    EXPECT_EQ(read(d + "/b.txt"), "intruder");
    EXPECT_EQ(read(d + "/b (1).txt"), "a.txt");
}

TEST(ApplyRename, ANameAtTheLengthLimitTakenMeanwhileGetsAShortenedFreeName) {
    QTemporaryDir dir;
    const QString d = dir.path();
    make_files(d, {"a.txt"});
    // The new name is taken meanwhile and so long that " (1)" does not fit beside it: the stem gives way, as
    // it does when a plan is made, instead of the file failing with "name too long".
    const QString target = d + "/" + QString(253, QChar('t'));
    RenameHooks hooks;
    hooks.between_phases = [&] {
        write(target, "took the new name");
        write(d + "/a.txt", "took the old name");
    };
    // Both the new name and the old name are taken meanwhile, so the file can neither land nor go
    // back. 253 bytes plus " (1)" would be 257, which is over 255.
    const RenameResult result = apply_rename({{d + "/a.txt", target}}, hooks);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
    EXPECT_EQ(result.renamed, 1);
    EXPECT_TRUE(result.left_temporaries.isEmpty());
    ASSERT_EQ(result.placed.size(), 1u);
    const QString given = QFileInfo(result.placed[0].target).fileName();
    EXPECT_TRUE(given.endsWith(" (1)")) << given.toStdString();
    EXPECT_LE(given.toUtf8().size(), 255);
    EXPECT_EQ(read(result.placed[0].target), "a.txt");
    EXPECT_EQ(read(d + "/a.txt"), "took the old name");
    EXPECT_EQ(read(target), "took the new name");
    EXPECT_EQ(snapshot(d).size(), 3u);
}

TEST(ApplyRename, ATargetOutsideTheFolderIsRefused) {
    QTemporaryDir dir;
    const QString d = dir.path();
    make_files(d, {"a", "b"});
    QDir(d).mkdir("sub");
    // A target in a subfolder, and one climbing out with "..", are each refused, and neither file
    // moves.
    const RenameResult result = apply_rename({{d + "/a", d + "/sub/a"}, {d + "/b", d + "/sub/../.."}});
    EXPECT_EQ(result.renamed, 0);
    EXPECT_EQ(result.errors.size(), 2);
    EXPECT_EQ(read(d + "/a"), "a");
    EXPECT_EQ(read(d + "/b"), "b");
}

// A long Persian base name is shortened in its stem to the name length bound (a Persian letter is two bytes;
// file systems take 255), keeping the numbers that tell the files apart — with and without the cleaning.
TEST(PlanRename, LongNamesAreShortenedInTheStemAndKeepTheirNumbers) {
    // Run with and without cleaning. The 170 two-byte letters overflow the bound, and only that
    // base part is shortened.
    for (const bool sanitize : {true, false}) {
        QTemporaryDir dir;
        const QString d = dir.path();
        make_files(d, {"a.jpg", "b.jpg", "c.jpg"});
        RenameOptions o;
        o.base_name = QString(170, QChar(0x0633));
        o.prefix = "سفر";
        o.suffix = "end";
        o.sanitize = sanitize;
        const RenamePlan plan = plan_rename({d + "/a.jpg", d + "/b.jpg", d + "/c.jpg"}, o);
        const QStringList names = new_names(plan);
        ASSERT_EQ(names.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The stem may end up one byte under the bound, because a two-byte letter cannot be
            // split.
            EXPECT_LE(QFileInfo(names[i]).completeBaseName().toUtf8().size(), FILENAME_MAX_BYTES);
            EXPECT_GE(QFileInfo(names[i]).completeBaseName().toUtf8().size(), FILENAME_MAX_BYTES - 1); // cut no more
            EXPECT_TRUE(names[i].startsWith("سفر-")) << names[i].toStdString();
            EXPECT_TRUE(names[i].endsWith(QStringLiteral("-%1-end.jpg").arg(i + 1, 2, 10, QLatin1Char('0'))))
                << names[i].toStdString();
        }
        const RenameResult result = apply_rename(plan);
        EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
    }
}

TEST(ApplyRename, NamesUpToTheFileSystemLimitAreRenamed) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // 255 bytes: the longest name the file system takes; a temporary name built from it would not fit.
    const QString longest = QString(127, QChar(0x0633)) + "x"; // 254 + 1 bytes in UTF-8
    const QString other = QString(126, QChar(0x0645)) + "abc"; // 252 + 3 bytes
    ASSERT_EQ(longest.toUtf8().size(), 255);
    ASSERT_EQ(other.toUtf8().size(), 255);
    make_files(d, {longest, "short.txt"});
    // The second entry takes the name the first gives up, so the run has to free that name before
    // using it.
    const RenameResult result =
        apply_rename({{d + "/" + longest, d + "/" + other}, {d + "/short.txt", d + "/" + longest}});
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
    EXPECT_EQ(result.renamed, 2);
    EXPECT_EQ(read(d + "/" + other), longest.toUtf8());
    EXPECT_EQ(read(d + "/" + longest), "short.txt");
    EXPECT_EQ(snapshot(d).size(), 2u);
}

TEST(PlanRename, ANameHeldByAnotherFileIsPlannedAsTheRunWillGiveIt) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // report.pdf and report (1).pdf are held by files outside the plan, so the next free form the
    // run would give is (2).
    make_files(d, {"report.pdf", "report (1).pdf", "a.pdf", "b.pdf", "c.pdf"});
    RenameOptions o;
    o.base_name = "report";
    o.numbering = false;
    // a and b both map to "report.pdf", which a file outside the plan holds; c keeps "report_2.pdf" free.
    const RenamePlan plan = plan_rename({d + "/a.pdf", d + "/b.pdf"}, o);
    EXPECT_EQ(new_names(plan), (QStringList{"report (2).pdf", "report_2.pdf"}));
    // A file of the plan gives its name up: no "(n)" for the name it frees.
    const RenamePlan swap = plan_rename({d + "/c.pdf", d + "/report.pdf"}, o);
    EXPECT_EQ(new_names(swap), (QStringList{"report.pdf", "report_2.pdf"}));

    // Applying places each file exactly at its planned target.
    const RenameResult result = apply_rename(plan);
    ASSERT_EQ(result.placed.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(result.placed[i].target, plan[i].target);
    EXPECT_EQ(read(d + "/report.pdf"), "report.pdf");
    EXPECT_EQ(read(d + "/report (2).pdf"), "a.pdf");
    EXPECT_EQ(read(d + "/report_2.pdf"), "b.pdf");
}

namespace {

// A run cut off by an exception thrown from a hook, as a killed process would leave it.
struct CutOff {};

} // namespace

TEST(RecoverRename, ARunCutOffInPhaseOneGoesBackToTheOldNames) {
    QTemporaryDir dir, journals;
    const QString d = dir.path();
    make_files(d, {"a", "b", "c"});
    const auto before = snapshot(d);
    RenameHooks hooks;
    hooks.journal_folder = journals.path();
    QString token;
    // The token names this run's journal, and it is delivered before any file moves.
    hooks.before_phase_one = [&](const QString& t) { token = t; };
    // Thrown on the second progress step, during phase one, after two files went to temporary
    // names.
    hooks.progress = [](int done, int, const QString&) {
        if (done == 2)
            throw CutOff{};
    };
    EXPECT_THROW(apply_rename({{d + "/a", d + "/b"}, {d + "/b", d + "/c"}, {d + "/c", d + "/a"}}, hooks), CutOff);
    ASSERT_EQ(snapshot(d).count("a") + snapshot(d).count("b"), 0u); // two files under temporary names
    // Recovery reads the journal, puts both files back under their old names and removes the
    // journal.
    const RenameResult result = recover_rename(token, journals.path());
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
    EXPECT_EQ(snapshot(d), before);
    EXPECT_FALSE(QFileInfo::exists(rename_journal_path(journals.path(), token)));
}

TEST(RecoverRename, ARunStillGoingIsNotRecovered) {
    QTemporaryDir dir, journals;
    const QString d = dir.path();
    make_files(d, {"a", "b"});
    RenameHooks hooks;
    hooks.journal_folder = journals.path();
    QString token;
    bool refused = false;
    hooks.before_phase_one = [&](const QString& t) { token = t; };
    // While the run holds its journal, recovery is refused with a UserError saying the run is in
    // progress. The run itself then finishes.
    hooks.between_phases = [&] {
        try {
            recover_rename(token, journals.path());
        } catch (const UserError& e) {
            refused = e.message().contains(QStringLiteral("در جریان"));
        }
    };
    const RenameResult result = apply_rename({{d + "/a", d + "/b"}, {d + "/b", d + "/a"}}, hooks);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
    EXPECT_EQ(read(d + "/a"), QByteArray("b"));
    EXPECT_EQ(read(d + "/b"), QByteArray("a"));
    EXPECT_TRUE(QDir(journals.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // journal and lock gone
}

TEST(RecoverRename, ARunCutOffBetweenThePhasesIsFinished) {
    QTemporaryDir dir, journals;
    const QString d = dir.path();
    make_files(d, {"a", "b", "c", "held"});
    RenameHooks hooks;
    hooks.journal_folder = journals.path();
    QString token;
    hooks.before_phase_one = [&](const QString& t) { token = t; };
    // Thrown after all files went to temporary names, with x taken meanwhile.
    hooks.between_phases = [&] {
        write(d + "/x", "took x meanwhile");
        throw CutOff{};
    };
    EXPECT_THROW(apply_rename({{d + "/a", d + "/b"}, {d + "/b", d + "/a"}, {d + "/c", d + "/x"}}, hooks), CutOff);
    // A journal past phase one is finished forward: the swap completes, and c goes to "x (1)". a,
    // b, held, x and x (1) make five files.
    const RenameResult result = recover_rename(token, journals.path());
    EXPECT_EQ(result.renamed, 3);
    EXPECT_EQ(read(d + "/a"), "b");
    EXPECT_EQ(read(d + "/b"), "a");
    EXPECT_EQ(read(d + "/x"), "took x meanwhile");
    EXPECT_EQ(read(d + "/x (1)"), "c");
    EXPECT_EQ(snapshot(d).size(), 5u);
    EXPECT_FALSE(QFileInfo::exists(rename_journal_path(journals.path(), token)));
    // Once done, the token names nothing any more.
    EXPECT_THROW(recover_rename(token, journals.path()), UserError);
}

TEST(RecoverRename, TokensAndJournalsAreChecked) {
    QTemporaryDir dir, journals;
    // An empty token, a path, seven characters, ten characters and a non-hex G are all refused.
    // Eight hex digits, such as 0123abcd, pass.
    for (const QString bad : {"", "../../x", "0123456", "0123456G", "0123456789"})
        EXPECT_THROW(recover_rename(bad, journals.path()), UserError) << bad.toStdString();
    // A journal naming a path that is none of our temporary names is ignored.
    const QString d = dir.path();
    make_files(d, {"victim"});
    // The journal claims that victim is a temporary of this run. The name lacks the run's
    // temporary form, so recovery renames nothing.
    write(rename_journal_path(journals.path(), "0123abcd"),
          ("{\"token\":\"0123abcd\",\"state\":\"phase-two\",\"entries\":[{\"source\":\"" + d + "/x\",\"temporary\":\"" +
           d + "/victim\",\"target\":\"" + d + "/y\"}]}")
              .toUtf8());
    const RenameResult result = recover_rename("0123abcd", journals.path());
    EXPECT_EQ(result.renamed, 0);
    EXPECT_EQ(read(d + "/victim"), "victim");
    // A journal that is not JSON makes recovery throw.
    write(rename_journal_path(journals.path(), "0123abce"), "not json");
    EXPECT_THROW(recover_rename("0123abce", journals.path()), UserError);
}

TEST(ApplyRename, AJournalThatCannotBeWrittenStopsTheRunBeforeAnyFileMoves) {
    QTemporaryDir dir;
    const QString d = dir.path();
    make_files(d, {"a", "not-a-folder"});
    RenameHooks hooks;
    // The journal folder would sit under a plain file, so it cannot be created, and the run stops
    // before touching a.
    hooks.journal_folder = d + "/not-a-folder/journals";
    EXPECT_THROW(apply_rename({{d + "/a", d + "/b"}}, hooks), UserError);
    EXPECT_EQ(read(d + "/a"), "a");
    EXPECT_EQ(snapshot(d).size(), 2u);
}

TEST(RenameOptions, RoundTripsAndReadsDefensively) {
    RenameOptions o;
    o.base_name = q("سفر");
    o.case_mode = RENAME_CASES[3];
    o.step = 4;
    EXPECT_EQ(RenameOptions::from_dict(o.to_dict()).to_dict(), o.to_dict());
    // Values of the wrong type or outside the known list fall back to defaults: step 1 and the
    // first case mode. Valid keys such as numbering are kept. An array, which is not an object,
    // gives all defaults.
    const RenameOptions damaged =
        RenameOptions::from_dict(ordered_json{{"step", "x"}, {"case_mode", "nonsense"}, {"numbering", false}});
    EXPECT_EQ(damaged.step, 1);
    EXPECT_EQ(damaged.case_mode, RENAME_CASES[0]);
    EXPECT_FALSE(damaged.numbering);
    EXPECT_EQ(RenameOptions::from_dict(ordered_json::array()).to_dict(), RenameOptions().to_dict());
}

TEST(RecoverRename, ADamagedJournalStillBringsBackEveryFileItNames) {
    QTemporaryDir dir, journals;
    const QString d = dir.path();
    make_files(d, {"a", "b", "c"});
    RenameHooks hooks;
    hooks.journal_folder = journals.path();
    QString token;
    hooks.before_phase_one = [&](const QString& t) { token = t; };
    hooks.between_phases = [&] { throw CutOff{}; };
    // Cut off between phases, all three files are under temporary names.
    EXPECT_THROW(apply_rename({{d + "/a", d + "/x"}, {d + "/b", d + "/y"}, {d + "/c", d + "/z"}}, hooks), CutOff);
    ASSERT_EQ(snapshot(d).size(), 3u);
    ASSERT_EQ(snapshot(d).count("a") + snapshot(d).count("b") + snapshot(d).count("c"), 0u);

    // The journal is cut inside the third entry: the first two old names are still there.
    const QString journal = rename_journal_path(journals.path(), token);
    QByteArray bytes = read(journal);
    // Three nested searches find the third "source" key. That key with its quotes is 8 bytes, so
    // cutting 12 bytes after its start ends inside the path value.
    const int third = bytes.indexOf("\"source\"", bytes.indexOf("\"source\"", bytes.indexOf("\"source\"") + 1) + 1);
    ASSERT_GT(third, 0);
    bytes.truncate(third + 12);
    write(journal, bytes);

    // Listed first, with what a recovery would do.
    const std::vector<UnfinishedRename> runs = describe_unfinished_renames(journals.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].token, token);
    EXPECT_TRUE(runs[0].journal_damaged);
    EXPECT_FALSE(runs[0].finishes);
    ASSERT_EQ(runs[0].restores.size(), 2u);
    EXPECT_EQ(QFileInfo(runs[0].restores[0].target).fileName(), "a");
    EXPECT_EQ(QFileInfo(runs[0].restores[1].target).fileName(), "b");
    ASSERT_EQ(runs[0].unknown.size(), 1u);
    EXPECT_EQ(QFileInfo(runs[0].unknown[0]).fileName(), QString(RENAME_TEMP_MARKER) + token + ".3");

    // Recovery restores a and b, leaves the third file under its temporary name, and reports it as
    // one error and one leftover.
    const RenameResult result = recover_rename(token, journals.path());
    EXPECT_EQ(read(d + "/a"), "a");
    EXPECT_EQ(read(d + "/b"), "b");
    EXPECT_EQ(result.left_temporaries.size(), 1);
    EXPECT_EQ(read(runs[0].unknown[0]), "c"); // left where it is, and reported
    EXPECT_EQ(result.errors.size(), 1);
}
