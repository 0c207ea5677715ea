#pragma once
// Runs the built tavindo-cli as a separate process (exit codes, standard input and output end to end).
// Tests that use it define TAVINDO_CLI (the path of the built program) through tavindo_cli_test().

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace tavindo::test {

struct CliRun {
    int exit_code = -1;
    QByteArray out_bytes;
    QString out;
    QString err;
};

// `env` entries are added to (and override) the inherited environment.
inline CliRun run_cli(const QStringList& args, const QByteArray& input = QByteArray(),
                      const QList<QPair<QString, QString>>& env = {}, int timeout_ms = 300000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVINDO_CLI), args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(timeout_ms));
    CliRun run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out_bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.out_bytes.constData(), run.out_bytes.size());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Output lines without the empty one after a final newline.
inline QStringList output_lines(const QString& out) {
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace tavindo::test
