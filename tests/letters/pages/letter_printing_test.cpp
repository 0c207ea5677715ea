#include "letters/pages/letter_printing.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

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
    EXPECT_TRUE(view.labels()[2]->pixmap(Qt::ReturnByValue).isNull());
    view.set_pages({page, page});
    EXPECT_EQ(view.labels(), first);
    EXPECT_FALSE(view.labels()[1]->isHidden());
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
