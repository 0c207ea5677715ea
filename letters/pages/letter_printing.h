#pragma once
// Printing a letter through Qt's print preview, and the column of page images the letter page shows. The
// pages are the ones of letters/letter_pages.h: the printout, the PDF and the preview agree page for page.

#include "letters/letter_pages.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QVector>
#include <memory>

class QPrinter;
class QVBoxLayout;
class QWidget;

namespace tavindo {

// A high-resolution A4 printer in full-page mode with zero margins (the text area comes from the letter's
// layout); with `pdf_path` it writes PDF into that file.
std::unique_ptr<QPrinter> _letter_printer(const QString& pdf_path = QString());
// Draws every page of the letter on the printer. Throws UserError when the painter cannot start.
void _print_letter_pages(const LetterDocument& doc, QPrinter& printer, const QString& font_family = QString());
// Qt's print preview over the letter, titled "پیش‌نمایش چاپ نامه"; true when the user printed.
bool print_letter(const LetterDocument& doc, QWidget* parent, const QString& font_family = QString());

// A frameless scroll area with one framed, centred image label per page. Labels are kept and reused: once
// the page count has been reached, rebuilding the preview creates no widgets. A page wider than the view is
// shown scaled down to the view's width (never up): the column scrolls only up and down.
class LetterPagesView : public QScrollArea {
public:
    explicit LetterPagesView(QWidget* parent = nullptr);
    void set_pages(const QVector<QImage>& images);
    const QVector<QLabel*>& labels() const { return labels_; }
    // The page images as given, before any scaling.
    const QVector<QImage>& pages() const { return pages_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widest a page may be shown, in device-independent pixels.
    int page_width() const;
    void show_pages(bool force);

    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QVector<QLabel*> labels_;
    QVector<QImage> pages_;
    int shown_width_ = -1;
};

} // namespace tavindo
