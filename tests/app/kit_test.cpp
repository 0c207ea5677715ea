/*
 * Exercises the shared widget kit: button and label factories, toasts, the progress panel, the
 * drop-aware text edit, kit dialogs, size and file-list helpers, the path row and navigation rail.
 * It also covers dialog sizing, list check boxes, the collapsible card, the row helper, wheel
 * handling in scroll areas and module checks. Most tests build widgets directly and read back
 * their properties or grabbed pixels. Dialogs go through dialog_seams, which records shown dialogs
 * and replays queued answers and paths. Tests that switch it to interactive mode answer the real
 * modal box from a QTimer and switch back before they end.
 */
#include "common/locations.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/module_checks.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace tavindo;

// Tonal and Warning get no object name, and Info and Purple share Filled's. Every kind gets the
// pointing-hand cursor.
TEST(Kit, ButtonVariantsMapToObjectNames) {
    const std::pair<ButtonKind, const char*> cases[] = {
        {ButtonKind::Filled, "Filled"}, {ButtonKind::Tonal, ""},        {ButtonKind::Outlined, "Outlined"},
        {ButtonKind::Text, "Text"},     {ButtonKind::Danger, "Danger"}, {ButtonKind::Icon, "IconBtn"},
        {ButtonKind::Info, "Filled"},   {ButtonKind::Purple, "Filled"}, {ButtonKind::Warning, ""},
        {ButtonKind::Fab, "Fab"},       {ButtonKind::Ghost, "Ghost"},   {ButtonKind::Success, "Success"},
    };
    for (const auto& [kind, name] : cases) {
        std::unique_ptr<QPushButton> b(make_button("x", kind));
        EXPECT_EQ(b->objectName(), QString::fromLatin1(name)) << name;
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(Kit, LabelsShowMarkupAsTyped) {
    // Factory labels are plain text, so markup in a file name shows as typed. Every label inside a
    // toast follows the same rule.
    std::unique_ptr<QLabel> label(make_label("<b>x</b>.txt", "Muted"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    auto toast_parent = std::make_unique<QWidget>();
    toast_parent->resize(600, 400);
    Toast* toast = Toast::show_message(toast_parent.get(), "<b>x</b>.txt");
    ASSERT_NE(toast, nullptr);
    for (QLabel* l : toast->findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    Toast::dismiss_all();
}

TEST(Kit, SecondToastReplacesTheFirst) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Both toasts are asked to last a minute, so the first one goes only because the second
    // replaced it. settle gives that time to happen before the QPointer is checked.
    QPointer<Toast> first = Toast::show_message(&window, "یک", Tone::Success, 60000);
    QPointer<Toast> second = Toast::show_message(&window, "دو", Tone::Warn, 60000);
    test::settle(20);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(Toast::active().size(), 1);
    EXPECT_EQ(second->text(), QStringLiteral("دو"));
    // Centred horizontally, 26 px above the bottom edge.
    EXPECT_EQ(second->x(), (800 - second->width()) / 2);
    EXPECT_EQ(second->y(), 600 - second->height() - 26);
    Toast::dismiss_all();
    // Without a parent, no toast is shown and nullptr comes back.
    EXPECT_EQ(Toast::show_message(nullptr, "none"), nullptr);
}

TEST(Kit, ProgressPanelRanges) {
    ProgressPanel panel;
    // A total of 0 gives a 0–1 range. A 0–0 range would make QProgressBar show its busy indicator
    // instead of a value.
    panel.start(0);
    EXPECT_EQ(panel.bar->minimum(), 0);
    EXPECT_EQ(panel.bar->maximum(), 1);
    EXPECT_EQ(panel.bar->value(), 0);
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.status->text(), QStringLiteral("در حال پردازش..."));
    panel.update_progress(3, 10, "");
    EXPECT_EQ(panel.bar->maximum(), 10);
    EXPECT_EQ(panel.status->text(), QStringLiteral("در حال پردازش...")); // empty message keeps the text
    panel.finish();
    EXPECT_TRUE(panel.isHidden());
}

TEST(Kit, TextDropEditOpensTheFirstExistingFile) {
    QTemporaryDir dir;
    // Two empty files are created. The first case starts with a missing file, which must be
    // skipped in favour of `a`.
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    for (const QString& p : {a, b}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QList<QUrl> urls;
        QString expected;
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(dir.filePath("missing.txt")), QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, a},
        {{QUrl::fromLocalFile(dir.path())}, QString()},   // a folder: normal text handling
        {{QUrl("https://example.com/a.txt")}, QString()}, // a web link
    };
    for (const Case& c : cases) {
        QMimeData mime;
        mime.setUrls(c.urls);
        EXPECT_EQ(TextDropEdit::first_existing_file(&mime), c.expected);
    }
    // A real drop of two files emits the first one and inserts nothing.
    struct Probe : TextDropEdit {
        using TextDropEdit::dropEvent;
    } edit;
    // Probe only makes the protected dropEvent callable from the test.
    QSignalSpy spy(&edit, &TextDropEdit::fileDropped);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // Dropping two files must emit fileDropped once with the first file and insert no text.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    edit.dropEvent(&drop);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toString(), a);
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST(Kit, AskClosedByTheWindowIsNo) {
    // In interactive mode a real box opens. The timer closes it through the window after 100 ms,
    // and ask must treat that as no.
    dialog_seams::set_noninteractive(false);
    QTimer::singleShot(100, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    EXPECT_FALSE(ask(nullptr, "بسته شود؟"));
    dialog_seams::set_noninteractive(true);
    // In non-interactive mode, each queued answer is used once.
    dialog_seams::set_next_answer(true);
    EXPECT_TRUE(ask(nullptr, "q"));
    EXPECT_FALSE(ask(nullptr, "q")); // nothing queued: closed
}

TEST(Files, HumanSize) {
    // Sizes step by 1024. Under 1 KB they show whole bytes; above that, one decimal with the
    // Persian separator. Terabytes is the largest unit, so 5 × 1024^5 bytes shows as 5120.0
    // terabytes.
    const std::pair<qint64, const char*> cases[] = {
        {0, "۰ بایت"},
        {1023, "۱۰۲۳ بایت"},
        {1536, "۱٫۵ کیلوبایت"},
        {1048576, "۱٫۰ مگابایت"},
        {qint64(5) * 1024 * 1024 * 1024 * 1024 * 1024, "۵۱۲۰٫۰ ترابایت"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(human_size(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(Files, Summary) {
    // No files give empty text, one file gives its full path, and more give a count.
    EXPECT_EQ(_files_summary({}), QString());
    EXPECT_EQ(_files_summary({"/a/b.png"}), QStringLiteral("/a/b.png"));
    EXPECT_EQ(_files_summary({"a", "b", "c"}), QStringLiteral("۳ فایل انتخاب شد"));
}

TEST(Files, LastInputDirForgetsDeletedFolders) {
    auto dir = std::make_unique<QTemporaryDir>();
    const QString file = dir->filePath("x.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Remembering a file's path stores its folder. A path that does not exist leaves the stored
    // folder as it was.
    remember_input_dir(file); // a file: its folder is remembered
    EXPECT_EQ(last_input_dir(), dir->path());
    remember_input_dir("/no/such/folder"); // ignored
    EXPECT_EQ(last_input_dir(), dir->path());
    // Once the folder is deleted it is forgotten: the given fallback is returned, or DOWNLOADS()
    // when no fallback is given.
    dir.reset();
    EXPECT_EQ(last_input_dir("/fallback"), QStringLiteral("/fallback"));
    EXPECT_EQ(last_input_dir(), DOWNLOADS());
}

TEST(Kit, PathRowModes) {
    PathRow files("عکسها:", "files");
    EXPECT_EQ(files.button->text(), QStringLiteral("📂 انتخاب فایل‌ها"));
    QSignalSpy spy(&files, &PathRow::changed);
    dialog_seams::set_next_open_paths({"/tmp/a.png", "/tmp/b.png"});
    // Queued open paths stand in for the file dialog, and two files show as a count in the edit.
    files.browse();
    EXPECT_EQ(files.paths.size(), 2);
    EXPECT_EQ(files.edit->text(), QStringLiteral("۲ فایل انتخاب شد"));
    files.browse(); // cancelled: unchanged, still signals
    EXPECT_EQ(files.paths.size(), 2);
    // Two changed signals were sent, one for each browse.
    EXPECT_EQ(spy.count(), 2);

    // In dir mode, "/tmp" is only the default text.
    PathRow dir_row("پوشه:", "dir", "همه فایل‌ها (*)", "/tmp");
    EXPECT_TRUE(dir_row.paths.isEmpty()); // default text does not fill paths
    dir_row.set_value("");
    EXPECT_TRUE(dir_row.paths.isEmpty());
}

TEST(Kit, NavRailSelection) {
    NavRail rail;
    rail.add_header("بخش‌ها");
    rail.add_item("📝", "متن");
    rail.add_item("🧰", "ابزار");
    QSignalSpy spy(&rail, &NavRail::currentChanged);
    // set_current emits for every valid index, even an unchanged one, and index 7 is ignored. The
    // header is not an item, so item(0) is the first section added.
    rail.set_current(1);
    rail.set_current(1); // re-selecting still emits
    rail.set_current(7); // out of range: ignored
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(rail.current(), 1);
    // The symbol is a picture of the rail's icon size, in colour; the text is the section's name.
    EXPECT_EQ(rail.item(0)->text(), QStringLiteral("متن"));
    EXPECT_EQ(rail.item(0)->iconSize().height(), 20);
    // The icon is checked by pixels. At least 16 rows must hold opaque pixels, and more than 20
    // opaque pixels must have HSV saturation above 80, so the symbol is drawn in colour.
    const QImage icon =
        rail.item(1)->icon().pixmap(rail.item(1)->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn_rows = 0, coloured = 0;
    for (int y = 0; y < icon.height(); ++y) {
        bool any = false;
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            any = true;
            coloured += c.hsvSaturation() > 80 ? 1 : 0;
        }
        drawn_rows += any ? 1 : 0;
    }
    EXPECT_GE(drawn_rows, 16);
    EXPECT_GT(coloured, 20);
}

// A dialog taller than the window it opens over shrinks to it; its form scrolls and its buttons stay in view.
// Both as a window of its own and drawn inside the window.
TEST(Kit, TallDialogsFitTheWindowTheyOpenOver) {
    QWidget window;
    window.resize(1024, 700);
    window.show();
    // The first pass checks a dialog as its own window; the second, via Qt::Widget, checks one
    // drawn inside the window.
    for (const bool own_window : {true, false}) {
        auto* dialog = new QDialog(&window);
        if (!own_window)
            dialog->setWindowFlags(Qt::Widget);
        auto* outer = new QVBoxLayout(dialog);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        for (int i = 0; i < 30; ++i)
            column->addWidget(new QLineEdit(QStringLiteral("ردیف")));
        // wrap_scrollable lets the 30-field form scroll while the button row stays below it.
        outer->addWidget(wrap_scrollable(form), 1);
        auto* save = make_button(QStringLiteral("ذخیره"), ButtonKind::Filled);
        outer->addLayout(row({nullptr, save}));
        dialog->resize(600, 1200);
        dialog->show();
        QApplication::processEvents();
        // The 700 px window less a 32 px margin caps the height at 668, and it must also fit
        // within dialog_room.
        EXPECT_LE(dialog->height(), 700 - 32) << own_window;
        EXPECT_LE(dialog->height(), dialog_room(dialog).height()) << own_window;
        EXPECT_EQ(dialog->width(), 600) << own_window; // narrow enough already: left as it was
        // The save button must lie wholly inside the shrunk dialog.
        EXPECT_TRUE(dialog->rect().contains(QRect(save->mapTo(dialog, QPoint(0, 0)), save->size()))) << own_window;
        delete dialog;
    }
    // A dialog that fits is not touched.
    QDialog small(&window);
    // 400×300 fits inside 1024×700, so it keeps its size.
    small.resize(400, 300);
    small.show();
    QApplication::processEvents();
    EXPECT_EQ(small.size(), QSize(400, 300));
}

// Tick boxes inside lists look like the program's check boxes: the same size and the theme's fill.
TEST(Kit, ListTickBoxesAreTheThemesCheckBoxes) {
    QListWidget list;
    list.resize(300, 120);
    auto* item = new QListWidgetItem(QStringLiteral("بانک ملت"), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    list.show();
    QApplication::processEvents();
    const QImage shot = list.grab().toImage();
    // Pixels within a summed RGB distance of 12 from the primary colour form the ticked box's
    // fill. Their bounding box must be at least 18×18.
    const QColor fill(THEME.p.primary);
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) <
                12)
                box |= QRect(x, y, 1, 1);
        }
    EXPECT_GE(box.width(), 18);
    EXPECT_GE(box.height(), 18);
}

TEST(Kit, CollapsibleCardRestartsFromZero) {
    // Starts expanded and with a badge, so the header begins with the expanded marker.
    CollapsibleCard card("گزینه‌ها", true, "۳ فعال");
    card.add(make_label("محتوا"));
    card.show();
    EXPECT_TRUE(card.header()->text().startsWith(QStringLiteral("⌄")));
    card.set_expanded(false);
    // Settles 60 ms into the collapse animation, before it ends.
    test::settle(60); // collapsing, not finished
    // Expanding mid-collapse restarts from near zero height, at most 5 px, not from where the
    // collapse stopped. 400 ms later, the height limit is lifted to QWIDGETSIZE_MAX.
    card.set_expanded(true);
    EXPECT_TRUE(card.content()->isVisible());
    EXPECT_LE(card.content()->maximumHeight(), 5);
    test::settle(400);
    EXPECT_EQ(card.content()->maximumHeight(), QWIDGETSIZE_MAX);
    // Empty badge text hides the badge.
    card.set_badge("");
    EXPECT_TRUE(card.badge()->isHidden());
}

TEST(Kit, RowItemsAndStretch) {
    QWidget host;
    QLabel* a = make_label("a");
    // The four entries give four layout items, and the nullptr becomes the spacer at index 1. The
    // 4 sets the spacing.
    QHBoxLayout* layout = row({a, nullptr, 12, make_label("b")}, 4, 0);
    host.setLayout(layout);
    EXPECT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->stretch(0), 1);
    EXPECT_EQ(layout->spacing(), 4);
    EXPECT_NE(layout->itemAt(1)->spacerItem(), nullptr);
}

TEST(Kit, ShortToastUsesItsWidthBeforeWrapping) {
    QWidget window;
    window.resize(1000, 700);
    window.show();
    const QString sentence = QStringLiteral(
        "نتیجه در کلیپ‌بورد کپی شد و تا سی ثانیه دیگر پاک می‌شود");
    Toast* toast = Toast::show_message(&window, sentence, Tone::Info, 60000);
    test::settle(20);
    ASSERT_NE(toast, nullptr);
    QLabel* text = nullptr;
    for (QLabel* label : toast->findChildren<QLabel*>())
        if (label->text() == sentence)
            text = label;
    ASSERT_NE(text, nullptr);
    // A short sentence keeps the toast at most 560 px wide and on one line. Three copies joined
    // fill exactly 560 px and wrap.
    EXPECT_LE(toast->width(), 560);
    EXPECT_LT(text->height(), 2 * text->fontMetrics().lineSpacing()) << "one line, not three";
    // A long text wraps at the full width.
    toast = Toast::show_message(&window, sentence + QLatin1Char(' ') + sentence + QLatin1Char(' ') + sentence,
                                Tone::Info, 60000);
    test::settle(20);
    EXPECT_EQ(toast->width(), 560);
    Toast::dismiss_all();
}

// The program's own dialogs: themed, Persian buttons, and the master-password prompt can show what was typed.
TEST(Kit, DialogsHavePersianButtonsAndThePasswordToggle) {
    // Interactive mode opens the real KitDialog. The timer inspects and answers it, because
    // get_text_input blocks until the dialog closes.
    dialog_seams::set_noninteractive(false);
    QStringList buttons;
    bool hidden_at_first = false, shown_after_toggle = false;
    QTimer::singleShot(100, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // An ASSERT inside the lambda leaves only the lambda, not the test.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QStringLiteral("KitDialog"));
        for (QPushButton* b : box->findChildren<QPushButton*>())
            buttons << b->text();
        auto* edit = box->findChild<QLineEdit*>();
        auto* toggle = box->findChild<QPushButton*>(QStringLiteral("RevealToggle"));
        ASSERT_TRUE(edit && toggle);
        // The last get_text_input argument asks for a password field. It starts hidden, and
        // RevealToggle switches it to normal echo.
        hidden_at_first = edit->echoMode() == QLineEdit::Password;
        toggle->click();
        shown_after_toggle = edit->echoMode() == QLineEdit::Normal;
        edit->setText(QStringLiteral("رمز۱۲۳"));
        // Clicking the confirm button accepts the dialog with the typed text.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("تأیید"))
                b->click();
    });
    bool ok = false;
    const QString typed =
        get_text_input(nullptr, QStringLiteral("باز کردن گاوصندوق"), QStringLiteral("رمز اصلی:"), QString(), &ok, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(typed, QStringLiteral("رمز۱۲۳"));
    EXPECT_TRUE(hidden_at_first);
    EXPECT_TRUE(shown_after_toggle);
    EXPECT_TRUE(buttons.contains(QStringLiteral("تأیید")) && buttons.contains(QStringLiteral("انصراف")))
        << buttons.join(',').toStdString();

    // warn's button is clicked the same way. Afterwards, non-interactive mode is restored for
    // later tests.
    QTimer::singleShot(100, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("باشه"))
                    b->click();
    });
    warn(nullptr, QStringLiteral("فایل پیدا نشد."));
    dialog_seams::set_noninteractive(true);
}

namespace {
// Sends one vertical wheel event to the widget's centre, handled before sendEvent returns. 120 is
// one notch, and a negative delta scrolls down.
void send_wheel(QWidget* target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}
} // namespace

TEST(Kit, AWheelOverAnUnclickedControlScrollsThePageAndLeavesItsValue) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<int(QWidget*)> value;
    };
    // Each control starts mid-range, so a wheel step would visibly change its value.
    const Case cases[] = {
        {"combo",
         [] {
             auto* combo = new QComboBox;
             combo->addItems({"۱", "۲", "۳", "۴"});
             combo->setCurrentIndex(1);
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"spin",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 100);
             spin->setValue(50);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
    };
    for (const Case& c : cases) {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        // 300 px above and 2000 px below the control give the page room to scroll.
        layout->addSpacing(300);
        QWidget* control = c.make();
        layout->addWidget(control);
        layout->addSpacing(2000);
        area.setWidget(page);
        area.resize(400, 500);
        area.show();
        test::settle(10);
        control->clearFocus(); // shown windows focus their first control
        // Scrolled to 200, so movement after the wheel shows as a larger value.
        area.verticalScrollBar()->setValue(200);
        const int before = c.value(control);
        // The pointer lands on the control while the page scrolls: the page moves on, the value stays.
        QWidget* target = control;
        // For a spin box, the wheel goes to its inner line edit, the widget actually under the
        // pointer.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            target = spin->findChild<QLineEdit*>();
        send_wheel(target, -120);
        EXPECT_EQ(c.value(control), before) << c.name;
        EXPECT_GT(area.verticalScrollBar()->value(), 200) << c.name;
        EXPECT_FALSE(control->hasFocus()) << c.name;
        // Clicked into, the control takes the wheel itself.
        QApplication::setActiveWindow(&area);
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus()) << c.name;
        const int scrolled = area.verticalScrollBar()->value();
        send_wheel(control, 120);
        EXPECT_NE(c.value(control), before) << c.name;
        // A focused control takes the wheel itself, so the page stays where it was.
        EXPECT_EQ(area.verticalScrollBar()->value(), scrolled) << c.name;
    }
}

TEST(Kit, AWheelOverAControlOutsideAScrollingAreaChangesItAsUsual) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->addItems({"۱", "۲", "۳"});
    layout->addWidget(combo);
    window.show();
    // Outside a scroll area the combo keeps StrongFocus. One notch down moves it from index 0 to 1
    // without any focus.
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    send_wheel(combo, -120);
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(Kit, HeifPresenceFollowsTheRegisteredCheckEachTime) {
    bool found = false;
    // module_installed calls the registered check on every query, so changing `found` changes the
    // answer. Registering again under the same name replaces the check.
    set_module_check(QStringLiteral("heif"), [&found] { return found; });
    EXPECT_FALSE(module_installed(QStringLiteral("heif")));
    found = true;
    EXPECT_TRUE(module_installed(QStringLiteral("heif")));
    set_module_check(QStringLiteral("heif"), [] { return false; });
    EXPECT_FALSE(module_installed(QStringLiteral("heif")));
}
