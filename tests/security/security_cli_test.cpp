/*
 * Runs the built command-line program (TAVINDO_CLI) as a child process and checks its exit code,
 * standard output and trimmed standard error for the password and vault subcommands. Secrets go in
 * only through standard input, one per line. APPDATA is pointed into the fixture and LC_ALL set to
 * C.UTF-8, so the data location and text encoding do not depend on the machine. The tests expect
 * exit code 0 for success, 1 for a reported failure and 2 for a usage error.
 */
#include "common/json.h"
#include "security/password_generator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Exit code, raw standard output bytes, and standard error decoded as UTF-8 and trimmed, so
// message comparisons ignore a trailing newline.
struct Result {
    int code;
    QByteArray out;
    QString err;
};

class CliTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString vault() const { return dir.filePath("v.vault"); }

    // Sends input bytes unchanged, for tests with invalid UTF-8 or oversized input. appdata
    // overrides the data folder, which otherwise lies inside the fixture. Closing the write
    // channel gives the child end of input, so a read waiting for a missing line ends instead of
    // waiting forever. The 60 s limit bounds a stuck child.
    Result run_raw(const QStringList& args, const QByteArray& input, const QString& appdata = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appdata.isEmpty() ? dir.filePath("appdata") : appdata);
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVINDO_CLI), args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    // Joins the lines with a newline after each. An empty list writes nothing, so the program
    // meets end of input at its first read.
    Result run(const QStringList& args, const QStringList& stdin_lines = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", dir.filePath("appdata"));
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVINDO_CLI), args);
        EXPECT_TRUE(p.waitForStarted());
        QByteArray input;
        for (const QString& line : stdin_lines)
            input += line.toUtf8() + '\n';
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    // Prefixes "vault" and appends --vault with the fixture's v.vault, so every vault command in a
    // test works on the same file in that test's own folder.
    Result vault_cmd(QStringList args, const QStringList& stdin_lines) {
        args.prepend(QStringLiteral("vault"));
        args << "--vault" << vault();
        return run(args, stdin_lines);
    }
};

// 13 characters, above the vault's minimum master length.
const QString MASTER = QStringLiteral("master pass 1");

} // namespace

TEST_F(CliTest, PasswordText) {
    const Result one = run({"password"});
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.out.size(), 16); // no line break added

    // The count is written in Persian digits and must still parse as five. With only digits
    // enabled and ambiguous characters avoided, each character must be one of 3, 4, 6, 7 or 9.
    // Since no newline follows the last line, split yields exactly 5 lines.
    const Result many = run(
        {"password", "--count", "۵", "--length", "6", "--no-upper", "--no-lower", "--no-symbols", "--avoid-ambiguous"});
    EXPECT_EQ(many.code, 0) << many.err.toStdString();
    const QList<QByteArray> lines = many.out.split('\n');
    ASSERT_EQ(lines.size(), 5);
    for (const QByteArray& line : lines) {
        EXPECT_EQ(line.size(), 6);
        for (char c : line)
            EXPECT_TRUE(QByteArray("34679").contains(c)) << line.toStdString();
    }
}

TEST_F(CliTest, PasswordJson) {
    // The joined form --length=300 is clamped to 128. Each item's members must come in the order
    // password, score, label, with score and label equal to password_strength for that password.
    const Result r = run({"password", "--json", "--count", "3", "--length=300"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ordered_json items = ordered_json::parse(r.out.toStdString());
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        std::vector<std::string> keys;
        for (auto it = item.begin(); it != item.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"password", "score", "label"}));
        const QString password = QString::fromStdString(item["password"].get<std::string>());
        EXPECT_EQ(password.size(), 128);
        const PasswordStrength s = password_strength(password);
        EXPECT_EQ(item["score"].get<int>(), s.score);
        EXPECT_EQ(QString::fromStdString(item["label"].get<std::string>()), s.label);
    }
}

