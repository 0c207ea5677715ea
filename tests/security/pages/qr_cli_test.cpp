/*
 * Runs the qr subcommand through the test CLI runner and checks its output file and exit codes.
 * Success gives 0, a bad option value gives 2, and text that does not fit or a refused overwrite
 * gives 1. The 290-pixel width is a version-1 code of 21 modules plus a border of 4 on each side
 * at 10 pixels per module: (21 + 8) × 10.
 */
#include "images/image_ops.h"
#include "tests/support/cli_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

TEST(QrCli, WritesTheCodeAndRefusesBadUsage) {
    QTemporaryDir dir;
    // The path has no suffix; the written file is found at this path plus ".png".
    const QString out = dir.filePath(QStringLiteral("q"));
    const test::CliRun run = test::run_cli({QStringLiteral("qr"), QStringLiteral("a"), QStringLiteral("--out"), out,
                                            QStringLiteral("--level"), QStringLiteral("M"), QStringLiteral("--size"),
                                            QStringLiteral("10"), QStringLiteral("--border"), QStringLiteral("4"),
                                            QStringLiteral("--fg"), QStringLiteral("#102030")});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const Image image = open_image(out + QStringLiteral(".png"));
    EXPECT_EQ(image.width(), 290);
    EXPECT_EQ(test::run_cli({QStringLiteral("qr"), QStringLiteral("a"), QStringLiteral("--out"), out,
                             QStringLiteral("--level"), QStringLiteral("X")})
                  .exit_code,
              2);
    // 3000 letters do not fit at level H, which is a content failure (1) rather than a usage error
    // (2).
    EXPECT_EQ(test::run_cli({QStringLiteral("qr"), QString(3000, QLatin1Char('x')), QStringLiteral("--out"), out,
                             QStringLiteral("--level"), QStringLiteral("H")})
                  .exit_code,
              1);
}

// A file already at the output path is kept byte for byte, and the error mentions --force, until
// --force is given.
TEST(QrCli, AnExistingFileIsReplacedOnlyWithForce) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("code.png"));
    QFile existing(out);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    const test::CliRun refused =
        test::run_cli({QStringLiteral("qr"), QStringLiteral("a"), QStringLiteral("--out"), out});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    existing.close();
    const test::CliRun forced = test::run_cli(
        {QStringLiteral("qr"), QStringLiteral("a"), QStringLiteral("--out"), out, QStringLiteral("--force")});
    ASSERT_EQ(forced.exit_code, 0) << forced.err.toStdString();
    // The default options give the same 290-pixel width as the explicit ones above.
    EXPECT_EQ(open_image(out).width(), 290);
}

} // namespace
