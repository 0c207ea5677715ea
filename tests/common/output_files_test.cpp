/*
 * Tests for writing output files without losing data already on disk. They cover picking a free
 * numbered name, writing through a temporary that is renamed into place, refusing targets that are
 * not regular files or that are an input, and cleaning up leftover temporaries. The helpers
 * create, read and list scratch files; the listing includes hidden names, so a leftover temporary
 * shows up in it. Several tests set umask to 0 around one call and restore it right after, so the
 * modes checked come from the code under test alone.
 */
#include "common/output_files.h"
#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tavindo;

namespace {

// An ASSERT in a void helper ends only this helper, not the calling test, though the failure is
// still recorded.
void touch(const QString& path, const QByteArray& data = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing or unreadable file reads as empty bytes, so comparisons fail instead of the test
// stopping.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are listed too and sorted by name, so a stray dot-named temporary
// beside the target makes the list differ.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

} // namespace

// Cases run in order against one folder, and each expected name depends on the ones before.
// get_unique_path reserves every name it hands out even when nothing is written, so asking for
// notes twice gives notes, then notes (1). With a.jpg and a (1).jpg on disk the first free name is
// a (2).jpg. A leading dot stays in the stem (.profile (1)), and only the last suffix is split off
// (x.tar (1).gz).
TEST(UniquePath, TableOfNames) {
    QTemporaryDir dir;
    const QString d = dir.path();
    touch(d + "/a.jpg");
    touch(d + "/a (1).jpg");
    struct Case {
        QString asked, expected;
    };
    const std::vector<Case> cases =
        {
            {"a.jpg", "a (2).jpg"},   {"notes", "notes"},
            {"notes", "notes (1)"}, // reserved by the line above, though never written
            {".profile", ".profile"}, {".profile", ".profile (1)"},
            {"x.tar.gz", "x.tar.gz"}, {"x.tar.gz", "x.tar (1).gz"},
        };
    for (const Case& c : cases)
        EXPECT_EQ(get_unique_path(d + "/" + c.asked), d + "/" + c.expected) << c.asked.toStdString();
}

// Eight threads ask eight times each for the same target, two levels below a folder that does not
// exist yet. All 64 answers must differ, and the missing folders must have been made.
TEST(UniquePath, CreatesTheFolderAndNeverHandsOutANameTwiceAcrossThreads) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/sub/deeper/photo.jpg";
    std::vector<QString> got(64);
    std::vector<QThread*> threads;
    for (int t = 0; t < 8; ++t)
        threads.push_back(QThread::create([&, t] {
            for (int i = 0; i < 8; ++i)
                got[std::size_t(t * 8 + i)] = get_unique_path(target);
        }));
    for (QThread* t : threads)
        t->start();
    // Each thread is waited for before it is deleted, and all are done before the results are
    // read.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(std::set<QString>(got.begin(), got.end()).size(), got.size());
    EXPECT_TRUE(QFileInfo(dir.path() + "/sub/deeper").isDir());
}

// After two writes only the second content remains, and the listing holds the target alone, so no
// temporary was left behind.
TEST(AtomicWrite, ReplacesAndLeavesNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/book.json";
    write_file_atomic(path, "one");
    write_file_atomic(path, "two");
    EXPECT_EQ(read_all(path), "two");
    EXPECT_EQ(entries(dir.path()), QStringList{"book.json"});
}

