// Word to PDF through LibreOffice: the real program where it is installed, stand-in programs for the
// process handling (timeouts, stops, missing output).
#include "common/user_error.h"
#include "pdf/word_to_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace tavindo;

namespace {

QString fixture(const QString& name) {
    return QDir(QStringLiteral(TAVINDO_TEST_DATA "/pdf")).filePath(name);
}

// A stand-in for soffice: a shell script with `body`.
QString fake_program(const QTemporaryDir& dir, const QString& body) {
    const QString path = dir.filePath(QStringLiteral("fake-soffice"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The "-" output argument sends the text to standard output. If the tool is missing or fails, the
// result is empty.
QString pdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Running or sleeping (a zombie waiting for its reaper counts as ended).
bool alive(int pid) {
    // Polls up to 50 times, 100 ms apart, for about five seconds. The state letter follows the ")
    // " after the command name, which is found by the last ')' because the name itself may contain
    // one. A missing stat file or a state of Z or X means the process has ended.
    for (int i = 0; i < 50; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        const int close = fields.lastIndexOf(')');
        if (close < 0 || fields.mid(close + 2, 1) == "Z" || fields.mid(close + 2, 1) == "X")
            return false;
        QThread::msleep(100); // the kill may still be on its way
    }
    return true;
}

TEST(WordToPdf, MissingProgramSaysHowToInstallLibreOffice) {
    QTemporaryDir out;
    WordToPdfOptions options;
    // This program path does not exist. The message must equal libreoffice_install_hint() exactly
    // and must also name the package to install.
    options.program = out.filePath(QStringLiteral("no-such-soffice"));
    try {
        word_to_pdf(fixture("persian.docx"), out.path(), {}, options);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("libreoffice-writer-nogui"))) << e.message().toStdString();
        EXPECT_EQ(e.message(), libreoffice_install_hint());
    }
}

// "exit 0" succeeds but writes nothing. The output directory, hidden entries included, must stay
// empty, so no partial or temporary file is left behind.
TEST(WordToPdf, ProgramThatWritesNothingIsAnErrorAndLeavesNothing) {
    QTemporaryDir dir, out;
    WordToPdfOptions options;
    options.program = fake_program(dir, QStringLiteral("exit 0"));
    EXPECT_THROW(word_to_pdf(fixture("persian.docx"), out.path(), {}, options), UserError);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The script skips arguments up to --outdir, takes the directory after it, then writes the
// basename of the next argument with its extension swapped for ".pdf". In printf, %% prints one %.
TEST(WordToPdf, OutputMovesToAFreeNameWithoutReplacing) {
    QTemporaryDir dir, out;
    WordToPdfOptions options;
    // Writes "<outdir>/<name>.pdf" like LibreOffice: the argument after --outdir, and the last argument.
    options.program = fake_program(dir, QStringLiteral(R"(while [ "$1" != "--outdir" ]; do shift; done
outdir="$2"; shift 2; name=$(basename "$1"); printf '%%PDF-fake' > "$outdir/${name%.*}.pdf")"));
    QFile existing(QDir(out.path()).filePath(QStringLiteral("persian.pdf")));
    existing.open(QIODevice::WriteOnly);
    existing.write("mine");
    existing.close();
    const QString first = word_to_pdf(fixture("persian.docx"), out.path(), {}, options);
    const QString second = word_to_pdf(fixture("persian.docx"), out.path(), {}, options);
    // persian.pdf already exists, so the two conversions must take "(1)" and "(2)". Its content
    // must still be "mine", and the directory must hold exactly these three files.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("persian (1).pdf"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("persian (2).pdf"));
    existing.open(QIODevice::ReadOnly);
    EXPECT_EQ(existing.readAll(), QByteArray("mine"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
}

TEST(WordToPdf, TimeoutAndStopEndTheWholeProcessGroup) {
    QTemporaryDir dir, out;
    const QString pid_file = dir.filePath(QStringLiteral("child.pid"));
    WordToPdfOptions options;
    // The script starts a helper of its own, as soffice does, and waits for it.
    options.program = fake_program(dir, QStringLiteral("sleep 300 & echo $! > '%1'; wait").arg(pid_file));
    options.timeout_ms = 1500;
    EXPECT_THROW(word_to_pdf(fixture("persian.docx"), out.path(), {}, options), UserError);
    QFile f(pid_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const int helper = f.readAll().trimmed().toInt();
    ASSERT_GT(helper, 0);
    EXPECT_FALSE(alive(helper)) << "the helper outlived the timeout";

    // With a ten-minute timeout, only the stop request can end this run. should_stop returns true
    // from its fourth poll, and the run must throw PdfCancelled and leave the output directory
    // empty.
    options.timeout_ms = 600000;
    int polls = 0;
    PdfCallbacks stop;
    stop.should_stop = [&polls] { return ++polls > 3; };
    EXPECT_THROW(word_to_pdf(fixture("persian.docx"), out.path(), stop, options), PdfCancelled);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// This needs a real LibreOffice installation. Two conversions in a row must give different paths,
// and pdftotext must find each listed Persian word in both files.
TEST(WordToPdf, LibreOfficeConvertsPersianDocumentsBackToBack) {
    if (find_libreoffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir out;
    const QString first = word_to_pdf(fixture("persian.docx"), out.path());
    const QString second = word_to_pdf(fixture("persian.docx"), out.path());
    EXPECT_NE(first, second);
    for (const QString& pdf : {first, second}) {
        ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
        const QString text = pdftotext(pdf);
        for (const char* word : {"دنیا", "گزارش", "ماهانه", "آماده"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
    }
}

} // namespace
