// The peer of the window start-up figures: a bare Qt window showing one Persian label in the program's font,
// right to left, nothing else.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    if (argc > 1) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            QApplication::setFont(QFont(families.first(), 10));
    }
    QLabel label(QStringLiteral("سلام، این یک پنجره ساده است"));
    label.setWindowTitle(QStringLiteral("پنجره ساده"));
    label.resize(400, 120);
    label.show();
    return app.exec();
}