// owner_only gives 0600 even though umask 0 would let a plain file be created wider.
TEST(AtomicWrite, OwnerOnlyModeEvenUnderAnOpenUmask) {
    QTemporaryDir dir;
    const mode_t old = ::umask(0);
    const QString path = dir.path() + "/secret";
    WriteOptions owner_only;
    owner_only.owner_only = true;
    write_file_atomic(path, "s", owner_only);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A fifo, a folder, a link to the fifo and a device are all refused; the fifo still exists
// afterwards, so it was neither replaced nor removed.
TEST(AtomicWrite, RefusesEverythingButRegularFiles) {
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.path() + "/folder";
    QDir().mkpath(folder);
    const QString link_to_fifo = dir.path() + "/link";
    QFile::link(fifo, link_to_fifo);
    for (const QString& target : {fifo, folder, link_to_fifo, QStringLiteral("/dev/null")})
        EXPECT_THROW(write_file_atomic(target, "data"), UserError) << target.toStdString();
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

// The write lands in the file the link points to, and the link itself stays a link.
TEST(AtomicWrite, FollowsALinkToARegularFileAndKeepsTheLink) {
    QTemporaryDir dir;
    const QString real = dir.path() + "/real.txt";
    const QString link = dir.path() + "/link.txt";
    touch(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    write_file_atomic(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read_all(real), "new");
}

// A dangling link, a link to a folder and a two-link loop are refused by both calls, and nothing
// is created at the dangling link's target. A chain of two links resolves to the real file at its
// end, and a path that does not exist yet resolves to itself.
TEST(AtomicWrite, ALinkIsFollowedToAnExistingRegularFileOnly) {
    QTemporaryDir dir;
    const QString d = dir.path();
    QDir().mkpath(d + "/folder");
    ASSERT_TRUE(QFile::link(d + "/missing.txt", d + "/dangling"));
    ASSERT_TRUE(QFile::link(d + "/folder", d + "/to-folder"));
    ASSERT_TRUE(QFile::link(d + "/loop-b", d + "/loop-a"));
    ASSERT_TRUE(QFile::link(d + "/loop-a", d + "/loop-b"));
    for (const char* name : {"/dangling", "/to-folder", "/loop-a"}) {
        EXPECT_THROW(write_file_atomic(d + name, "data"), UserError) << name;
        EXPECT_THROW(resolve_write_target(d + name), UserError) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(d + "/missing.txt")); // nothing was created where the link points
    EXPECT_TRUE(QFileInfo(d + "/dangling").isSymLink());
    touch(d + "/real.txt");
    ASSERT_TRUE(QFile::link(d + "/real.txt", d + "/hop1"));
    ASSERT_TRUE(QFile::link(d + "/hop1", d + "/hop2"));
    EXPECT_EQ(resolve_write_target(d + "/hop2"), d + "/real.txt");
    EXPECT_EQ(resolve_write_target(d + "/new.txt"), d + "/new.txt");
}

// A missing folder, a missing nested folder and a plain file are each refused with a message
// naming the path, and the missing folder is never created. require_output_file_folder checks only
// the parent, so a bare relative name passes.
TEST(OutputFolder, AMissingFolderIsRefusedAndNamed) {
    QTemporaryDir dir;
    touch(dir.path() + "/file");
    for (const QString& folder : {dir.path() + "/missing", dir.path() + "/missing/deeper", dir.path() + "/file"}) {
        try {
            require_output_folder(folder);
            FAIL() << folder.toStdString();
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains(folder)) << e.what();
        }
        EXPECT_FALSE(QFileInfo(dir.path() + "/missing").exists());
    }
    EXPECT_NO_THROW(require_output_folder(dir.path()));
    EXPECT_NO_THROW(require_output_file_folder(dir.path() + "/new.pdf"));
    EXPECT_NO_THROW(require_output_file_folder("relative-name.pdf"));
    EXPECT_THROW(require_output_file_folder(dir.path() + "/missing/new.pdf"), UserError);
}

// With the original on disk, the first two names handed out are exactly numbered_path with 1 and
// then 2, for plain, dot-leading, double-suffix and suffixless names.
TEST(UniquePath, NumberedPathIsTheNameGetUniquePathHandsOut) {
    QTemporaryDir dir;
    for (const QString name : {"a.jpg", ".profile", "x.tar.gz", "notes"}) {
        const QString path = dir.path() + "/" + name;
        touch(path);
        EXPECT_EQ(get_unique_path(path), numbered_path(path, 1)) << name.toStdString();
        EXPECT_EQ(get_unique_path(path), numbered_path(path, 2)) << name.toStdString();
    }
    EXPECT_EQ(numbered_path("report.pdf", 3), "report (3).pdf");
}

// The folder does not exist. The message must be the Persian one and must not carry the system's
// English error text.
TEST(AtomicWrite, MissingFolderIsAPersianError) {
    try {
        write_file_atomic("/nonexistent-folder-xyz/a.txt", "x");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ذخیره نشد")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("No such"))) << e.what();
    }
}

// The marked name is dot, target name, TEMP_MARKER, then a random tail; a user's file that merely
// looks temporary is kept.
TEST(AbandonedTemporaries, OnlyOurMarkedNamesAreRemoved) {
    QTemporaryDir dir;
    const QString ours = dir.path() + "/.book.json" + QLatin1String(TEMP_MARKER) + "AbC123";
    const QString users = dir.path() + "/out.tmp.backup";
    touch(ours);
    touch(users);
    remove_abandoned_temporaries(dir.path(), 0);
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(users));
}

// The move into an occupied name fails with an error text and leaves b's content as it was; the
// move into the free name c succeeds and a is gone.
TEST(RenameNoReplace, NeverReplacesAndMovesWhenFree) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c";
    touch(a, "A");
    touch(b, "B");
    QString error;
    EXPECT_FALSE(rename_no_replace(a, b, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read_all(b), "B");
    EXPECT_TRUE(rename_no_replace(a, c));
    EXPECT_EQ(read_all(c), "A");
    EXPECT_FALSE(QFileInfo::exists(a));
}

// Each set-aside copy gets its own stamped name beginning with the store path and .damaged-, so
// the second never overwrites the first and both keep their bytes.
TEST(SetAsideDamaged, RenamesWithAStampAndNeverOverwritesAnEarlierOne) {
    QTemporaryDir dir;
    const QString store = dir.path() + "/presets.json";
    touch(store, "{bad");
    const QString first = set_aside_damaged(store);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(store + ".damaged-"));
    EXPECT_FALSE(QFileInfo::exists(store));
    touch(store, "{worse");
    const QString second = set_aside_damaged(store);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(read_all(first), "{bad");
    EXPECT_EQ(read_all(second), "{worse");
}

