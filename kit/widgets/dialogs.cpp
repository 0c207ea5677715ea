/*
 * Implements the program's message boxes, questions, file and text dialogs, and the rule that
 * keeps dialogs inside their window. Each dialog function first checks the process-wide seam
 * state. In non-interactive mode it records a Shown entry and pops the next queued answer from the
 * matching queue instead of opening anything, so tests queue answers before making the call.
 * Interactive boxes and text input are built on KitDialog, a right-to-left QDialog whose buttons
 * report their index, while file dialogs go straight to QFileDialog. DialogFitter, installed once
 * on the application, trims each dialog to dialog_room as it is shown.
 */
#include "kit/widgets/dialogs.h"

#include "kit/widgets/bidi_text.h"
#include "kit/widgets/kit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>

namespace tavindo {

namespace dialog_seams {
namespace {
// One State per process, created on first use. Each queue is first-in first-out, and each dialog
// call consumes at most one entry.
struct State {
    bool noninteractive = false;
    std::deque<bool> answers;
    // Lists, so single and multiple open dialogs share one queue: set_next_open_path queues a
    // one-element list.
    std::deque<QStringList> open_paths;
    std::deque<QString> save_paths, dirs, texts;
    QList<Shown> shown;
};
State& state() {
    static State s;
    return s;
}
// On an empty queue, out is left untouched, so callers set their default (false, empty)
// beforehand.
template <typename T> bool take(std::deque<T>& queue, T& out) {
    if (queue.empty())
        return false;
    out = queue.front();
    queue.pop_front();
    return true;
}
} // namespace

void set_noninteractive(bool on) {
    state().noninteractive = on;
}
bool noninteractive() {
    return state().noninteractive;
}
void set_next_answer(bool yes) {
    state().answers.push_back(yes);
}
void set_next_open_path(const QString& path) {
    state().open_paths.push_back({path});
}
void set_next_open_paths(const QStringList& paths) {
    state().open_paths.push_back(paths);
}
void set_next_save_path(const QString& path) {
    state().save_paths.push_back(path);
}
void set_next_dir(const QString& path) {
    state().dirs.push_back(path);
}
void set_next_text_input(const QString& text) {
    state().texts.push_back(text);
}
QList<Shown>& shown() {
    return state().shown;
}
// Clears every queue and the record of shown boxes but keeps the current mode.
void reset() {
    const bool mode = state().noninteractive;
    state() = State{};
    state().noninteractive = mode;
}
} // namespace dialog_seams

using namespace dialog_seams;

namespace {
// The program's own dialog frame: a large glyph, the message, and a row of themed buttons (the first one on
// the reading side). Returns the index of the clicked button, -1 when the dialog was closed.
struct KitDialog {
    QDialog dialog;
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPushButton* default_button = nullptr; // takes the focus when the dialog opens
    // Stays -1 when the dialog is closed without a button.
    int clicked = -1;

    KitDialog(QWidget* parent, const QString& title, const QString& glyph)
        : dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
        dialog.setObjectName(QStringLiteral("KitDialog"));
        dialog.setWindowTitle(title);
        // Right-to-left, so the first button added sits at the right, on the reading side.
        dialog.setLayoutDirection(Qt::RightToLeft);
        auto* root = new QVBoxLayout(&dialog);
        root->setContentsMargins(24, 20, 24, 18);
        root->setSpacing(16);
        auto* top = new QHBoxLayout;
        top->setSpacing(14);
        if (!glyph.isEmpty())
            top->addWidget(make_label(glyph, QStringLiteral("DialogGlyph"), Qt::AlignTop | Qt::AlignHCenter), 0,
                           Qt::AlignTop);
        body = new QVBoxLayout;
        body->setSpacing(10);
        // The title appears again as a heading inside the body, above the message.
        body->addWidget(make_label(title, QStringLiteral("SectionTitle")));
        top->addLayout(body, 1);
        root->addLayout(top);
        buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        root->addLayout(buttons);
    }
    QPushButton* add_button(const QString& text, ButtonKind kind) {
        QPushButton* button = make_button(text, kind, QString(), 96);
        // The index is the button count before adding, so buttons added here are numbered 0, 1, 2.
        // Buttons added straight to the layout, and the stretch that run adds last, do not shift
        // these numbers.
        const int index = buttons->count();
        // The lambda captures this; the KitDialog is a local that outlives exec, which is the only
        // time the buttons can be clicked.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, index] {
            clicked = index;
            dialog.accept();
        });
        buttons->addWidget(button);
        return button;
    }
    int run() {
        // The trailing stretch packs the buttons toward the reading side.
        buttons->addStretch(1);
        // At least 420 wide, keeping any larger minimum already set, such as critical's 560.
        dialog.setMinimumWidth(std::max(420, dialog.minimumWidth()));
        dialog.setMaximumWidth(640);
        // Deferred by a zero timer, the focus is set once exec has shown the dialog and started
        // its event loop.
        if (default_button)
            QTimer::singleShot(0, default_button, [b = default_button] { b->setFocus(Qt::OtherFocusReason); });
        dialog.exec();
        return clicked;
    }
};

