/*
 * Implements the test window's services over one temporary folder: settings live in an INI file
 * there, an out folder serves as the default output, and a host widget with a vertical layout
 * receives the pages. Progress panels and job runners are real objects parented to the host, and
 * status lines and texts sent by pages are recorded for the tests.
 */
#include "tests/support/fake_app.h"

#include "kit/widgets/controls.h"
#include "kit/widgets/feedback.h"

#include <QDir>
#include <QVBoxLayout>

namespace tavindo::test {

FakeApp::FakeApp() : settings_(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {
    output_dir = dir_.filePath(QStringLiteral("out"));
    QDir().mkpath(output_dir);
    host_.resize(1000, 900);
    new QVBoxLayout(&host_);
}

// Each runner made by _new_progress is cancelled before the members, host included, are destroyed.
FakeApp::~FakeApp() {
    for (JobRunner* runner : qAsConst(runners))
        runner->cancel();
}

void FakeApp::set_status(const QString& text, int) { status = text; }

std::pair<ProgressPanel*, JobRunner*> FakeApp::_new_progress() {
    auto* panel = new ProgressPanel(&host_);
    auto* runner = new JobRunner(panel, &host_);
    runners.append(runner);
    return {panel, runner};
}

void FakeApp::_run_batch(JobRunner* runner, const QStringList& items, BatchJob::Handler handler, QLabel* status_label,
                         OutcomeText outcome_text, const QString& message,
                         const QString& output_dir) {
    run_uniform_batch(*this, runner, items, std::move(handler), status_label, std::move(outcome_text), message,
                      output_dir);
}

// Choosing a folder in the row goes back through _remember_output_dir, which updates output_dir.
PathRow* FakeApp::_make_output_row(const QString& label) {
    auto* row = new PathRow(label, QStringLiteral("dir"), QStringLiteral("همه فایل‌ها (*)"), output_dir);
    row->set_value(output_dir);
    row->remember_dir = [this](const QString& dir) { _remember_output_dir(dir); };
    return row;
}

void FakeApp::send_to_text_page(const QString& text, const QString&) { sent_texts.append(text); }

void FakeApp::add_to_host(QWidget* page) {
    host_.layout()->addWidget(page);
    host_.show();
}

} // namespace tavindo::test