// A link to the input and a path with ./ both name the same file and are refused; a different file
// in the same folder passes.
TEST(EnsureNotInput, RefusesTheSameFileUnderAnotherName) {
    QTemporaryDir dir;
    const QString in = dir.path() + "/in.pdf";
    touch(in);
    const QString link = dir.path() + "/alias.pdf";
    QFile::link(in, link);
    EXPECT_THROW(ensure_not_input(link, {in}), UserError);
    EXPECT_THROW(ensure_not_input(dir.path() + "/./in.pdf", {in}), UserError);
    EXPECT_NO_THROW(ensure_not_input(dir.path() + "/out.pdf", {in}));
}

// Both levels are created, and the deeper folder has 0700 even under umask 0.
TEST(MakeFolder, OwnerOnlyFoldersHaveTheirModeFromTheStart) {
    QTemporaryDir dir;
    const mode_t old = ::umask(0);
    const QString path = dir.path() + "/x/y";
    EXPECT_TRUE(make_folder(path, true));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Only dot, a.vault, the marker and a six-character tail match, whatever the tail holds. Another
// target's temporary, a name without the leading dot and marker, and an eight-character tail are
// all kept.
TEST(OutputFiles, TemporariesOfOneTargetAreRemovedWhateverTheirAge) {
    QTemporaryDir dir;
    const QStringList names = {".a.vault.tavindo-tmp.Ab12Cd", ".a.vault.tavindo-tmp.zzzzzz",
                               ".b.vault.tavindo-tmp.Ab12Cd", "a.vault.tmp.Ab12Cd", ".a.vault.tavindo-tmp.toolong1"};
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    remove_temporaries_of(dir.filePath("a.vault"));
    EXPECT_FALSE(QFile::exists(dir.filePath(".a.vault.tavindo-tmp.Ab12Cd")));
    EXPECT_FALSE(QFile::exists(dir.filePath(".a.vault.tavindo-tmp.zzzzzz")));
    for (const char* kept : {".b.vault.tavindo-tmp.Ab12Cd", "a.vault.tmp.Ab12Cd", ".a.vault.tavindo-tmp.toolong1"})
        EXPECT_TRUE(QFile::exists(dir.filePath(kept))) << kept;
}

// The name was free when chosen, but the file appeared before the write. The write throws, leaves
// the other content intact and leaves no temporary behind.
TEST(OutputFiles, ANewNameTakenMeanwhileByAnotherProgramIsNeverReplaced) {
    QTemporaryDir dir;
    const QString fresh = get_unique_path(dir.filePath(QStringLiteral("نامه.docx")));
    touch(fresh, "another program's letter"); // created between the choice of the name and the write
    EXPECT_THROW(write_file_atomic(fresh, "ours"), UserError);
    EXPECT_EQ(read_all(fresh), QByteArray("another program's letter"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("نامه.docx")}); // no temporary left

    // Written once, the name is ours: saving again replaces our own file.
    const QString mine = get_unique_path(dir.filePath(QStringLiteral("گزارش.txt")));
    write_file_atomic(mine, "first");
    write_file_atomic(mine, "second");
    EXPECT_EQ(read_all(mine), QByteArray("second"));
}

// With replace off, the first write to an absent path succeeds, the second throws, and the first
// content and a clean folder remain.
TEST(OutputFiles, WithoutReplaceAnExistingFileIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    WriteOptions keep;
    keep.replace = false;
    write_file_atomic(path, "new", keep);
    EXPECT_EQ(read_all(path), QByteArray("new"));
    EXPECT_THROW(write_file_atomic(path, "again", keep), UserError);
    EXPECT_EQ(read_all(path), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.txt")});
}

// Each 0x06A9 letter is 2 bytes in UTF-8. Adding " (1234)" (7 bytes) to the 254-byte name would
// give 261 bytes, so the stem must shrink to at most 255 − 4 − 7 = 244 bytes, that is 122 letters,
// while keeping at least 100 letters and the whole suffix.
TEST(UniquePath, ANameAtTheFileSystemLimitGetsAFreeNameThatFits) {
    QTemporaryDir dir;
    // 127 Persian letters (254 bytes) and ".p": 256 bytes would be too long, so 125 letters + ".pdf" = 254 bytes.
    const QString stem = QString(125, QChar(0x06A9));
    const QString name = stem + ".pdf";
    ASSERT_EQ(QFile::encodeName(name).size(), 254);
    const QString path = dir.filePath(name);
    touch(path);
    for (int n : {1, 12, 1234}) {
        const QString numbered = numbered_path(path, n);
        const QString file_name = QFileInfo(numbered).fileName();
        EXPECT_LE(QFile::encodeName(file_name).size(), 255) << n;
        EXPECT_TRUE(file_name.endsWith(QStringLiteral(" (%1).pdf").arg(n))) << file_name.toStdString();
        EXPECT_TRUE(file_name.startsWith(QString(100, QChar(0x06A9))));
    }
    // The free name is one the file system takes.
    const QString unique = get_unique_path(path);
    EXPECT_NE(unique, path);
    write_file_atomic(unique, "second");
    EXPECT_EQ(read_all(unique), "second");
    EXPECT_EQ(read_all(path), "x");
}