QString glyph_of(const QString& kind) {
    if (kind == QLatin1String("warn"))
        return QStringLiteral("⚠️");
    if (kind == QLatin1String("ask"))
        return QString(); // a question needs no "?" beside it: its title and buttons say it
    if (kind == QLatin1String("critical"))
        return QStringLiteral("⛔");
    // Any other kind, including "info", gets the information glyph.
    return QStringLiteral("ℹ️");
}
} // namespace

static void message_box(QWidget* parent, const QString& kind, const QString& text, const QString& title) {
    if (noninteractive()) {
        // Recorded instead of shown; the call returns at once.
        shown().append({kind, title, text});
        return;
    }
    KitDialog box(parent, title, glyph_of(kind));
    box.body->addWidget(make_label(isolate_latin_runs(text), QString(), Qt::AlignRight | Qt::AlignVCenter, true));
    // The box has a single button, and run's result is ignored.
    box.add_button(QStringLiteral("باشه"), ButtonKind::Filled)->setDefault(true);
    box.run();
}

void warn(QWidget* parent, const QString& text, const QString& title) {
    message_box(parent, QStringLiteral("warn"), text, title);
}

void info(QWidget* parent, const QString& text, const QString& title) {
    message_box(parent, QStringLiteral("info"), text, title);
}

void critical(QWidget* parent, const QString& text, const QString& title, const QString& details) {
    if (noninteractive()) {
        // Only the message is recorded; the details are not.
        shown().append({QStringLiteral("critical"), title, text});
        return;
    }
    KitDialog box(parent, title, glyph_of(QStringLiteral("critical")));
    auto* message = make_label(isolate_latin_runs(text), QString(), Qt::AlignRight | Qt::AlignVCenter, true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.body->addWidget(message);
    QPlainTextEdit* report = nullptr;
    if (!details.isEmpty()) {
        report = new QPlainTextEdit(details);
        report->setReadOnly(true);
        report->setLayoutDirection(Qt::LeftToRight);
        report->setLineWrapMode(QPlainTextEdit::NoWrap);
        report->setMinimumHeight(180);
        // The report starts hidden; the toggle button shows it.
        report->hide();
        box.body->addWidget(report);
        box.dialog.setMinimumWidth(560); // room for the three buttons and a readable report
    }
    box.add_button(QStringLiteral("بستن"), ButtonKind::Filled)->setDefault(true);
    if (report) {
        QPushButton* toggle = make_button(QStringLiteral("نمایش جزئیات"), ButtonKind::Outlined, QString(), 96);
        // The lambda takes box by reference; box lives until run returns, after which no click can
        // arrive.
        QObject::connect(toggle, &QPushButton::clicked, &box.dialog, [&box, report, toggle] {
            report->setVisible(!report->isVisible());
            toggle->setText(report->isVisible() ? QStringLiteral("پنهان کردن جزئیات") : QStringLiteral("نمایش جزئیات"));
            // Activating first makes the layout count the report's new visibility before it is
            // measured.
            box.dialog.layout()->activate();
            // Wrapped labels make the height depend on the width: ask the layout for the height at this width.
            const int height = box.dialog.layout()->totalHeightForWidth(box.dialog.width());
            // When the layout gives no height for width (a value of zero or less), the size hint's
            // height is used instead.
            box.dialog.resize(box.dialog.width(), height > 0 ? height : box.dialog.sizeHint().height());
        });
        box.buttons->addWidget(toggle);
        QPushButton* copy = make_button(QStringLiteral("کپی گزارش"), ButtonKind::Outlined, QString(), 96);
        QObject::connect(copy, &QPushButton::clicked, &box.dialog, [details, copy] {
            QApplication::clipboard()->setText(details);
            // The button keeps the confirmation text for as long as the dialog stays open.
            copy->setText(QStringLiteral("کپی شد ✓"));
        });
        box.buttons->addWidget(copy);
    }
    box.run();
}

bool ask(QWidget* parent, const QString& text, const QString& title, const QString& yes_text, const QString& no_text) {
    if (noninteractive()) {
        shown().append({QStringLiteral("ask"), title, text});
        bool answer = false;
        // With no answer queued, the result is false, as when the box is closed.
        take(state().answers, answer);
        return answer;
    }
    KitDialog box(parent, title, glyph_of(QStringLiteral("ask")));
    box.body->addWidget(make_label(isolate_latin_runs(text), QString(), Qt::AlignRight | Qt::AlignVCenter, true));
    QPushButton* yes = box.add_button(yes_text, ButtonKind::Filled);
    QPushButton* no = box.add_button(no_text, ButtonKind::Outlined);
    // "No" is the default: Enter and Space answer no. A button with the focus becomes the default of its
    // dialog, so the focus starts on "no" and "yes" never takes the default role.
    yes->setAutoDefault(false);
    no->setDefault(true);
    no->setFocus(Qt::OtherFocusReason);
    box.default_button = no;
    // Yes is index 0 and no is 1; clicking no or closing (-1) both give false.
    return box.run() == 0;
}

QString get_open_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    if (noninteractive()) {
        shown().append({QStringLiteral("open"), title, start});
        QStringList paths;
        take(state().open_paths, paths);
        // value(0) yields an empty string when the queued list is empty or nothing was queued.
        return paths.value(0);
    }
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QStringList get_open_file_names(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    if (noninteractive()) {
        shown().append({QStringLiteral("open"), title, start});
        QStringList paths;
        take(state().open_paths, paths);
        return paths;
    }
    return QFileDialog::getOpenFileNames(parent, title, start, filter);
}

QString get_save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    if (noninteractive()) {
        shown().append({QStringLiteral("save"), title, start});
        QString path;
        take(state().save_paths, path);
        return path;
    }
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

QString get_existing_directory(QWidget* parent, const QString& title, const QString& start) {
    if (noninteractive()) {
        shown().append({QStringLiteral("dir"), title, start});
        QString path;
        take(state().dirs, path);
        return path;
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString get_text_input(QWidget* parent, const QString& title, const QString& label, const QString& initial, bool* ok,
                       bool password) {
    if (noninteractive()) {
        shown().append({QStringLiteral("text"), title, label});
        QString text;
        // A queued null string means cancel, while a queued empty but non-null string is accepted
        // as empty input.
        const bool got = take(state().texts, text) && !text.isNull();
        if (ok)
            *ok = got;
        return got ? text : QString();
    }
    KitDialog box(parent, title, password ? QStringLiteral("🔑") : QString());
    box.body->addWidget(make_label(label, QStringLiteral("FieldLabel")));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* edit = new QLineEdit(initial);
    edit->setObjectName(QStringLiteral("TextInput"));
    row->addWidget(edit, 1);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        QPushButton* toggle = make_button(QStringLiteral("👁"), ButtonKind::Icon, QStringLiteral("نمایش رمز"));
        toggle->setObjectName(QStringLiteral("RevealToggle"));
        toggle->setCheckable(true);
        QObject::connect(toggle, &QPushButton::toggled, edit, [edit, toggle](bool on) {
            edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
            toggle->setToolTip(on ? QStringLiteral("پنهان کردن رمز") : QStringLiteral("نمایش رمز"));
        });
        row->addWidget(toggle);
    }
    box.body->addLayout(row);
    box.add_button(QStringLiteral("تأیید"), ButtonKind::Filled)->setDefault(true);
    box.add_button(QStringLiteral("انصراف"), ButtonKind::Outlined);
    edit->setFocus();
    // Index 0 is the confirm button; cancel (1) or closing (-1) reject.
    const bool accepted = box.run() == 0;
    if (ok)
        *ok = accepted;
    const QString text = accepted ? edit->text() : QString();
    // The text is copied out first, then the edit is emptied before the dialog is destroyed.
    edit->clear();
    return text;
}

namespace {
constexpr int DIALOG_MARGIN = 16; // free space kept around a dialog inside its window
constexpr int TITLE_BAR = 48;     // what a window manager's frame takes above a dialog window
// The smallest room a parent window can leave a dialog, however small that window is.
const QSize SMALLEST_ROOM(360, 320);

class DialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes after the dialog took its size and before it is placed and mapped.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                fit_dialog(dialog);
        }
        return false;
    }
};
} // namespace

