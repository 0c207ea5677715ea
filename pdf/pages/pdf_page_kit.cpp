/*
 * Shared helpers for the PDF tool pages. Free functions build the page layout and input row, check
 * the chosen input and create the output folder. They also describe a PDF's size and page count,
 * ask for a save path that ends in a given suffix, and handle a busy runner or a failed job.
 * PageRangeField keeps a page count and checks its text against it on every edit. FileList holds
 * unique absolute paths in the item data, takes external drops as new files and reports each
 * change through paths_changed. DigitDoubleSpinBox shows Persian digits but reads Latin or Persian
 * ones.
 */
#include "pdf/pages/pdf_page_kit.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/unicode.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "pdf/page_ranges.h"
#include "pdf/pdf_ops.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace tavindo {

QString fa_number(qint64 n) {
    // Formats the number in Latin digits first, then swaps each one for its Persian digit.
    return persianize_digits(QString::number(n));
}

QVBoxLayout* pdf_page_layout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return layout;
}

PathRow* pdf_input_row() {
    return new PathRow(QStringLiteral("فایل پی\u200cدی\u200cاف:"), QStringLiteral("file"),
                       QStringLiteral("PDF (*.pdf)"), QString(), QString(), DESKTOP());
}

QString existing_input(const PathRow* row) {
    const QString path = row->value();
    // A path that is set but names a folder or a missing file gives an empty string, just like no
    // path.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString prepare_output_folder(AppServices& app, const PathRow* row) {
    // An empty row means the Desktop. The folder is created if needed, and the caller gets an
    // empty string when that fails.
    const QString dir = row->value().isEmpty() ? DESKTOP() : row->value();
    if (!make_folder(dir)) {
        Toast::show_message(app.window_widget(), QStringLiteral("پوشهٔ خروجی ساخته نشد: %1").arg(ltr_isolate(dir)),
                            Tone::Warn, 5000);
        return QString();
    }
    return dir;
}

QString pdf_size_summary(const QString& path) {
    // The size is always known from the file system. The page count is put in front of it only
    // when pdf_page_count does not throw.
    QString text = QStringLiteral("حجم: ") + human_size(QFileInfo(path).size());
    try {
        text = persianize_digits(QString::number(pdf_page_count(path))) + QStringLiteral(" صفحه — ") + text;
    } catch (const std::exception&) {
        // the size alone
    }
    return text;
}

QString repaired_note(const QString& path) {
    // Any exception from reading the file means no note, just as for a sound file.
    try {
        if (pdf_file_was_repaired(path))
            return QStringLiteral("\n⚠️ ساختار این فایل آسیب دیده بود و بازسازی شد؛ ممکن است بخشی از آن در "
                                  "خروجی "
                                  "نباشد.");
    } catch (const std::exception&) {
    }
    return QString();
}

