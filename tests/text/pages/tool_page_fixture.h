#pragma once
// Shared set-up for the text tool page tests: a fresh fake window (its own data folder, so its own presets),
// the page hosted in it, and no toasts, recorded boxes or clipboard text left from an earlier test.

#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {

template <typename Page> class ToolPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        window = std::make_unique<FakeApp>();
        before_page();
        page = window->host(new Page(*window));
    }
    void TearDown() override { Toast::dismiss_all(); }
    // Runs before the page is built (files the page reads when it is built).
    virtual void before_page() {}

    std::unique_ptr<FakeApp> window;
    Page* page = nullptr;
};

inline const QString NO_TOAST;

} // namespace tavindo::test
