// Standard output that cannot be written (a full disk, /dev/full, a reader that went away) is an error of the
// command: exit 1 with a Persian line, never a quiet success with missing output.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Command {
    const char* name;
    QStringList args;
};

QString write_input(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Larger than a pipe's buffer, so that a closed pipe is always noticed.
    for (int i = 0; i < 20000; ++i)
        f.write(QStringLiteral("سطر شماره %1 از متن آزمایشی\n").arg(i).toUtf8());
    return path;
}

std::vector<Command> commands(const QString& input) {
    return {
        {"clean", {QStringLiteral("clean"), input}},
        {"templates list", {QStringLiteral("letter"), QStringLiteral("templates")}},
        {"help", {QStringLiteral("--help")}},
    };
}

bool persian(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

} // namespace

TEST(CliOutput, AFullStandardOutputFailsTheCommand) {
    QTemporaryDir dir;
    const QString input = write_input(dir);
    for (const Command& c : commands(input)) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(TAVINDO_CLI), c.args);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(persian(err)) << err.toStdString();
    }
}

TEST(CliOutput, AClosedPipeFailsTheCommand) {
    QTemporaryDir dir;
    const QString input = write_input(dir);
    QProcess process;
    // The reader ends at once; the writer's status is reported on standard error after its own messages.
    process.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QStringLiteral("\"$0\" clean \"$1\" | true; echo \"status=${PIPESTATUS[0]}\" >&2"),
                   QStringLiteral(TAVINDO_CLI), input});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.endsWith(QStringLiteral("status=1\n"))) << err.toStdString();
    EXPECT_TRUE(persian(err)) << err.toStdString();
}