QString save_file_name(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                       const QString& suffix) {
    QString path;
    // In non-interactive mode the shared helper is used, so no modal dialog blocks. Otherwise a
    // right-to-left save dialog with a default suffix is used.
    if (dialog_seams::noninteractive()) {
        path = get_save_file_name(parent, title, start, filter);
    } else {
        QFileDialog dialog(parent, title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.setLayoutDirection(Qt::RightToLeft);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // The suffix is compared without regard to case. "report.PDF" is kept as it is, "report"
    // becomes "report.pdf", and "notes.txt" with suffix "pdf" becomes "notes.txt.pdf".
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    return path;
}

bool runner_busy(AppServices& app, JobRunner* runner) {
    if (!runner->busy())
        return false;
    Toast::show_message(app.window_widget(), QStringLiteral("یک کار در جریان است"), Tone::Warn);
    return true;
}

void show_job_failure(AppServices& app, const QString& first_line, const QString& message) {
    // A cancelled job gives a message with this prefix. It is shown as a toast and in the status
    // bar instead of a warning dialog.
    if (message.startsWith(QStringLiteral("لغو شد"))) {
        Toast::show_message(app.window_widget(), message, Tone::Warn);
        app.set_status(message);
        return;
    }
    warn(app.window_widget(), first_line + QLatin1Char('\n') + message);
}

PageRangeField::PageRangeField(const QString& placeholder, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The field starts with the "all pages" word, so an untouched field selects every page.
    edit = new QLineEdit(QStringLiteral("همه"));
    edit->setPlaceholderText(placeholder);
    // On the right like every field of the form, whatever the text: a range of digits ("۲-۴، ۹") has no
    // right-to-left letter and would otherwise be set on the left. Its characters keep their typed order.
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    edit->setClearButtonEnabled(true);
    error = make_label(QString(), QStringLiteral("FieldError"), Qt::AlignRight | Qt::AlignVCenter, true);
    error->setStyleSheet(QStringLiteral("color: #b3261e;"));
    error->hide();
    layout->addWidget(edit);
    layout->addWidget(error);
    // Every edit re-runs check, so the inline error follows the text as it is typed.
    connect(edit, &QLineEdit::textChanged, this, &PageRangeField::check);
}

void PageRangeField::set_page_count(int count) {
    // Checks again at once, so an error shown against an earlier file's page count is updated or
    // cleared.
    count_ = count;
    check();
}

void PageRangeField::check() {
    QString message;
    // With no page count (0 or less) there is nothing to check against, and any earlier error is
    // cleared.
    if (count_ > 0) {
        try {
            parse_page_ranges(edit->text(), count_);
        } catch (const UserError& e) {
            message = e.message();
        }
    }
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

QString PageRangeField::error_text() const {
    // A hidden error label may still hold old text, so its text counts only while it is shown.
    return error->isHidden() ? QString() : error->text();
}

std::optional<QList<int>> PageRangeField::pages() {
    try {
        // Parses against count_ as it is now. Callers set the page count first, as
        // run_pdf_pages_action does.
        QList<int> pages = parse_page_ranges(edit->text(), count_);
        error->hide();
        return pages;
    } catch (const UserError& e) {
        error->setText(e.message());
        error->show();
        return std::nullopt;
    }
}

FileList::FileList(const QStringList& suffixes, QWidget* parent) : QListWidget(parent), suffixes_(suffixes) {
    setObjectName(QStringLiteral("DropList"));
    setMinimumHeight(200);
    show_items_as_paths(this);
    install_empty_hint(this, QStringLiteral("فایل‌ها را این‌جا بکشید و رها کنید یا با دکمهٔ انتخاب بیاورید؛ ترتیب را "
                                            "با کشیدن عوض کنید."));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setAcceptDrops(true);
    setAlternatingRowColors(true);
    // Drag reordering moves rows inside the model, and this link makes it report paths_changed
    // like the buttons do.
    connect(model(), &QAbstractItemModel::rowsMoved, this, &FileList::paths_changed);
}

bool FileList::accepts(const QString& path) const {
    const QFileInfo info(path);
    // An empty suffix list accepts any existing file. Otherwise the suffix is lower-cased before
    // the check, so "A.PDF" matches "pdf".
    return info.isFile() && (suffixes_.isEmpty() || suffixes_.contains(info.suffix().toLower()));
}

int FileList::add_paths(const QStringList& new_paths) {
    // have is the list before this call.
    const QStringList have = paths();
    int added = 0;
    for (const QString& path : new_paths) {
        const QString full = QFileInfo(path).absoluteFilePath();
        // Asking paths() again also catches a path repeated inside new_paths itself. For example,
        // ["a.pdf", "./a.pdf"] both resolve to the same absolute path, so the second is skipped.
        if (!accepts(full) || have.contains(full) || paths().contains(full))
            continue;
        auto* item = new QListWidgetItem(QFileInfo(full).fileName());
        // The absolute path lives in UserRole, while the row shows only the file name; paths()
        // reads it back from UserRole.
        item->setData(Qt::UserRole, full);
        item->setToolTip(full);
        addItem(item);
        ++added;
    }
    // Signals only when at least one file was really added.
    if (added)
        emit paths_changed();
    return added;
}

QStringList FileList::paths() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->data(Qt::UserRole).toString();
    return out;
}

void FileList::remove_selected() {
    const auto chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    for (QListWidgetItem* it : chosen)
        delete takeItem(row(it));
    emit paths_changed();
}

void FileList::move_current(int step) {
    const int from = currentRow();
    const int to = from + step;
    // Does nothing when there is no current row, or when the move would go before the first row or
    // past the last.
    if (from < 0 || to < 0 || to >= count())
        return;
    QListWidgetItem* it = takeItem(from);
    insertItem(to, it);
    clearSelection();
    // Clears the selection first, so after the move only the moved item is selected and current; a
    // second press moves it again.
    setCurrentRow(to);
    emit paths_changed();
}

static QStringList local_files(const QMimeData* mime) {
    // Collects only local file URLs from a drag; other URLs are dropped.
    QStringList out;
    if (!mime || !mime->hasUrls())
        return out;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            out << url.toLocalFile();
    return out;
}

void FileList::dragEnterEvent(QDragEnterEvent* event) {
    // External drags that carry local files are accepted here. Internal drags and anything else go
    // to QListWidget's own InternalMove handling.
    if (event->source() != this && !local_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QListWidget::dragEnterEvent(event);
}

void FileList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this && !local_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QListWidget::dragMoveEvent(event);
}

void FileList::dropEvent(QDropEvent* event) {
    // A drop from outside is added through add_paths, so the suffix and duplicate rules apply. A
    // drop from this list falls through as a reorder.
    if (event->source() != this) {
        const QStringList files = local_files(event->mimeData());
        if (!files.isEmpty()) {
            add_paths(files);
            event->acceptProposedAction();
            return;
        }
    }
    QListWidget::dropEvent(event);
}

void FileList::keyPressEvent(QKeyEvent* event) {
    // Delete removes the selection just as the remove button does; every other key keeps its usual
    // behaviour.
    if (event->key() == Qt::Key_Delete) {
        remove_selected();
        return;
    }
    QListWidget::keyPressEvent(event);
}

DigitDoubleSpinBox::DigitDoubleSpinBox(double minimum, double maximum, double value, int decimals, QWidget* parent)
    : QDoubleSpinBox(parent) {
    setDecimals(decimals);
    setRange(minimum, maximum);
    setValue(value);
    // Right-aligned like the other fields, whatever the text direction.
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

QString DigitDoubleSpinBox::textFromValue(double value) const {
    // Shows exactly decimals() places, in Persian digits.
    return persianize_digits(QString::number(value, 'f', decimals()));
}

static QString plain_number(QString text) {
    text = latinize_digits(text);
    text.replace(QChar(0x066B), QLatin1Char('.')); // Arabic decimal separator
    // The Arabic comma is also read as a decimal point.
    text.replace(QChar(0x060C), QLatin1Char('.'));
    return text;
}

double DigitDoubleSpinBox::valueFromText(const QString& text) const {
    QString plain = plain_number(text);
    plain.remove(suffix()).remove(prefix());
    return plain.trimmed().toDouble();
}

QValidator::State DigitDoubleSpinBox::validate(QString& input, int& pos) const {
    QString plain = plain_number(input);
    plain.remove(suffix()).remove(prefix());
    plain = plain.trimmed();
    // Empty text is only Intermediate, so the user can clear the box while typing.
    if (plain.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return plain == QLatin1String(".") ? QValidator::Intermediate : QValidator::Invalid;
    // An in-range number is accepted. One out of range stays Intermediate, so it can still be
    // typed on the way to a valid value.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

} // namespace tavindo
