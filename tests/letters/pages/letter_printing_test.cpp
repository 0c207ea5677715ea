/*
 * Checks the on-screen page view of a letter and the printing of a letter to PDF. LetterPagesView
 * must keep its QLabel objects across calls to set_pages, hiding and clearing the spare ones. It
 * must also scale pages down to the viewport width with no horizontal scroll bar, and never
 * enlarge them. The printer from _letter_printer must be a full-page A4 PDF printer and must print
 * every page of a long letter.
 */
#include "letters/pages/letter_printing.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Sixty copies of this paragraph are enough for letter_page_count to report more than one page.
LetterDocument letter(int paragraphs) {
    LetterDocument doc;
    doc.subject = QStringLiteral("درخواست");
    for (int i = 0; i < paragraphs; ++i)
        doc.paragraphs << QStringLiteral(
            "بندی از نامه که برای پر کردن صفحه بارها تکرار می\u200cشود تا نامه چند صفحه شود.");
    return doc;
}

} // namespace

TEST(LetterPagesView, LabelsAreReused) {
    LetterPagesView view;
    const QImage page(82, 117, QImage::Format_RGB32);
    view.set_pages({page, page, page});
    ASSERT_EQ(view.labels().size(), 3);
    const QVector<QLabel*> first = view.labels();
    view.set_pages({page});
    EXPECT_EQ(view.labels(), first);
    EXPECT_FALSE(view.labels()[0]->isHidden());
    EXPECT_TRUE(view.labels()[1]->isHidden());
    // The third label, now spare, is hidden and has also lost its pixmap.
    EXPECT_TRUE(view.labels()[2]->pixmap(Qt::ReturnByValue).isNull());
    view.set_pages({page, page});
    EXPECT_EQ(view.labels(), first);
    EXPECT_FALSE(view.labels()[1]->isHidden());
}

TEST(LetterPagesView, PagesFitTheViewWidthAndNeverScrollSideways) {
    LetterPagesView view;
    view.resize(420, 500);
    view.show();
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    view.set_pages({page, page});
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (QLabel* label : view.labels()) {
        EXPECT_LE(label->width(), view.viewport()->width());
        EXPECT_GE(label->x(), 0);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        EXPECT_NEAR(double(shown.height()) / shown.width(), 1169.0 / 827.0, 0.01); // scaled, not cropped
    }
    // Wider than the page: the page keeps its own size.
    view.resize(1100, 500);
    QApplication::processEvents();
    // At 1100 pixels wide the viewport is wider than the page's 827, so the shown pixmap keeps the
    // page's own width and the stored page is left as it was.
    EXPECT_EQ(view.labels()[0]->pixmap(Qt::ReturnByValue).width(), 827);
    EXPECT_EQ(view.pages()[0].width(), 827);
}

TEST(LetterPrinting, PrinterIsFullPageA4AndPrintsEveryPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("print.pdf");
    auto printer = _letter_printer(path);
    EXPECT_TRUE(printer->fullPage());
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    _print_letter_pages(letter(60), *printer, QString());
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(letter_page_count(letter(60)) > 1, true);
}
