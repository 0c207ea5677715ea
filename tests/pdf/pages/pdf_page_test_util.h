#pragma once
// Set-up shared by the PDF page tests: the fake window, fixtures copied into its temporary folder, and
// helpers to pick files and wait for a page's job.

#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

// QString in failure messages (`<< text`).
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}

namespace tavindo::test {

inline QString fixture(const QString& name) {
    return QDir(QStringLiteral(TAVINDO_TEST_DATA "/pdf")).filePath(name);
}

template <typename Page> class PdfPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        window = std::make_unique<FakeApp>();
        page = window->host(new Page(*window));
    }
    void TearDown() override { Toast::dismiss_all(); }

    // A copy of a fixture in the temporary folder (so outputs land beside nothing shared).
    QString copy_fixture(const QString& name, const QString& as = QString()) {
        const QString target = window->path(as.isEmpty() ? name : as);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(fixture(name), target));
        return target;
    }
    QString damaged_pdf() {
        const QString path = window->path(QStringLiteral("damaged.pdf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.7\nthis is not a PDF at all\n");
        return path;
    }
    QString picture(const QString& name, QSize size, QColor color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = window->path(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void choose(PathRow* row, const QString& path) {
        row->set_value(path);
        emit row->changed();
    }
    bool wait_idle(JobRunner* runner, int timeout_ms = 60000) {
        return wait_until([runner] { return !runner->busy(); }, timeout_ms);
    }
    QStringList files_in(const QString& dir, const QString& pattern = QStringLiteral("*")) {
        return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<FakeApp> window;
    Page* page = nullptr;
};

} // namespace tavindo::test
