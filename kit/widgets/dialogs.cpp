#include "kit/widgets/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace tavindo {

namespace dialog_seams {
namespace {
struct State {
    bool noninteractive = false;
    std::deque<bool> answers;
    std::deque<QStringList> open_paths;
    std::deque<QString> save_paths, dirs, texts;
    QList<Shown> shown;
};
State& state() {
    static State s;
    return s;
}
template <typename T> bool take(std::deque<T>& queue, T& out) {
    if (queue.empty())
        return false;
    out = queue.front();
    queue.pop_front();
    return true;
}
} // namespace

void set_noninteractive(bool on) { state().noninteractive = on; }
bool noninteractive() { return state().noninteractive; }
void set_next_answer(bool yes) { state().answers.push_back(yes); }
void set_next_open_path(const QString& path) { state().open_paths.push_back({path}); }
void set_next_open_paths(const QStringList& paths) { state().open_paths.push_back(paths); }
void set_next_save_path(const QString& path) { state().save_paths.push_back(path); }
void set_next_dir(const QString& path) { state().dirs.push_back(path); }
void set_next_text_input(const QString& text) { state().texts.push_back(text); }
QList<Shown>& shown() { return state().shown; }
void reset() {
    const bool mode = state().noninteractive;
    state() = State{};
    state().noninteractive = mode;
}
} // namespace dialog_seams

using namespace dialog_seams;

static void message_box(QWidget* parent, QMessageBox::Icon icon, const QString& kind, const QString& text,
                        const QString& title) {
    if (noninteractive()) {
        shown().append({kind, title, text});
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("باشه"));
    box.exec();
}

void warn(QWidget* parent, const QString& text, const QString& title) {
    message_box(parent, QMessageBox::Warning, QStringLiteral("warn"), text, title);
}

void info(QWidget* parent, const QString& text, const QString& title) {
    message_box(parent, QMessageBox::Information, QStringLiteral("info"), text, title);
}

bool ask(QWidget* parent, const QString& text, const QString& title, const QString& yes_text, const QString& no_text) {
    if (noninteractive()) {
        shown().append({QStringLiteral("ask"), title, text});
        bool answer = false;
        take(state().answers, answer);
        return answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton* yes = box.addButton(yes_text, QMessageBox::YesRole);
    QPushButton* no = box.addButton(no_text, QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString get_open_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    if (noninteractive()) {
        shown().append({QStringLiteral("open"), title, start});
        QStringList paths;
        take(state().open_paths, paths);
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
        const bool got = take(state().texts, text) && !text.isNull();
        if (ok)
            *ok = got;
        return got ? text : QString();
    }
    return QInputDialog::getText(parent, title, label, password ? QLineEdit::Password : QLineEdit::Normal, initial,
                                 ok);
}

} // namespace tavindo
