#pragma once
// Pieces the PDF tool pages share: the page frame, the PDF input row, the file list that takes several
// files, the page-range field with its inline error, the output folder, and the end of a job.

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tavindo {

class AppServices;
class JobRunner;
class PathRow;

// A number in Persian digits.
QString fa_number(qint64 n);

// The frame of every PDF page: a vertical layout without margins, spacing 14.
QVBoxLayout* pdf_page_layout(QWidget* page);
// "فایل پی‌دی‌اف:" choosing one PDF, starting in the Desktop.
PathRow* pdf_input_row();
// The chosen input when it is an existing file, else empty.
QString existing_input(const PathRow* row);
// The output folder of a row (empty = the Desktop), created with its parents. On failure a warning toast
// says so and the result is empty.
QString prepare_output_folder(AppServices& app, const PathRow* row);
// "{n} صفحه — حجم: {size}" style summary of a PDF: page count when it can be read, else only the size.
QString pdf_size_summary(const QString& path);
// For a file-information line: a second line saying the file was damaged and rebuilt to be read (the result
// may miss parts of it); empty for a sound file or one that cannot be read at all.
QString repaired_note(const QString& path);

// A save dialog that adds `suffix` ("pdf", "txt") to a name typed without one, so the overwrite question is
// asked about the file really written. Empty when cancelled.
QString save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                       const QString& suffix);

// Warns "یک کار در جریان است" and returns true while the runner is busy.
bool runner_busy(AppServices& app, JobRunner* runner);
// The warning dialog of a failed job: the page's first line, a line break, the message. A job stopped on
// request (PdfCancelled: "لغو شد …") ends with a toast instead.
void show_job_failure(AppServices& app, const QString& first_line, const QString& message);

// A field "صفحه‌ها:" with its inline error line below. The error follows the text as it is typed, against
// the page count given with set_page_count (no check while it is 0).
class PageRangeField : public QWidget {
    Q_OBJECT
public:
    PageRangeField(const QString& placeholder, QWidget* parent = nullptr);
    void set_page_count(int count);
    int page_count() const { return count_; }
    // The chosen pages, or nothing after showing the error inline.
    std::optional<QList<int>> pages();
    QString error_text() const;

    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;

private:
    void check();
    int count_ = 0;
};

// A list of files: add through the dialog or by dropping files on it, order by dragging, remove the
// selected ones. Duplicates (same path) are kept once; only files whose suffix is in `suffixes` are taken.
class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(const QStringList& suffixes, QWidget* parent = nullptr);
    // Appends the paths not yet listed that exist and have an accepted suffix; returns how many were added.
    int add_paths(const QStringList& paths);
    QStringList paths() const;
    void remove_selected();
    // Moves the current item by `step` places (nothing at the ends).
    void move_current(int step);

signals:
    void paths_changed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool accepts(const QString& path) const;
    QStringList suffixes_;
};

// A real-number spin box that shows Persian digits and accepts any digits.
class DigitDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    DigitDoubleSpinBox(double minimum, double maximum, double value, int decimals = 1, QWidget* parent = nullptr);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace tavindo
