#include "pdf/word_to_pdf.h"

#include "common/locations.h"
#include "common/output_files.h"
#include "common/unicode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tavindo {

namespace {

// LibreOffice starts helper processes of its own ("soffice" is a script around soffice.bin): the child
// leads a process group of its own so a timeout or a stop can end all of them.
class GroupProcess : public QProcess {
public:
    using QProcess::QProcess;
    ~GroupProcess() override { kill_group(); }

    void kill_group() {
        if (group_ > 0) {
            ::kill(-group_, SIGKILL);
            waitForFinished(5000);
            group_ = 0;
        }
    }
    void remember_group() { group_ = pid_t(processId()); }

protected:
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    void setupChildProcess() override { ::setpgid(0, 0); }
    QT_WARNING_POP

private:
    pid_t group_ = 0;
};

// One LibreOffice at a time: parallel instances trip over each other even with separate profiles' shared
// caches, and each is heavy enough that running them one after another is faster anyway.
QMutex& conversion_mutex() {
    static QMutex mutex;
    return mutex;
}

// Makes the program's Persian font visible to the LibreOffice of this run through its private home.
void share_fonts(const QString& home) {
    const QString fonts = resource_path(QStringLiteral("fonts"));
    if (!QFileInfo(fonts).isDir())
        return;
    const QString share = QDir(home).filePath(QStringLiteral(".local/share"));
    QDir().mkpath(share);
    QFile::link(QFileInfo(fonts).absoluteFilePath(), QDir(share).filePath(QStringLiteral("fonts")));
}

} // namespace

QString find_libreoffice() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString libreoffice_install_hint() {
    return QStringLiteral("برای تبدیل ورد به پی\u200cدی\u200cاف، برنامهٔ LibreOffice لازم است و روی این رایانه "
                          "پیدا نشد. با این دستور نصبش کنید و دوباره امتحان کنید:\n"
                          "sudo apt install libreoffice-writer-nogui");
}

QString word_to_pdf(const QString& input, const QString& out_dir, const PdfCallbacks& callbacks,
                    const WordToPdfOptions& options) {
    const QFileInfo source(input);
    if (!source.isFile())
        throw UserError(QStringLiteral("فایل %1 پیدا نشد").arg(ltr_isolate(input)));
    const QString program = options.program.isEmpty() ? find_libreoffice() : options.program;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw UserError(libreoffice_install_hint());
    if (!make_folder(out_dir))
        throw UserError(QStringLiteral("پوشهٔ خروجی %1 ساخته نشد").arg(ltr_isolate(out_dir)));

    QMutexLocker lock(&conversion_mutex());
    if (callbacks.stop_requested())
        throw PdfCancelled(QStringLiteral("لغو شد"));

    // The profile and home live in the system's temporary folder; the PDF is written into a private folder
    // beside its final place so that the last step is a rename on the same file system.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("tavindo-office-XXXXXX")));
    QTemporaryDir staging(QDir(out_dir).filePath(QString::fromLatin1(TEMP_MARKER) + QStringLiteral("word-XXXXXX")));
    if (!work.isValid() || !staging.isValid())
        throw UserError(QStringLiteral("پوشهٔ موقت برای تبدیل ساخته نشد"));
    const QString home = work.filePath(QStringLiteral("home"));
    const QString profile = work.filePath(QStringLiteral("profile"));
    QDir().mkpath(home);
    share_fonts(home);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), work.path());
    env.remove(QStringLiteral("SAL_USE_VCLPLUGIN"));

    GroupProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    const QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf"),
        QStringLiteral("--outdir"),
        staging.path(),
        source.absoluteFilePath(), // absolute: never read as an option
    };
    callbacks.report(0, 1, source.fileName());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        throw UserError(QStringLiteral("LibreOffice اجرا نشد: %1")
                            .arg(process.error() == QProcess::FailedToStart
                                     ? QStringLiteral("برنامه پیدا نشد یا اجازهٔ اجرا ندارد")
                                     : QStringLiteral("در زمان مقرر شروع نشد")));
    process.remember_group();

    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(200)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (callbacks.stop_requested()) {
            process.kill_group();
            throw PdfCancelled(QStringLiteral("لغو شد"));
        }
        if (clock.elapsed() > options.timeout_ms) {
            process.kill_group();
            throw UserError(QStringLiteral("LibreOffice در زمان مقرر کار را تمام نکرد و متوقف شد"));
        }
        process.readAll(); // keep the pipe drained
    }
    process.kill_group(); // helpers it may have left behind

    const QString produced = QDir(staging.path()).filePath(source.completeBaseName() + QStringLiteral(".pdf"));
    if (!QFileInfo(produced).isFile() || QFileInfo(produced).size() == 0)
        throw UserError(QStringLiteral("LibreOffice فایل خروجی را نساخت؛ شاید فایل ورد آسیب دیده یا رمزدار باشد"));

    QString error;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString target =
            get_unique_path(QDir(out_dir).filePath(source.completeBaseName() + QStringLiteral(".pdf")));
        if (rename_no_replace(produced, target, &error)) {
            callbacks.report(1, 1, source.fileName());
            return target;
        }
        if (QFileInfo::exists(target))
            continue; // taken meanwhile by someone else: the next free name
        break;
    }
    throw UserError(QStringLiteral("پی\u200cدی\u200cاف در پوشهٔ خروجی ذخیره نشد: %1").arg(error));
}

} // namespace tavindo
