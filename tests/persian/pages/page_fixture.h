#pragma once
// Shared set-up for the Persian tool page tests: the fake window serves the pages (toasts, boxes, settings),
// and the clipboard, toasts and recorded boxes start empty.

#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <gtest/gtest.h>
#include <memory>

namespace tavindo::test {

template <typename Page> class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_feedback();
        window = std::make_unique<FakeApp>();
        page = window->host(new Page(*window));
        page->hide();
    }
    void TearDown() override { Toast::dismiss_all(); }

    std::unique_ptr<FakeApp> window;
    Page* page = nullptr;
};

} // namespace tavindo::test
