#pragma once
// Shared set-up for the file tool page tests: the fake window serves the pages, a scratch folder holds the
// files they work on, and toasts and recorded boxes start empty.

#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {

template <typename Page> class FilesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        window = std::make_unique<FakeApp>();
        page = window->host(new Page(*window));
    }
    void TearDown() override {
        Toast::dismiss_all();
        page = nullptr;
        window.reset();
    }

    // Writes `relative` below the scratch folder (making its folders) and returns its full path.
    QString make_file(const QString& relative, const QByteArray& data = QByteArray("x")) {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(data);
        return path;
    }
    QString root() const { return folder.path(); }
    bool exists(const QString& relative) const { return QFileInfo::exists(folder.filePath(relative)); }
    QByteArray read(const QString& relative) const {
        QFile file(folder.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::unique_ptr<FakeApp> window;
    Page* page = nullptr;
};

} // namespace tavindo::test
