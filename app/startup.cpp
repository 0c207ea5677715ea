/*
 * Keeps the program to one running instance and turns escaped exceptions into crash-log entries
 * and a dialog. acquire_single_instance_lock removes a stale lock file, then tries a QLockFile
 * without waiting; is_running_tavindo and lock_file_is_stale decide what counts as stale.
 * Exceptions that escape event handlers reach TavindoApplication::notify, and those that reach
 * std::terminate go to terminate_handler once install_exception_hook has run. Both describe the
 * exception by rethrowing it and attach a backtrace. report_unhandled_error logs first and uses
 * the dialog_showing flag so only one dialog is open at a time, while terminate_handler only logs
 * and aborts.
 */
#include "app/startup.h"

#include "common/locations.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "kit/theme/theme.h"
#include "kit/widgets/dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSettings>
#include <QSysInfo>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <sys/file.h>
#include <sys/types.h>
#include <typeinfo>
#include <unistd.h>

namespace tavindo {

// Each call opens the log in append mode, so earlier entries stay. An entry is a separator line
// with the local time, a line with the app version, OS name and Qt version, and then the report.
QString write_crash_log(const QString& report) {
    const QString path = crash_log_path();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QString();
    QString entry =
        QStringLiteral("\n===== %1 =====\n").arg(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    entry += QStringLiteral("نسخه %1 | %2 | Qt %3\n")
                 .arg(APP_VERSION, QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
    entry += report;
    // Ensures that the next entry's leading blank line starts on a line of its own.
    if (!entry.endsWith(QLatin1Char('\n')))
        entry += QLatin1Char('\n');
    const QByteArray bytes = entry.toUtf8();
    // A short write counts as failure, so the caller never reports a path to a partial entry.
    if (file.write(bytes) != bytes.size())
        return QString();
    file.close();
    // Closing flushes the buffer, and a flush error also gives an empty result.
    return file.error() == QFileDevice::NoError ? path : QString();
}

namespace {

// True when `pid` is a running process of this program (the same executable name).
bool is_running_tavindo(qint64 pid) {
    // With kill, zero and negative values address process groups, so they are rejected first.
    if (pid <= 0)
        return false;
    // Our own pid counts as running, so a lock file naming this process is never judged stale.
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 only probes whether the process exists. EPERM means it exists under another user;
    // any other failure means it is gone.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // On Linux, /proc/<pid>/exe links to the executable. The link cannot be read for other users'
    // processes, which gives an empty target.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return true; // running, but not ours to inspect: assume it is the other instance
    QString own = QCoreApplication::applicationFilePath();
    const QString own_name = QFileInfo(own).fileName();
    QString name = QFileInfo(exe).fileName();
    name.remove(QStringLiteral(" (deleted)")); // replaced by an update while running
    // Only file names are compared, so a copy installed in another folder still counts. An unknown
    // own name accepts any process.
    return own_name.isEmpty() || name == own_name;
}

// A lock file that no running instance holds: empty, unreadable, unparsable, or naming a process that is not
// a running Tavindo. Qt's own check keeps an empty or unparsable file forever, so it is judged here first.
bool lock_file_is_stale(const QString& path) {
    QFile file(path);
    // A missing file is not stale: there is nothing to remove, and QLockFile creates the file
    // itself.
    if (!file.exists())
        return false;
    // A file that cannot even be read is treated as abandoned, and the caller removes it.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // A live instance holds a lock on its file; while it does, never call it stale.
    if (::flock(file.handle(), LOCK_SH | LOCK_NB) != 0)
        return false;
    const QByteArray content = file.read(4096);
    ::flock(file.handle(), LOCK_UN);
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    // The first line is taken as the holder's pid. For example, content "4321\n..." gives 4321,
    // while an empty file sets ok to false and so counts as stale.
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    return !is_running_tavindo(pid);
}

} // namespace

std::unique_ptr<QLockFile> acquire_single_instance_lock(QString* problem) {
    if (problem)
        problem->clear();
    // Folder problems are reported before any file is touched, so the message names the folder
    // rather than a lock failure.
    const QString folder_problem = app_data_dir_problem();
    if (!folder_problem.isEmpty()) {
        if (problem)
            *problem = folder_problem;
        return nullptr;
    }
    const QString key = APP_ORG + QStringLiteral("-") + APP_NAME + QStringLiteral("-full-single-instance.lock");
    const QString path = QDir(app_data_dir()).filePath(key);
    // Removing a stale file first means tryLock below never meets a leftover file that Qt's own
    // check would keep.
    if (lock_file_is_stale(path))
        QFile::remove(path);
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    // A zero timeout fails at once instead of waiting for the other instance to exit.
    // LockFailedError means another instance holds the lock; it leaves problem empty, which lets
    // the caller tell the two cases apart.
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError && problem)
            *problem = QStringLiteral("قفل اجرای برنامه در پوشهٔ داده‌ها %1 ساخته نشد؛ "
                                      "دسترسی‌های این پوشه را بررسی کنید.")
                           .arg(QStringLiteral("«") + ltr_isolate(app_data_dir()) + QStringLiteral("»"));
        return nullptr;
    }
    return lock;
}

void close_splash_screen() {}

namespace {
// Set while a crash dialog is open. report_unhandled_error checks it, so an error raised while the
// dialog is up is logged but opens no second dialog.
bool dialog_showing = false;
// When set, it replaces the built-in dialog and receives both the user text and the full report.
std::function<void(const QString&, const QString&)> dialog_hook;

QString demangle(const char* name) {
    int status = 0;
    // __cxa_demangle allocates with malloc and sets status to 0 on success. On failure the mangled
    // name is used unchanged, and free on null does nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

QString call_trace() {
    void* frames[48];
    // Captures at most 48 frames, including this function's own.
    const int n = backtrace(frames, 48);
    // backtrace_symbols returns a single malloc'd block that holds the array and its strings, so
    // one free releases everything. If it returns null, the trace stays empty.
    char** symbols = backtrace_symbols(frames, n);
    QString trace;
    for (int i = 0; symbols && i < n; ++i)
        trace += QStringLiteral("  ") + QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    std::free(symbols);
    return trace;
}

// Must run while an exception is being handled: the bare throw rethrows it so the catch clauses
// can classify it.
void describe_current_exception(QString& type, QString& message) {
    try {
        throw;
    } catch (const UserError& e) {
        type = demangle(typeid(e).name());
        message = e.message();
    } catch (const std::exception& e) {
        type = demangle(typeid(e).name());
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // For types the handlers don't know, the ABI still reports the type name, but no message
        // can be read.
        const std::type_info* info = abi::__cxa_current_exception_type();
        type = info ? demangle(info->name()) : QStringLiteral("unknown");
        message = QStringLiteral("(no message)");
    }
}

void terminate_handler() {
    // These defaults cover std::terminate being called with no exception in flight.
    QString type = QStringLiteral("std::terminate"), message = QStringLiteral("terminate called");
    if (std::current_exception())
        describe_current_exception(type, message);
    write_crash_log(QStringLiteral("%1: %2\n%3").arg(type, message, call_trace()));
    // Only a log entry is written here. No dialog is shown, because the process aborts right
    // after.
    std::abort();
}
} // namespace

void set_crash_dialog_hook(std::function<void(const QString&, const QString&)> hook) {
    dialog_hook = std::move(hook);
}

void report_unhandled_error(const QString& type, const QString& message, const QString& trace) {
    const QString report = QStringLiteral("%1: %2\nTraceback:\n%3").arg(type, message, trace);
    // The log is written for every error, even when a dialog is already open.
    const QString log_path = write_crash_log(report);
    if (dialog_showing)
        return;
    dialog_showing = true;
    QString text = QStringLiteral("یک خطای غیرمنتظره رخ داد. برنامه بسته نمی‌شود، ولی بهتر است یک بار ببندید و باز "
                                  "کنید.\n\n");
    text += log_path.isEmpty() ? QStringLiteral("گزارش خطا ذخیره نشد.")
                               : QStringLiteral("گزارش خطا ذخیره شد در:\n") + ltr_isolate(log_path);
    // The try keeps a hook or dialog that throws from escaping back into notify's handler.
    try {
        if (dialog_hook) {
            dialog_hook(text, report);
        } else {
            critical(QApplication::activeWindow(), text, QStringLiteral("خطای پیش‌بینی‌نشده"),
                     report);
        }
    } catch (...) {
        // A failure to show the dialog is swallowed.
    }
    // Cleared once the dialog returns, so the next error may show one.
    dialog_showing = false;
}

void install_exception_hook() {
    // From then on, exceptions that end in std::terminate are logged with a backtrace before the
    // abort.
    std::set_terminate(terminate_handler);
}

TavindoApplication::TavindoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TavindoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Any exception thrown during event delivery or by a handler is caught here instead of
        // unwinding through Qt's event loop.
        return QApplication::notify(receiver, event);
    } catch (...) {
        QString type, message;
        describe_current_exception(type, message);
        // Adds the receiver's class, object name and numeric event type to the trace, so the log
        // shows which handler failed. A null receiver gives empty names, and a null event gives
        // -1.
        const QString where = QStringLiteral("  receiver: %1 (%2), event type %3\n")
                                  .arg(receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString(),
                                       receiver ? receiver->objectName() : QString())
                                  .arg(event ? int(event->type()) : -1);
        report_unhandled_error(type, message, where + call_trace());
        // Returning false reports the event as not handled.
        return false;
    }
}

} // namespace tavindo
