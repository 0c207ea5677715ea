/*
 * Prints letters and shows their page images. _letter_printer makes an A4 portrait printer with no
 * margins, writing a PDF when given a path. print_letter opens a print preview whose paint
 * requests draw the pages through _letter_paint_pages without the text layer. LetterPagesView
 * stacks one framed label per page image in a scroll area, reuses labels across calls, and
 * rescales the images to the viewport width on resize.
 */
#include "letters/pages/letter_printing.h"

#include "common/user_error.h"

#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <cmath>

namespace tavindo {

std::unique_ptr<QPrinter> _letter_printer(const QString& pdf_path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // Full-page mode with zero margins gives the page painter the whole A4 sheet. An empty path
    // leaves the printer's default output.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!pdf_path.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf_path);
    }
    return printer;
}

void _print_letter_pages(const LetterDocument& doc, QPrinter& printer, const QString& font_family) {
    _letter_paint_pages(doc, printer, font_family, /*text_layer=*/false);
}

bool print_letter(const LetterDocument& doc, QWidget* parent, const QString& font_family) {
    std::unique_ptr<QPrinter> printer = _letter_printer();
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("پیش\u200cنمایش چاپ نامه"));
    // The lambda captures doc and font_family by reference; it runs only during exec below, while
    // both are alive.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        try {
            _print_letter_pages(doc, *target, font_family);
        } catch (const UserError&) {
            // The preview stays empty; nothing is printed from an empty preview.
        }
    });
    return dialog.exec() == QDialog::Accepted;
}

LetterPagesView::LetterPagesView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(6, 6, 6, 6);
    column_->setSpacing(14);
    column_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(content_);
}

void LetterPagesView::set_pages(const QVector<QImage>& images) {
    pages_ = images;
    // Labels only ever grow in number. Labels beyond the new page count are cleared and hidden, so
    // a shorter letter reuses the first ones.
    while (labels_.size() < images.size()) {
        auto* label = new QLabel(content_);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        column_->addWidget(label, 0, Qt::AlignHCenter);
        labels_.append(label);
    }
    for (int i = images.size(); i < labels_.size(); ++i) {
        labels_[i]->clear();
        labels_[i]->setVisible(false);
    }
    // Forced, so new pages are drawn even when the width has not changed.
    show_pages(true);
}

int LetterPagesView::page_width() const {
    const QMargins margins = column_->contentsMargins();
    // The frame is counted on both sides of a label; the result is never below 1.
    const int frame = labels_.isEmpty() ? 0 : 2 * labels_.first()->frameWidth();
    return std::max(1, viewport()->width() - margins.left() - margins.right() - frame);
}

void LetterPagesView::show_pages(bool force) {
    const int width = page_width();
    // Skips rescaling when the width is unchanged, so resizes that change only the height cost
    // nothing.
    if (!force && width == shown_width_)
        return;
    shown_width_ = width;
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < pages_.size(); ++i) {
        const QImage& page = pages_[i];
        // Widths are compared in device pixels. For example, a width of 500 at ratio 2 gives 1000:
        // a 1240-wide page is scaled to 1000 and tagged ratio 2, so it shows 500 logical pixels
        // wide. A page narrower than that is shown unscaled at ratio 1.
        const int pixels = int(std::lround(width * ratio));
        QPixmap pixmap =
            QPixmap::fromImage(page.width() > pixels ? page.scaledToWidth(pixels, Qt::SmoothTransformation) : page);
        pixmap.setDevicePixelRatio(page.width() > pixels ? ratio : 1.0);
        labels_[i]->setPixmap(pixmap);
        labels_[i]->setVisible(true);
    }
}

void LetterPagesView::resizeEvent(QResizeEvent* event) {
    // The base class runs first so the viewport already has its new size when page_width reads it.
    QScrollArea::resizeEvent(event);
    show_pages(false);
}

} // namespace tavindo
