// Typing in a long text with spelling marks: a 20,000-word text (the correct texts and planted mistakes of
// tests/data/spell, repeated) in a text field of the window's size; each of 300 keystrokes is a key event
// followed by a synchronous repaint of the field, timed together (keystroke to paint). Runs without the
// checker, then with it; also prints how long the first check of the whole text takes on its thread.
// Usage: spell_typing_bench [PARAGRAPH_WORDS=100] [SHOT.png]   (20000 for one paragraph; SHOT: a picture of the
// field with its marks after the run)
#include "kit/widgets/spell_check.h"
#include "tests/support/fake_app.h"
#include "tests/support/gui_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavindo;

namespace {

QString read_text(const QString& name) {
    QFile file(QDir(QStringLiteral(TAVINDO_SPELL_DATA)).filePath(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// 20,000 words: the correct texts and the planted sentences in turn, `per_paragraph` words a paragraph.
QString long_text(int per_paragraph) {
    QStringList words;
    for (const QString& name : {QStringLiteral("formal_letter.txt"), QStringLiteral("news.txt")})
        words += read_text(name).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& row : read_text(QStringLiteral("planted.tsv")).split(QLatin1Char('\n'))) {
        if (!row.startsWith(QLatin1Char('#')) && row.count(QLatin1Char('\t')) == 3)
            words += row.section(QLatin1Char('\t'), 3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    QString text;
    for (int i = 0; i < 20000; ++i) {
        text += words[i % words.size()];
        text += (i + 1) % per_paragraph == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

struct Figures {
    double median = 0, p99 = 0, worst = 0;
};

Figures type_and_paint(QTextEdit* edit, int keys) {
    // Type in the middle of the first screen: "ب" then, every eighth key, a space.
    QTextCursor cursor(edit->document());
    cursor.setPosition(std::min(400, edit->document()->characterCount() - 1));
    edit->setTextCursor(cursor);
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const QString key = i % 8 == 7 ? QStringLiteral(" ") : QStringLiteral("ب");
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, i % 8 == 7 ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(edit, &press);
        edit->viewport()->repaint();
        times.push_back(clock.nsecsElapsed() / 1e6);
        QApplication::processEvents(); // what the event loop does between keys (results of the check arrive)
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    test::isolate_user_folders();
    QApplication qapp(argc, argv);
    test::prepare_application();
    const int per_paragraph = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const QString text = long_text(per_paragraph);
    test::FakeApp app;
    SpellService& service = SpellService::instance(app);
    if (!service.wait_until_ready()) {
        std::fprintf(stderr, "myspell-fa is not installed\n");
        return 1;
    }
    std::printf("20000 words, %d words a paragraph, 300 keys each run (ms)\n", per_paragraph);
    std::printf("| run | keystroke to paint: median | 99th | worst | first check of the whole text |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const bool spelling : {false, true}) {
        auto* edit = app.host(new QTextEdit);
        edit->setLayoutDirection(Qt::RightToLeft);
        edit->resize(900, 600);
        double first_check = 0;
        if (spelling) {
            attach_spell_check(edit, app);
            QElapsedTimer clock;
            clock.start();
            edit->setPlainText(text);
            QApplication::processEvents();
            while (service.busy())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            first_check = clock.nsecsElapsed() / 1e6;
        } else {
            edit->setPlainText(text);
        }
        QApplication::processEvents();
        const Figures f = type_and_paint(edit, 300);
        if (spelling && argc > 2) {
            while (service.busy())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            edit->verticalScrollBar()->setValue(0);
            edit->grab().save(QString::fromLocal8Bit(argv[2]));
        }
        std::printf("| %s | %.2f | %.2f | %.2f | %s |\n", spelling ? "spelling on" : "spelling off", f.median, f.p99,
                    f.worst, spelling ? qPrintable(QStringLiteral("%1 ms").arg(first_check, 0, 'f', 0)) : "—");
        delete edit;
    }
    return 0;
}
