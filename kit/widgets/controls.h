#pragma once
// Interactive pieces of the kit: the path row, the navigation rail and the text box that opens dropped files.

#include "kit/widgets/files.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStringList>
#include <QTextEdit>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QAbstractItemView;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavindo {

// The cells of `column` (every column for -1) show file names and paths left to right ("01-همایش.jpg", never
// "jpg.01-همایش"), at the reading side of the right-to-left view, shortened in the middle when too long. The
// items keep their texts as they are.
void show_items_as_paths(QAbstractItemView* view, int column = -1);

// A line edit that shows a path: laid out left to right, aligned with the right-to-left form around it.
void show_as_path(QLineEdit* edit);

// One line of guidance in an empty list or table ("هنوز نامه‌ای ذخیره نشده است…"), shown while the view has no
// rows and hidden as soon as it has one. Returns the label, whose text the page may change with its state.
QLabel* install_empty_hint(QAbstractItemView* view, const QString& text);

class PathRow : public QHBoxLayout {
    Q_OBJECT
public:
    PathRow(const QString& label_text, const QString& mode = QStringLiteral("dir"),
            const QString& file_filter = QStringLiteral("همه فایل‌ها (*)"), const QString& default_text = QString(),
            const QString& button_text = QString(), const QString& start_dir = QString());

    QString value() const;
    void set_value(const QString& path);
    void set_paths(const QStringList& paths);
    void browse();

    QStringList paths;
    // What happens to a folder or file the user picks (files and folders remember their folder as the
    // last input folder; the output-folder row remembers the output folder instead).
    std::function<void(const QString&)> remember_dir = remember_input_dir;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;

signals:
    void changed();

private:
    QString mode_, filter_, start_dir_;
};

class NavRail : public QFrame {
    Q_OBJECT
public:
    explicit NavRail(QWidget* parent = nullptr);
    QLabel* add_header(const QString& text);
    QPushButton* add_item(const QString& icon, const QString& text);
    void add_stretch();
    void add_widget(QWidget* widget);
    void set_current(int index);
    int current() const;
    QPushButton* item(int index) const;
    int count() const;

signals:
    void currentChanged(int index);

private:
    QVBoxLayout* layout_ = nullptr;
    QButtonGroup* group_ = nullptr;
};

class TextDropEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TextDropEdit(QWidget* parent = nullptr);
    // The first local path of an existing file among the URLs, or empty.
    static QString first_existing_file(const QMimeData* mime);

signals:
    void fileDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace tavindo
