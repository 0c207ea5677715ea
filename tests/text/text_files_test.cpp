// Reading plain-text files in their encodings and the text of Word documents.
#include "common/user_error.h"
#include "text/text_files.h"
#include "text_test_util.h"

#include <KZip>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::testing_util;

namespace {

// Writes each 16-bit unit as two bytes, so the emoji goes out as its two surrogate units.
// with_mark adds the byte-order mark FF FE (little-endian) or FE FF (big-endian).
QByteArray utf16(const QString& text, bool little_endian, bool with_mark = true) {
    QByteArray out;
    if (with_mark)
        out = little_endian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out.append(little_endian ? lo : hi);
        out.append(little_endian ? hi : lo);
    }
    return out;
}

// The message of the UserError that `f` throws, or "" when it throws none.
template <typename F> QString error_of(F&& f) {
    // Exceptions other than UserError propagate and fail the test.
    try {
        f();
    } catch (const UserError& e) {
        return e.message();
    }
    return QString();
}

// Overwrites a 32-bit field of the zip records (local and central) of the member `name`: the CRC, the
// compressed or the uncompressed size.
enum class ZipField { Crc, UncompressedSize };
// Patches every local header (signature PK 3 4, name at offset 30, CRC at 14, uncompressed size at
// 22) and every central-directory header (PK 1 2, name at 46, CRC at 16, uncompressed size at 24)
// whose name matches. The value is written little-endian, so neither record keeps the true figure.
void patch_zip_member(QByteArray& zip, const QByteArray& name, ZipField field, quint32 value) {
    auto put = [&](int at) {
        for (int k = 0; k < 4; ++k)
            zip[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    // The next search starts four bytes on, past the signature just found.
    for (int i = zip.indexOf("PK\x03\x04"); i >= 0; i = zip.indexOf("PK\x03\x04", i + 4)) {
        if (zip.mid(i + 30, name.size()) == name)
            put(i + (field == ZipField::Crc ? 14 : 22));
    }
    for (int i = zip.indexOf("PK\x01\x02"); i >= 0; i = zip.indexOf("PK\x01\x02", i + 4)) {
        if (zip.mid(i + 46, name.size()) == name)
            put(i + (field == ZipField::Crc ? 16 : 24));
    }
}

class TextFiles : public ::testing::Test {
protected:
    // Returns the path even when opening fails; the failed expectation marks the test.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A Word document holding `document_xml` (or no body at all).
    QString write_docx(const QString& name, const QByteArray& document_xml, bool with_body = true) {
        const QString path = dir.filePath(name);
        KZip zip(path);
        EXPECT_TRUE(zip.open(QIODevice::WriteOnly));
        // Deflate makes the reader inflate the body rather than read stored bytes.
        zip.setCompression(KZip::DeflateCompression);
        zip.writeFile(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
        if (with_body)
            zip.writeFile(QStringLiteral("word/document.xml"), document_xml);
        EXPECT_TRUE(zip.close());
        return path;
    }

    // Removed with its files when each test ends.
    QTemporaryDir dir;
};

} // namespace

TEST_F(TextFiles, DecodesByMarkThenUtf8ThenWindows1256) {
    const QString persian = u8("سلام، دنیا ۱۲ پک 😀");
    struct DCase {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // Each case is decoded in memory and again through f.txt, which each case overwrites. An empty
    // file and a file holding only the UTF-8 mark both give empty text.
    const DCase cases[] = {
        {"utf-8", persian.toUtf8(), persian},
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + persian.toUtf8(), persian},
        {"utf-16 le", utf16(persian, true), persian},
        {"utf-16 be", utf16(persian, false), persian},
        {"windows-1256", QByteArray("\xD3\xE1\xC7\xE3 \x81\x98 \xED"), u8("سلام پک \u064A")},
        {"empty", QByteArray(), QString()},
        {"only a mark", QByteArray("\xEF\xBB\xBF"), QString()},
        {"a few control bytes are still text", QByteArray("ls \x1b[0m ok\r\n"), u8("ls \x1b[0m ok\r\n")},
    };
    for (const DCase& c : cases) {
        EXPECT_EQ(visible(decode_text_bytes(c.bytes)), visible(c.expected)) << c.name;
        EXPECT_EQ(visible(read_text_file(write(QStringLiteral("f.txt"), c.bytes))), visible(c.expected)) << c.name;
    }
    // Bytes that are not strict UTF-8 (overlong form, encoded surrogate) fall back to Windows-1256.
    QTextCodec* cp1256 = QTextCodec::codecForName("windows-1256");
    // The third string is a three-byte sequence cut after two bytes; it falls back too.
    for (const QByteArray& bytes : {QByteArray("a\xC0\xAF"), QByteArray("\xED\xA0\x80"), QByteArray("\xE2\x82")})
        EXPECT_EQ(decode_text_bytes(bytes), cp1256->toUnicode(bytes));
}

TEST_F(TextFiles, RejectsBrokenAndBinaryContent) {
    // Binary content gets the exact not-text message: a zip signature, a NUL byte, low control
    // bytes, and UTF-16 without a mark, whose ASCII letters carry zero bytes. Broken but marked
    // content below only needs some message.
    const QByteArray binaries[] = {
        QByteArray("PK\x03\x04\x00\x00", 6), QByteArray("abc\x00", 4), QByteArray("\x01\x02\x03\x04a"),
        utf16(u8("abc"), true, false), // UTF-16 without a mark holds U+0000 bytes
    };
    for (const QByteArray& bytes : binaries)
        EXPECT_EQ(error_of([&] { decode_text_bytes(bytes); }), u8("این فایل متنی نیست.")) << bytes.toHex().data();

    const QByteArray broken[] = {
        QByteArray("\xFF\xFE\x41\x00\x42", 5),     // incomplete last unit
        QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6), // lone high surrogate
        QByteArray("\xFE\xFF\xDC\x00", 4),         // lone low surrogate
        QByteArray("\xEF\xBB\xBF\xC3\x28"),        // marked UTF-8 that is not UTF-8
    };
    for (const QByteArray& bytes : broken)
        EXPECT_FALSE(error_of([&] { decode_text_bytes(bytes); }).isEmpty()) << bytes.toHex().data();

    // A missing file has its own message; a directory path must fail too.
    EXPECT_EQ(error_of([&] { read_text_file(dir.filePath(QStringLiteral("missing.txt"))); }), u8("فایل پیدا نشد."));
    EXPECT_FALSE(error_of([&] { read_text_file(dir.path()); }).isEmpty());
}

TEST_F(TextFiles, WordDocumentText) {
    // Expected text: tab stops inside pPr give nothing, and a w:tab inside a run gives a tab. The
    // three empty paragraphs give one blank line. Line and page breaks both give a newline, and
    // the CR LF between elements is not text.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>\r\n"
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"right\" w:pos=\"9000\"/></w:tabs>"
        "</w:pPr><w:r><w:t>سلام</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\">دنیا </w:t></w:r></w:p>\r\n"
        "<w:p></w:p><w:p><w:pPr/></w:p><w:p></w:p>\r\n"
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>خط</w:t><w:br/><w:t>دوم</w:t><w:br w:type=\"page\"/>"
        "<w:t>&amp;lt; &lt;b&gt; &quot;x&quot; &apos;y&apos; &#1604; A&amp;B</w:t><w:t/></w:r></w:p>\r\n"
        "<w:p><w:r><w:t xml:space=\"preserve\">چند\nخطی</w:t><w:instrText>PAGE</w:instrText></w:r></w:p>\r\n"
        "<w:sectPr/></w:body></w:document>";
    // Entities are decoded once, so &amp;lt; becomes the literal &lt;, while the numeric reference
    // &#1604; stays as written. A newline inside w:t becomes a space, and instrText is dropped.
    const QString expected = u8("سلام\tدنیا \n\nخط\nدوم\n&lt; <b> \"x\" 'y' &#1604; A&B\nچند خطی");
    EXPECT_EQ(visible(docx_plain_text(write_docx(QStringLiteral("a.docx"), xml))), visible(expected));
    // The upper-case .DOCX name is still read as a Word document.
    EXPECT_EQ(visible(load_text_document(write_docx(QStringLiteral("B.DOCX"), xml))), visible(expected));
    // A NUL inside the document's XML is a damaged file, as is invalid UTF-8.
    const QByteArray with_nul("<w:document><w:body><w:p><w:r><w:t>a\0b</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t>"
                              "</w:r></w:p></w:body></w:document>", 112);
    // with_nul is built with its length, 112, so the bytes after the NUL stay in it. The error
    // must carry the same word the damaged-zip cases look for.
    EXPECT_TRUE(error_of([&] { docx_plain_text(write_docx(QStringLiteral("nul.docx"), with_nul)); })
                    .contains(u8("خراب")));
    // A ".txt" name is read as plain text even when it holds a Word document.
    EXPECT_EQ(error_of([&] { load_text_document(write_docx(QStringLiteral("c.txt"), xml)); }),
              u8("این فایل متنی نیست."));
}

TEST_F(TextFiles, WordXmlMarks) {
    struct XCase {
        const char* xml;
        const char* expected;
    };
    // Two empty paragraphs between a and b give one blank line. An open-and-close w:br acts like
    // the empty form, and table-cell text is kept. With a tab list in the paragraph the expected
    // text ends at a. A > inside an attribute value does not end the tag, and a comment's text is
    // skipped.
    const XCase cases[] = {
        {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:p/><w:p><w:r><w:t>b</w:t></w:r></w:p>", "a\n\nb"},
        {"<w:p><w:r><w:t>a</w:t><w:br></w:br><w:t>b</w:t></w:r></w:p>", "a\nb"},
        {"<w:tbl><w:tc><w:p><w:r><w:t>خانه</w:t></w:r></w:p></w:tc></w:tbl>", "خانه"},
        {"<w:p><w:r><w:t>a</w:t><w:tab/></w:r><w:tabs><w:tab/></w:tabs></w:p>", "a"},
        {"<w:p><w:r><w:t a=\"x>y\">t</w:t></w:r></w:p><!-- <w:t>no</w:t> -->", "t"},
        {"", ""},
    };
    for (const XCase& c : cases)
        EXPECT_EQ(visible(docx_xml_plain_text(u8(c.xml))), visible(u8(c.expected))) << c.xml;
}

TEST_F(TextFiles, WordDocumentErrors) {
    // A zip without word/document.xml gets a message naming that part; a non-zip file only needs
    // some error.
    EXPECT_EQ(error_of([&] { docx_plain_text(write_docx(QStringLiteral("empty.docx"), QByteArray(), false)); }),
              u8("این فایل ورد بدنه متنی ندارد (word/document.xml پیدا نشد)"));
    EXPECT_FALSE(error_of([&] { docx_plain_text(write(QStringLiteral("fake.docx"), "not a zip")); }).isEmpty());
    EXPECT_EQ(error_of([&] { docx_plain_text(dir.filePath(QStringLiteral("none.docx"))); }), u8("فایل پیدا نشد."));
    // A body above the limit is refused without reading it all.
    const QString big = write_docx(QStringLiteral("big.docx"), QByteArray(4096, ' '));
    EXPECT_FALSE(error_of([&] { docx_plain_text(big, 1024); }).isEmpty());
    EXPECT_TRUE(error_of([&] { docx_plain_text(big, 4096); }).isEmpty());
}

TEST_F(TextFiles, SavesUtf8WithMarkAndReadsItBack) {
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // The file gets the UTF-8 mark EF BB BF before the text, and reading it back drops the mark.
    // Saving into a folder that does not exist must report an error.
    save_text_file(path, u8("سلام\nدنیا"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + u8("سلام\nدنیا").toUtf8());
    EXPECT_EQ(read_text_file(path), u8("سلام\nدنیا"));
    EXPECT_FALSE(
        error_of([&] { save_text_file(dir.filePath(QStringLiteral("no/such/dir/x.txt")), u8("x")); }).isEmpty());
}

TEST_F(TextFiles, DamagedWordDocumentsAreRefused) {
    const QByteArray xml = "<w:document><w:body><w:p><w:r><w:t>سلام دنیا، این متن سند است</w:t></w:r></w:p>"
                           "</w:body></w:document>";
    const QString good = write_docx(QStringLiteral("good.docx"), xml);
    EXPECT_EQ(docx_plain_text(good), u8("سلام دنیا، این متن سند است"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    struct Case {
        const char* name;
        ZipField field;
        quint32 value;
    };
    // Three kinds of damage to the body's records: a wrong CRC, an uncompressed size half the real
    // one, and a size 10 bytes over.
    const Case cases[] = {
        {"crc.docx", ZipField::Crc, 0x12345678},
        {"understated.docx", ZipField::UncompressedSize, quint32(xml.size() / 2)},
        {"overstated.docx", ZipField::UncompressedSize, quint32(xml.size() + 10)},
    };
    for (const Case& c : cases) {
        QByteArray bytes = original;
        patch_zip_member(bytes, "word/document.xml", c.field, c.value);
        // Proves the member was found and patched; otherwise the unchanged file would pass.
        ASSERT_NE(bytes, original) << c.name;
        const QString message = error_of([&] { docx_plain_text(write(QString::fromLatin1(c.name), bytes)); });
        // Either wording is accepted.
        EXPECT_TRUE(message.contains(u8("خراب")) || message.contains(u8("ZIP"))) << c.name << " " << message.toStdString();
    }
    // Bodies that are not valid UTF-8: a lone FF byte and an overlong three-byte form of zero.
    for (const QByteArray& body : {QByteArray("<w:t>\xff</w:t>"), QByteArray("<w:t>\xE0\x80\x80</w:t>")})
        EXPECT_TRUE(error_of([&] { docx_plain_text(write_docx(QStringLiteral("bad.docx"), body)); }).contains(u8("خراب")));
}

TEST_F(TextFiles, InflatingStopsAtTheLimit) {
    // A small file whose body inflates far past the limit: refused without holding the whole body.
    const QString path = dir.filePath("bomb.docx");
    {
        KZip zip(path);
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.setCompression(KZip::DeflateCompression);
        // The body runs 16 MiB past DOCX_XML_LIMIT and is written in 1 MiB blocks of one letter.
        // Deflate shrinks that repetition enough that the file stays under 1 MiB.
        const qint64 total = DOCX_XML_LIMIT + 16 * 1024 * 1024;
        ASSERT_TRUE(zip.prepareWriting(QStringLiteral("word/document.xml"), QString(), QString(), total));
        const QByteArray block(1024 * 1024, 'a');
        for (qint64 done = 0; done < total; done += block.size())
            ASSERT_TRUE(zip.writeData(block.constData(), block.size()));
        ASSERT_TRUE(zip.finishWriting(total));
        ASSERT_TRUE(zip.close());
    }
    EXPECT_LT(QFileInfo(path).size(), 1024 * 1024);
    // The too-big wording must appear with the default limit and again with a 1 MiB limit.
    EXPECT_TRUE(error_of([&] { docx_plain_text(path); }).contains(u8("بزرگ")));
    // A body that only claims a small size is stopped at the limit just the same.
    EXPECT_TRUE(error_of([&] { docx_plain_text(path, 1024 * 1024); }).contains(u8("بزرگ")));
}

TEST_F(TextFiles, PlainFilesHaveALimitAndMustBeRegular) {
    // 2048 bytes against a limit of 1024 are refused; a limit of exactly 2048 reads all 2048
    // characters.
    const QString big = write(QStringLiteral("big.txt"), QByteArray(2048, 'a'));
    EXPECT_TRUE(error_of([&] { read_text_file(big, 1024); }).contains(u8("بزرگ")));
    EXPECT_EQ(read_text_file(big, 2048).size(), 2048);
    const QString fifo = dir.filePath("fifo.txt");
    // A named pipe (POSIX mkfifo, mode 0600) must be refused as not a regular file; a read from it
    // with no writer would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(error_of([&] { read_text_file(fifo); }), u8("این مسیر یک فایل معمولی نیست."));
    // 64 NUL bytes are read as binary, not as empty text.
    EXPECT_EQ(error_of([&] { read_text_file(write(QStringLiteral("zeros.txt"), QByteArray(64, '\0'))); }),
              u8("این فایل متنی نیست."));
}

TEST(StrictUtf8, TableOfSequences) {
    // 0xF5 can never start a UTF-8 sequence. The ASCII runs of 8 and 16 bytes put the byte under
    // test just after a block the fast path reads whole. In abcdefg then D8, a two-byte lead is
    // cut at the end.
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {QByteArray("\xF4\x90\x80\x80"), false}, // above U+10FFFF
        {QByteArray("\xF4\x8F\xBF\xBF"), true},  // U+10FFFF
        {QByteArray("\xE0\x80\x80"), false},     // overlong
        {QByteArray("\xF0\x80"), false},         // overlong and cut
        {QByteArray("\x80"), false},             // lone continuation
        {QByteArray("\xF5\x80\x80\x80"), false},
        {QByteArray("\xED\xA0\x80"), false},     // surrogate
        {QByteArray("\xC2\xA0"), true},
        {QByteArray("abcdefgh\xD8\xB3"), true},  // non-ASCII right at an 8-byte boundary of the fast path
        {QByteArray("abcdefgh\x80"), false},
        {QByteArray("abcdefg\xD8"), false},      // cut at the end
        {QByteArray("abcdefghabcdefgh\xFF"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_strict_utf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}
