// Damaged, truncated, empty, protected and mislabelled inputs give a Persian error, never a crash.
#include "pdf/pdf_ops.h"
#include "pdf_test_util.h"

#include "common/output_files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// True as soon as one UTF-16 unit falls in the Arabic Unicode block U+0600–U+06FF, which holds the
// Persian letters; an empty message gives false and so fails the check.
bool has_persian(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    }
    return false;
}

// Runs every reading operation on `path`; each either works or throws UserError with a Persian message.
void exercise(const QString& path, const QString& out_dir) {
    // A normal return passes, because some damaged inputs may still be readable. A UserError must
    // carry Persian text. Any other std::exception is recorded as a failure without skipping the
    // remaining operations.
    auto attempt = [&](const char* what, const std::function<void()>& f) {
        try {
            f();
        } catch (const UserError& e) {
            EXPECT_TRUE(has_persian(e.message())) << what << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << " threw a non-user error: " << e.what();
        }
    };
    attempt("count", [&] { pdf_page_count(path); });
    attempt("text", [&] { pdf_extract_text(path); });
    attempt("render", [&] { pdf_to_images(path, out_dir, {1, 2}, 10, "PNG"); });
    attempt("extract", [&] { extract_pdf_pages(path, {1}, QDir(out_dir).filePath("e.pdf")); });
    // A healthy fixture is the second input, so merge has to cope with one bad file among good
    // ones.
    attempt("merge", [&] { merge_pdfs({path, fixture("ten.pdf")}, QDir(out_dir).filePath("m.pdf")); });
    attempt("compress", [&] { compress_pdf(path, get_unique_path(QDir(out_dir).filePath("c.pdf")), 1); });
}

TEST(PdfRobustness, SpecialFiles) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // The open result is not checked; the lambda returns the path whether or not the bytes were
    // written.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // A zero-byte file must be refused with a message that contains the given Persian phrase;
    // FAIL() is reached only if pdf_page_count returns normally.
    const QString empty = write("empty.pdf", {});
    try {
        pdf_page_count(empty);
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("خالی"))) << e.what();
    }
    // Real PNG bytes saved under a .pdf name, so the extension and the content disagree.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(dir.filePath("picture.png"));
    QFile::copy(dir.filePath("picture.png"), dir.filePath("mislabelled.pdf"));
    const QString text = write("text.pdf", "hello, this is not a PDF\n");
    // The copy has a password, and every operation in exercise opens it without one.
    const QString locked = protect_pdf(fixture("ten.pdf"), dir.filePath("locked.pdf"), QStringLiteral("pw"));
    // missing.pdf is never written, so the list also covers an absent file. Every path here must
    // also make pdf_page_count throw UserError, which is stricter than exercise, where success is
    // allowed.
    for (const QString& path : {empty, dir.filePath("mislabelled.pdf"), text, locked, dir.filePath("missing.pdf")}) {
        exercise(path, dir.filePath("out"));
        EXPECT_THROW(pdf_page_count(path), UserError) << path.toStdString();
    }
    // Rendering the protected file must give a message with its own Persian phrase, not only some
    // Persian text.
    try {
        pdf_to_images(locked, dir.filePath("out"), {1}, 72);
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("رمز دارد"))) << e.what();
    }
}

TEST(PdfRobustness, TruncationsAndByteFlips) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // A fixed seed makes the same byte flips repeat on every run, so a failing variant can be
    // reproduced.
    QRandomGenerator random(20261214);
    for (const QString& name : {QStringLiteral("links.pdf"), QStringLiteral("persian.pdf")}) {
        QFile f(fixture(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        QList<QByteArray> variants;
        // Prefixes of fixed and proportional lengths; a 3000-byte file, for example, gives cuts of
        // 1, 9, 100, 1000, 1500, 2960 and 2999 bytes.
        for (int cut : {1, 9, 100, original.size() / 3, original.size() / 2, original.size() - 40, original.size() - 1})
            variants << original.left(cut);
        // Twelve copies, each with four random positions overwritten by random bytes; a position
        // may be hit twice, and a new value may equal the old one.
        for (int i = 0; i < 12; ++i) {
            QByteArray flipped = original;
            for (int k = 0; k < 4; ++k)
                flipped[int(random.bounded(flipped.size()))] = char(random.bounded(256));
            variants << flipped;
        }
        for (int i = 0; i < variants.size(); ++i) {
            // Names such as "v3-links.pdf" show the variant and its source, and SCOPED_TRACE adds
            // that path to every failure raised inside exercise.
            const QString path = dir.filePath(QStringLiteral("v%1-%2").arg(i).arg(name));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(variants[i]);
            out.close();
            SCOPED_TRACE(path.toStdString());
            exercise(path, dir.filePath("out"));
        }
    }
}

// Bookmarks whose "next" leads back to an earlier one and a form field listed among its own kids: pages are
// copied, each bookmark and field once, and the result is a sound file.
TEST(PdfRobustness, LoopingBookmarksAndFieldsAreCopiedOnce) {
    QTemporaryDir tmp;
    const QString looped = tmp.filePath("looped.pdf");
    {
        // The inner block ends the MuPDF context and document, so the edited file is saved and
        // closed before the operations under test read it.
        mu::Context ctx;
        mu::Document doc(ctx);
        mu::open_pdf(doc, fixture("forms.pdf"), mu::PasswordPolicy::allow);
        const QByteArray name = QFile::encodeName(looped);
        mu::guarded(ctx, QStringLiteral("loop"), [&] {
            // part_a is the first top-level bookmark and a2 is its last child; pointing a2's Next
            // and First back at part_a makes both the sibling chain and the child chain circle
            // round.
            pdf_obj* part_a = pdf_dict_getp(ctx, pdf_trailer(ctx, doc.p), "Root/Outlines/First");
            pdf_obj* a2 = pdf_dict_get(ctx, part_a, PDF_NAME(Last));
            pdf_dict_put(ctx, a2, PDF_NAME(Next), part_a);
            pdf_dict_put(ctx, a2, PDF_NAME(First), part_a);
            // The second entry of the field list is appended to its own Kids array.
            pdf_obj* person =
                pdf_array_get(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc.p), "Root/AcroForm/Fields"), 1);
            pdf_array_push(ctx, pdf_dict_get(ctx, person, PDF_NAME(Kids)), person);
            pdf_save_document(ctx, doc.p, name.constData(), nullptr);
        });
    }
    // Merging the looped file with itself doubles every bookmark and widget, so the fixed counts
    // of 12 hold only if the loops are not followed again and again.
    const QString merged = merge_pdfs({looped, looped}, tmp.filePath("m.pdf"));
    expect_qpdf_clean(merged);
    EXPECT_EQ(outline_of(merged).size(), 12);
    EXPECT_EQ(form_of(merged).widgets.size(), 12);
    // Only page 3 is taken, so the expected outline and widget lines describe what survives from
    // that page alone.
    const QString part = extract_pdf_pages(looped, {3}, tmp.filePath("e.pdf"));
    expect_qpdf_clean(part);
    EXPECT_EQ(outline_of(part), (QStringList{"Part A→-", "  Section A2→1", "Web→https://example.org/"}));
    EXPECT_EQ(form_of(part).widgets, QStringList{"1:person.last=Rahimi"});
}

} // namespace