QSize dialog_room(const QWidget* dialog) {
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Room is the parent's window less 16 pixels on each side, never below 360×320. A 1000×700
    // window gives 968×668, and a 300×200 one gives 360×320.
    if (over)
        room = (over->size() - QSize(2 * DIALOG_MARGIN, 2 * DIALOG_MARGIN)).expandedTo(SMALLEST_ROOM);
    if (dialog->isWindow()) {
        // Only a dialog that is its own window is also bound by a screen: its parent's screen,
        // else its own, else the primary screen. Its available height loses 48, so 1920×1040
        // becomes 1920×992.
        const QScreen* screen = over ? over->screen() : dialog->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            room = room.boundedTo(screen->availableGeometry().size() - QSize(0, TITLE_BAR));
    }
    return room;
}

void fit_dialog(QWidget* dialog) {
    const QSize room = dialog_room(dialog);
    const QSize size = dialog->size();
    // Only shrinks and never grows. The dialog's minimum size wins over the room, so a dialog
    // whose minimum exceeds the room stays larger than it.
    if (size.width() > room.width() || size.height() > room.height())
        dialog->resize(size.boundedTo(room).expandedTo(dialog->minimumSize()));
}

void install_dialog_fitting() {
    static DialogFitter* fitter = nullptr;
    // The static pointer makes repeated calls no-ops, and so does a call before an application
    // exists. The filter is parented to the application.
    if (fitter || !qApp)
        return;
    fitter = new DialogFitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace tavindo