TEST_F(CliTest, PasswordErrors) {
    // Disabling every character class is a reported failure (code 1). A zero count, a non-numeric
    // or missing value, and an unknown option are usage errors (code 2) with nothing on standard
    // output.
    const Result none = run({"password", "--no-upper", "--no-lower", "--no-digits", "--no-symbols"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, QStringLiteral("حداقل یک نوع نویسه را انتخاب کنید"));
    for (const QStringList& args : {QStringList{"password", "--count", "0"}, QStringList{"password", "--length", "x"},
                                    QStringList{"password", "--bogus"}, QStringList{"password", "--count"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(r.out.isEmpty());
    }
    const Result help = run({"password", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--avoid-ambiguous"));
}

TEST_F(CliTest, VaultLifecycle) {
    // Before create, list fails with the no-vault message.
    Result r = vault_cmd({"list"}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("هنوز گاوصندوقی ساخته نشده است"));

    // Seven Persian digits are below the minimum, and the failed create must leave no file behind.
    r = vault_cmd({"create"}, {QStringLiteral("۱۲۳۴۵۶۷")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("رمز اصلی باید حداقل ۸ نویسه باشد"));
    EXPECT_FALSE(QFile::exists(vault()));

    EXPECT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    r = vault_cmd({"create"}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("گاوصندوق از قبل وجود دارد"));

    // Each add reads the master, then the entry password. An empty second line stores an empty
    // password, and titles may repeat.
    EXPECT_EQ(vault_cmd({"add", "--title", "ایمیل", "--username", "ali"}, {MASTER, "s3cret"}).code, 0);
    EXPECT_EQ(vault_cmd({"add", "--title", "bank", "--note", "line"}, {MASTER, ""}).code, 0);
    EXPECT_EQ(vault_cmd({"add", "--title", "bank"}, {MASTER, "again"}).code, 0);

    r = vault_cmd({"list"}, {MASTER});
    EXPECT_EQ(r.code, 0);
    // The plain listing prints index, title and username separated by tabs, one entry per line,
    // with no final newline.
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("1\tایمیل\tali\n2\tbank\t\n3\tbank\t"));
    EXPECT_FALSE(r.out.contains("s3cret")); // the plain listing shows no passwords

    r = vault_cmd({"list"}, {"wrong master"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است"));
    EXPECT_TRUE(r.out.isEmpty());

    // Removing by a title that two entries share fails with a hint naming --index. Index 4 in a
    // 3-entry vault is out of range, and an unknown title fails.
    r = vault_cmd({"remove", "--title", "bank"}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("--index")) << r.err.toStdString();
    r = vault_cmd({"remove", "--index", "4"}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("ردیف ۴ در گاوصندوق نیست (۱ تا ۳)."));
    EXPECT_EQ(vault_cmd({"remove", "--index", "2"}, {MASTER}).code, 0);
    r = vault_cmd({"remove", "--title", "nothing"}, {MASTER});
    EXPECT_EQ(r.code, 1);

    // passwd reads the current master, then the new one. list --json then includes passwords, and
    // its first members appear in the order title, username, password.
    EXPECT_EQ(vault_cmd({"passwd"}, {MASTER, "new master 2"}).code, 0);
    r = vault_cmd({"list", "--json"}, {"new master 2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ordered_json items = ordered_json::parse(r.out.toStdString());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["title"], "ایمیل");
    EXPECT_EQ(items[0]["password"], "s3cret");
    EXPECT_EQ(items[1]["password"], "again");
    EXPECT_TRUE(r.out.startsWith("[{\"title\": \"ایمیل\", \"username\": \"ali\", \"password\": \"s3cret\", "));

    r = vault_cmd({"passwd"}, {"new master 2", "short"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("رمز اصلی باید حداقل ۸ نویسه باشد"));
}

TEST_F(CliTest, VaultUsageErrors) {
    // Each case must be a usage error (code 2) with a message. This covers: missing or unknown
    // subcommands, options that do not belong, a missing title, file or input line, an extra
    // argument, and a secret given as an argument.
    const QList<QPair<QStringList, QStringList>> cases = {
        {{"vault"}, {MASTER}},
        {{"vault", "open"}, {MASTER}},
        {{"vault", "list", "--title", "x"}, {MASTER}},
        {{"vault", "add"}, {MASTER, "p"}}, // no title
        {{"vault", "remove"}, {MASTER}},   // neither index nor title
        {{"vault", "remove", "--index", "1", "--title", "a"}, {MASTER}},
        {{"vault", "export-csv"}, {MASTER}}, // no file
        {{"vault", "create", "extra"}, {MASTER}},
        {{"vault", "create", "--vault", "x.vault"}, {}},                    // no master password line
        {{"vault", "add", "--title", "t", "--vault", "x.vault"}, {MASTER}}, // no entry password line
        {{"vault", "create", "--password", "secret"}, {}},                  // secrets are never arguments
    };
    for (const auto& [args, input] : cases) {
        const Result r = run(args, input);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << " " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The relative x.vault from the cases, and its lock file, must not appear in the working
    // directory, so usage errors stop before any vault is touched.
    EXPECT_FALSE(QFile::exists("x.vault"));
    EXPECT_FALSE(QFile::exists("x.vault.lock"));
    const Result help = run({"vault", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("export-csv FILE"));
}

TEST_F(CliTest, VaultEmptyTitleAndEmptyExport) {
    ASSERT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    // A title of only spaces counts as empty. Exporting a vault with no entries fails without
    // creating the CSV.
    Result r = vault_cmd({"add", "--title", "  "}, {MASTER, "p"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("عنوان را وارد کنید."));
    r = vault_cmd({"export-csv", dir.filePath("out.csv")}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("گاوصندوق خالی است"));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.csv")));
}

TEST_F(CliTest, VaultOutputsAreNeverReplacedSilently) {
    ASSERT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    ASSERT_EQ(vault_cmd({"add", "--title", "t"}, {MASTER, "p"}).code, 0);
    // For export-csv and backup alike: an existing output is kept and the error mentions --force.
    // With --force the output is replaced and readable by neither group nor others.
    for (const char* action : {"export-csv", "backup"}) {
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(action));
        {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        Result r = vault_cmd({action, out}, {MASTER});
        EXPECT_EQ(r.code, 1) << action;
        EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
        f.close();
        r = vault_cmd({action, out, "--force"}, {MASTER});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(QFileInfo(out).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        // A device, a FIFO or a folder is refused even with --force.
        for (const QString& target : {QStringLiteral("/dev/null"), dir.path()}) {
            r = vault_cmd({action, target, "--force"}, {MASTER});
            EXPECT_EQ(r.code, 1) << action << " " << target.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("فایل معمولی نیست"))) << r.err.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
}

TEST_F(CliTest, VaultStandardInputMustBeExactUtf8) {
    ASSERT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    // Invalid UTF-8 after the master, a malformed sequence inside it, or a stray byte on a later
    // line must each fail with a message naming UTF-8.
    const QList<QByteArray> inputs = {MASTER.toUtf8() + "\xff\n", "master \xc3\x28pass\n", MASTER.toUtf8() + "\n\x80\n"};
    for (const QByteArray& input : inputs) {
        const Result r = run_raw({"vault", "list", "--vault", vault()}, input);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("UTF-8")) << r.err.toStdString();
    }
    // Endless input stops at the limit with a message (not an out-of-memory abort).
    const Result big = run_raw({"vault", "list", "--vault", vault()}, QByteArray(2 * 1024 * 1024, 'a'));
    // 2 MiB of input without a newline must hit the read limit, reported by a message containing
    // the size unit the test checks.
    EXPECT_EQ(big.code, 1);
    EXPECT_TRUE(big.err.contains(QStringLiteral("مگابایت"))) << big.err.toStdString();
}

TEST_F(CliTest, VaultDamageIsNotAWrongPassword) {
    ASSERT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    QFile f(vault());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ordered_json m = ordered_json::parse(f.readAll().toStdString());
    f.close();
    // An empty salt must be reported as damage, not as a wrong password.
    m["salt"] = "";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(m.dump()));
    f.close();
    const Result r = vault_cmd({"list"}, {MASTER});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("فایل گاوصندوق خراب یا ناشناخته است"));
}

TEST_F(CliTest, VaultInAnUnusableDataFolderIsReported) {
    // A plain file where the data folder should be.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // APPDATA points at a plain file, so the data folder beneath it cannot be made. The error must
    // name that folder's path, and no vault may have just been written to the home folder instead.
    const Result r = run_raw({"vault", "create"}, MASTER.toUtf8() + "\n", dir.filePath("blocked"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(dir.filePath("blocked/Ornavet/Tavindo"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(QDir::home().filePath("passwords.vault")) &&
                 QFileInfo(QDir::home().filePath("passwords.vault")).lastModified().secsTo(QDateTime::currentDateTime()) < 5);
}

TEST_F(CliTest, ConcurrentAddsLoseNothing) {
    ASSERT_EQ(vault_cmd({"create"}, {MASTER}).code, 0);
    QList<QProcess*> running;
    // Forty add processes start on the same vault without waiting for one another. All must exit 0
    // and the final list must hold all 40 entries, so concurrent saves must not lose any write.
    for (int i = 0; i < 40; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TAVINDO_CLI),
                 {"vault", "add", "--title", QStringLiteral("entry %1").arg(i), "--vault", vault()});
        p->write(MASTER.toUtf8() + "\npw" + QByteArray::number(i) + "\n");
        p->closeWriteChannel();
        running << p;
    }
    for (QProcess* p : running) {
        // Up to 120 s each, since the processes compete for the same vault.
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    const Result r = vault_cmd({"list", "--json"}, {MASTER});
    ASSERT_EQ(r.code, 0);
    const ordered_json items = ordered_json::parse(r.out.toStdString());
    EXPECT_EQ(items.size(), 40u);
}

TEST_F(CliTest, PasswordLengthIsClampedHoweverLarge) {
    const struct {
        const char* length;
        int expected;
    } cases[] = {{"99999999999999999999", 128}, {"2147483648", 128}, {"-99999999999", 4}, {"۲۰۰", 128}};
    for (const auto& c : cases) {
        const Result r = run({"password", "--length", c.length});
        ASSERT_EQ(r.code, 0) << c.length << " " << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed().size(), c.expected) << c.length;
    }
    EXPECT_EQ(run({"password", "--length", "12abc"}).code, 2);
}
