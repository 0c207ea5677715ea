// The window-wide keyboard shortcuts, the reset of every stored preference and the close-time save.
#include "app/main_window.h"
#include "app/settings_page.h"
#include "app/toolbox_page.h"
#include "kit/settings.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "text/pages/text_file_loading.h"
#include "text/pages/text_page.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <functional>
#include <optional>

namespace tavindo {

namespace {

// True when a visible part of `page` has its own enabled shortcut for `keys` (the page then handles them).
bool page_owns_keys(QWidget* page, const QKeySequence& keys, const QList<QShortcut*>& window_shortcuts) {
    if (!page)
        return false;
    for (QShortcut* own : page->findChildren<QShortcut*>()) {
        if (window_shortcuts.contains(own) || !own->isEnabled() || own->key() != keys)
            continue;
        QWidget* holder = own->parentWidget();
        if (holder && (holder == page || holder->isVisibleTo(page)))
            return true;
    }
    return false;
}

} // namespace

void MainWindow::install_shortcuts() {
    QList<QShortcut*> installed;
    // Shortcuts a page may also define itself: the page's own wins while it is shown.
    QList<QShortcut*> page_keys;
    QShortcut* escape = nullptr;
    auto add = [&](const QKeySequence& keys, std::function<void()> action, bool page_may_own = true) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
        installed << shortcut;
        if (page_may_own)
            page_keys << shortcut;
        return shortcut;
    };
    const int nav_keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5};
    for (int i = 0; i < 5; ++i)
        add(
            QKeySequence(Qt::CTRL | nav_keys[i]), [this, i] { nav->set_current(i); }, false);

    add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        if (nav->current() == NAV_TEXT)
            _open_text_file_into(text_page->input_edit);
        else
            Toast::show_message(this, QStringLiteral("در این صفحه «باز کردن فایل متنی» معنا ندارد"), Tone::Info);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (nav->current() == NAV_TEXT)
            text_page->save_output_to_file();
        else
            Toast::show_message(this, QStringLiteral("در این صفحه چیزی برای ذخیره نیست"), Tone::Info);
    });
    // An empty clipboard never empties a text box: the pages' paste warns and keeps the text.
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] {
        if (nav->current() == NAV_TEXT)
            text_page->paste_from_clipboard();
    });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] {
        if (nav->current() == NAV_TEXT)
            text_page->copy_output();
    });
    auto run_main_action = [this] {
        if (nav->current() == NAV_TEXT)
            text_page->update_output_live();
        else if (nav->current() == NAV_TOOLBOX)
            toolbox->_open_first_tool_result();
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Return), run_main_action);
    add(QKeySequence(Qt::CTRL | Qt::Key_Enter), run_main_action);
    add(
        QKeySequence(Qt::CTRL | Qt::Key_K),
        [this] {
            nav->set_current(NAV_TOOLBOX);
            toolbox->show_catalogue();
            toolbox->tool_search->setFocus(Qt::ShortcutFocusReason);
            toolbox->tool_search->selectAll();
            bring_into_view(toolbox->tool_search); // the catalogue may have been scrolled down
        },
        false);
    escape = add(QKeySequence(Qt::Key_Escape), [this] {
        if (nav->current() == NAV_TOOLBOX && toolbox->showing_tool())
            toolbox->show_catalogue();
    });
    add(
        QKeySequence(Qt::Key_F1), [this] { show_help_dialog(this); }, false);

    // Which page handles a key changes with the page shown; Escape is taken only while a tool page is shown,
    // so that everywhere else it reaches the focused widget.
    auto sync = [this, installed, page_keys, escape] {
        QWidget* current = pages->currentWidget();
        for (QShortcut* shortcut : page_keys)
            shortcut->setEnabled(!page_owns_keys(current, shortcut->key(), installed));
        if (!(nav->current() == NAV_TOOLBOX && toolbox->showing_tool()))
            escape->setEnabled(false);
    };
    sync_shortcuts_ = sync;
    connect(pages, &QStackedWidget::currentChanged, this, sync);
    if (toolbox) // otherwise connected when the toolbox is built
        connect(toolbox, &ToolboxPage::page_changed, this, sync);
    sync();
}

void MainWindow::_reset_all_settings() {
    const QString text = QStringLiteral("همه تنظیمات برنامه (پوشه خروجی، اندازه پنجره، تیک‌های "
                                        "پاک‌سازی، "
                                        "انتخاب‌های نامه، اندازه فونت و مدت قفل "
                                        "گاوصندوق) به حالت اولیه برمی‌گردند.\n\nرمزهای گاوصندوق و دفترچه "
                                        "نامه‌ها "
                                        "پاک نمی‌شوند. ادامه می‌دهید؟");
    if (!ask(this, text, QStringLiteral("بازنشانی تنظیمات")))
        return;
    for (const SettingKey* key : all_setting_keys())
        remove_setting(settings_, *key);
    settings_.sync();
    settings_reset_made_ = true;
    info(this, QStringLiteral("تنظیمات بازنشانی شد. تغییرها با اجرای بعدی برنامه کامل اعمال "
                              "می‌شوند."));
}

void MainWindow::_close_time_save() {
    if (!settings_reset_made_) {
        _save_all_preferences();
        emit events_.closing();
        return;
    }
    // After a reset only what was written since (a font size chosen again, say) stays stored: the pages
    // still get their closing call (the vault locks), but what they store at close is taken back.
    std::vector<std::pair<const SettingKey*, std::optional<QVariant>>> before;
    for (const SettingKey* key : all_setting_keys()) {
        const QString name = QString::fromLatin1(key->key);
        before.emplace_back(key,
                            settings_.contains(name) ? std::optional<QVariant>(settings_.value(name)) : std::nullopt);
    }
    emit events_.closing();
    for (const auto& [key, value] : before) {
        if (value)
            write_setting(settings_, *key, *value);
        else
            remove_setting(settings_, *key);
    }
}

} // namespace tavindo
