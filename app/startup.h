#pragma once
// Start-up pieces: the crash log and top-level error handler, settings reading, the application
// font and the single-instance lock.

#include "kit/theme/theme.h"

#include <QApplication>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QSettings;

namespace tavindo {

// Appends one entry to crash.log; returns the log path, or empty when it could not be written.
QString write_crash_log(const QString& report);
// The lock the running instance holds until it ends; null when another running Tavindo holds it (`problem`
// then empty) or when the data folder cannot hold it (`problem` then a Persian message naming the folder).
// An empty, unreadable or unparsable lock file, or one naming a process that is not a running Tavindo, is
// stale and replaced.
std::unique_ptr<QLockFile> acquire_single_instance_lock(QString* problem = nullptr);
void close_splash_screen();

// The single handler every escaped error reaches: logs it, then shows one dialog at a time.
void report_unhandled_error(const QString& type, const QString& message, const QString& trace = QString());
// Test seam: replaces the modal dialog (text, detailed report).
void set_crash_dialog_hook(std::function<void(const QString& text, const QString& details)> hook);
void install_exception_hook();

// The application object: routes exceptions that escape event handlers to the error handler.
class TavindoApplication : public QApplication {
public:
    TavindoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tavindo
