// Fonts (name tables, list order, loading) and stamping (positions, sizes, Persian text, logos).
#include "images/fonts.h"
#include "images/image_ops.h"
#include "images/stamping.h"
#include "tests/images/image_test_util.h"

#include <QDir>
#include <QFontInfo>
#include <QSet>
#include <atomic>
#include <thread>

#include "common/output_files.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Tests for font discovery and image stamping. A hand-built sfnt buffer exercises the name-table
// reader, and the shipped and installed font lists, their ordering and the loading fallback are
// checked against the real system. The stamping tests drive the public watermark and logo calls on
// solid or noise images and inspect output pixels for placement, sizing, blank text, rotated tiles
// and logo blending. The last test runs four threads that stamp and save under one file name at
// once and requires twelve distinct files. Numbers go into the byte arrays big-endian, high byte
// first, as sfnt requires.
void put16(QByteArray& d, int v) {
    d.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}
// Writes a 32-bit value as two big-endian halves, high half first, so 0x00010000 becomes the bytes
// 00 01 00 00.
void put32(QByteArray& d, quint32 v) {
    put16(d, int(v >> 16)), put16(d, int(v & 0xFFFF));
}

// One name-table record. The bytes are stored as given, so the caller picks the encoding: raw
// bytes for the Mac record, UTF-16BE for the Windows ones.
struct NameRecord {
    int platform, encoding, language, name_id;
    QByteArray bytes;
};

// Encodes each UTF-16 code unit big-endian, the form the Windows-platform name records here use.
QByteArray utf16be(const QString& s) {
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

// A minimal sfnt file holding only a name table.
QByteArray font_with_names(const QList<NameRecord>& records) {
    // table collects the 6-byte header and the 12-byte records. strings collects the record texts,
    // and each record's offset is the length of strings before its text was appended.
    QByteArray table, strings;
    put16(table, 0);
    put16(table, records.size());
    // String storage starts after the 6-byte header and 12 bytes per record; with 3 records that
    // is 6 + 36 = 42.
    put16(table, 6 + 12 * records.size());
    for (const NameRecord& r : records) {
        put16(table, r.platform), put16(table, r.encoding), put16(table, r.language), put16(table, r.name_id);
        put16(table, r.bytes.size()), put16(table, strings.size());
        strings += r.bytes;
    }
    table += strings;
    QByteArray file;
    // The 12-byte sfnt header: version, one table, then searchRange 16, entrySelector 0 and
    // rangeShift 0.
    put32(file, 0x00010000);
    put16(file, 1), put16(file, 16), put16(file, 0), put16(file, 0);
    // The one directory entry follows: tag, a zero checksum, the offset and the length.
    file += "name";
    put32(file, 0);
    // The table starts right after the 12-byte header and the single 16-byte directory entry, at
    // byte 28.
    put32(file, 12 + 16);
    put32(file, quint32(table.size()));
    return file + table;
}

} // namespace

TEST(FontNames, NameTableReader) {
    const QByteArray mac_and_windows = font_with_names({
        {1, 0, 0, 4, QByteArray("Mac Full")},
        {3, 1, 1033, 4, utf16be(QStringLiteral("Windows Full"))},
        {3, 1, 1065, 4, utf16be(QStringLiteral("فارسی"))},
    });
    // The English Windows record (platform 3, encoding 1, language 1033) wins over both the Mac
    // record and the Windows record in language 1065.
    EXPECT_EQ(font_name_from_bytes(mac_and_windows), QStringLiteral("Windows Full"));
    const QByteArray family_only = font_with_names({{3, 1, 1033, 1, utf16be(QStringLiteral(" Fam\u0000"))}});
    // With no full name (id 4), the family name (id 1) is used, trimmed of its leading space and
    // trailing NUL.
    EXPECT_EQ(font_name_from_bytes(family_only), QStringLiteral("Fam"));
    // Five bytes cannot hold the 12-byte sfnt header, so no name comes back.
    EXPECT_FALSE(font_name_from_bytes(QByteArray("\x00\x01\x00\x00\x00", 5)).has_value());
    // The table begins at byte 28 and needs 42 bytes of header and records before its strings. A
    // 40-byte prefix therefore ends inside it.
    EXPECT_FALSE(font_name_from_bytes(mac_and_windows.left(40)).has_value());
    // Every prefix of a valid file is read without running past its end.
    for (int n = 0; n < mac_and_windows.size(); ++n)
        (void)font_name_from_bytes(mac_and_windows.left(n));
    QByteArray lying = mac_and_windows;
    // The directory entry starts at byte 12, with a 4-byte tag and a 4-byte checksum, so byte 20
    // is the high byte of its offset. The offset becomes 0x7F00001C.
    lying[12 + 8] = char(0x7F); // name table offset far past the end
    EXPECT_FALSE(font_name_from_bytes(lying).has_value());
}

TEST(FontNames, ShippedAndInstalledFontsByTheirOwnNames) {
    const FontList& fonts = get_available_fonts();
    // The shipped bold and regular fonts lead the list, ahead of every installed font.
    ASSERT_GE(fonts.size(), 2);
    EXPECT_EQ(fonts[0].first, SHIPPED_BOLD_FONT_NAME);
    EXPECT_EQ(fonts[1].first, SHIPPED_REGULAR_FONT_NAME);
    // The second member of each pair is a file path. Reading that file's own name table must give
    // the full name.
    EXPECT_EQ(get_font_name_from_ttf(fonts[1].second), QStringLiteral("Vazirmatn Regular"));
    bool dejavu = false;
    for (const auto& f : fonts)
        dejavu = dejavu || f.first == QLatin1String("DejaVu Sans");
    // This check needs DejaVu Sans to be installed where the tests run.
    EXPECT_TRUE(dejavu) << "fonts-dejavu-core is installed here";
}

TEST(FontNames, PriorityThenAlphabetical) {
    const FontList found = {{"zeta", "1"}, {"Tahoma Bold", "2"}, {"alpha", "3"}, {"B Nazanin", "4"}, {"Beta", "5"}};
    // B Nazanin and Tahoma Bold move to the front in that order, whatever the input order. The
    // rest sort without regard to case, so "alpha" comes before "Beta" even though 'B' comes
    // before 'a' by code.
    const FontList ordered = _order_fonts(found);
    QStringList names;
    for (const auto& f : ordered)
        names << f.first;
    EXPECT_EQ(names, (QStringList{"B Nazanin", "Tahoma Bold", "alpha", "Beta", "zeta"}));
}

TEST(FontLoading, ChainEndsInTheShippedFont) {
    for (const QString& choice :
         {DEFAULT_FONT_CHOICE, QStringLiteral("وزیرمتن ضخیم"), QStringLiteral("تاهوما"), QStringLiteral("nothing")}) {
        // Each choice here uses a font path that does not exist: the default, two named Persian
        // choices and an unknown name. Each must still end at the shipped Vazirmatn, at the
        // requested pixel size.
        const QFont f = _load_image_font(40, choice, QStringLiteral("/nonexistent.ttf"));
        EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Vazirmatn")) << choice.toStdString();
        EXPECT_EQ(f.pixelSize(), 40);
    }
    // With no path given, the regular and bold choices must map to the matching shipped styles.
    const QFont regular = _load_image_font(20, QStringLiteral("وزیرمتن معمولی"));
    EXPECT_EQ(QFontInfo(regular).styleName(), QStringLiteral("Regular"));
    const QFont bold = _load_image_font(20, QStringLiteral("وزیرمتن ضخیم"));
    EXPECT_EQ(QFontInfo(bold).styleName(), QStringLiteral("Bold"));
}

TEST(Stamping, Positions) {
    struct Case {
        const char* position;
        std::optional<double> cx, cy;
        QPair<int, int> at;
    };
    const Case cases[] = {
        {"مرکز", std::nullopt, std::nullopt, {400, 350}},         {"بالا راست", std::nullopt, std::nullopt, {770, 30}},
        {"پایین چپ", std::nullopt, std::nullopt, {30, 670}},      {"unknown", std::nullopt, std::nullopt, {770, 670}},
        {"موقعیت آزاد (دلخواه)", 100.0, 0.0, {800, 0}},           {"موقعیت آزاد (دلخواه)", 150.0, -5.0, {800, 0}},
        {"موقعیت آزاد (دلخواه)", 50.0, std::nullopt, {770, 670}}, // one percentage missing: named rule
    };
    // Picture 1000×800, stamp 200×100, margin 30. Centre is ((1000−200)/2, (800−100)/2) = (400,
    // 350), top right is (1000−200−30, 30) = (770, 30), and an unknown name falls to bottom right
    // (770, 670). Free percentages scale the free range with no margin: 100% of 800 is 800, and
    // 150 and −5 clamp to 100 and 0.
    for (const Case& c : cases)
        EXPECT_EQ(_position_offset({1000, 800}, {200, 100}, QString::fromUtf8(c.position), 30, c.cx, c.cy), c.at)
            << c.position;
}

TEST(Stamping, SizesForAWatermarkAndALogo) {
    WatermarkOptions o;
    const WatermarkMetrics m = watermark_metrics(4000, 3000, o);
    EXPECT_EQ(m.font_size, 180);
    EXPECT_EQ(m.margin, 90);
    EXPECT_EQ(m.shadow_offset, 10);
    EXPECT_EQ(m.alpha, 140); // 140.25
    // Even a 100×100 picture gets a 10-pixel font.
    EXPECT_EQ(watermark_metrics(100, 100, o).font_size, 10);
    // The 500×250 logo keeps its 2:1 shape at 180×90. In the second call the logo is 5:1, yet both
    // sides come out at 8, a floor on each side.
    EXPECT_EQ(logo_size(1000, 500, 250, 18), (QPair<int, int>{180, 90}));
    EXPECT_EQ(logo_size(20, 500, 100, 1), (QPair<int, int>{8, 8}));
}

TEST(Stamping, BlankTextLeavesThePicture) {
    const Image img = solid(50, 40, {1, 2, 3, 255});
    WatermarkOptions o;
    o.text = QStringLiteral(" \u200c\t");
    // Spaces, a zero-width non-joiner and a tab count as blank. The result's underlying vips image
    // must equal the input's.
    EXPECT_EQ(add_text_watermark(img, o).vips(), img.vips());
}

TEST(Stamping, PersianWatermarkIsDrawnBottomRight) {
    const Image img = solid(800, 400, {30, 60, 120, 255});
    WatermarkOptions o;
    o.text = QStringLiteral("سلام دنیا، تاویندو ۱۴۰۳");
    o.size_percent = 12;
    o.opacity = 100;
    const Image out = add_text_watermark(img, o);
    EXPECT_EQ(out.mode(), PixelMode::Rgba);
    const QImage q = out.to_qimage();
    // Setting TAVINDO_KEEP_RENDERS to a folder saves the render there so it can be inspected by
    // eye.
    if (!qEnvironmentVariableIsEmpty("TAVINDO_KEEP_RENDERS"))
        q.save(qEnvironmentVariable("TAVINDO_KEEP_RENDERS") + QStringLiteral("/watermark.png"));
    // The background red is 30, so any pixel with red above 200 is text. Text pixels are counted
    // by which half of the 800-wide picture they fall in.
    int white_left = 0, white_right = 0;
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            if (QColor(q.pixel(x, y)).red() > 200)
                (x < 400 ? white_left : white_right)++;
    EXPECT_GT(white_right, 1000);
    // 800-wide picture, margin 12, the text's box hugs the right and bottom margins.
    EXPECT_EQ(QColor(q.pixel(790, 200)).red(), 30);
}

TEST(Stamping, TiledAndRotatedKeepTheSize) {
    const Image img = solid(300, 200, {0, 0, 0, 255});
    WatermarkOptions o;
    o.text = QStringLiteral("Tavindo");
    o.tiled = true;
    o.rotation = 30;
    const Image out = add_text_watermark(img, o);
    // Turning the tiled layer must not change the output size.
    EXPECT_EQ(out.width(), 300);
    EXPECT_EQ(out.height(), 200);
}

TEST(Stamping, ARotatedTiledLayerLosesItsCorners) {
    // The layer is the picture's size, turned about its centre: an output pixel whose point on the unturned
    // layer lies outside it (the corners of a wide picture turned by 45°) shows the picture alone.
    const int W = 300, H = 120;
    const Image img = solid(W, H, {0, 0, 0, 255});
    WatermarkOptions o;
    o.text = QStringLiteral("Tavindo");
    o.tiled = true;
    o.rotation = 45;
    o.opacity = 100;
    o.shadow = false;
    const QImage q = add_text_watermark(img, o).to_qimage();
    int outside = 0, inked_outside = 0, inked_inside = 0;
    // cos and sin of 45°, both about 0.7071, used to undo the turn for each output pixel.
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Back to the unturned layer (drawn turned counter-clockwise on screen).
            const double dx = x + 0.5 - W / 2.0, dy = y + 0.5 - H / 2.0;
            // Take corner pixel (0, 0): dx = −149.5 and dy = −59.5 give lx ≈ 86.4 and ly ≈ −87.8.
            // That point lies above the layer, so the pixel counts as outside.
            const double lx = c * dx - s * dy + W / 2.0, ly = s * dx + c * dy + H / 2.0;
            // The picture is black and the shadow is off, so any red at all is watermark ink.
            const bool inked = QColor(q.pixel(x, y)).red() > 0;
            // A 2-pixel band around the layer's edge counts on neither side, so antialiased edge
            // pixels decide nothing.
            if (lx < -2 || lx > W + 2 || ly < -2 || ly > H + 2) {
                ++outside;
                inked_outside += inked;
            } else if (lx > 2 && lx < W - 2 && ly > 2 && ly < H - 2) {
                inked_inside += inked;
            }
        }
    EXPECT_GT(outside, 2000);
    EXPECT_GT(inked_inside, 500);
    EXPECT_EQ(inked_outside, 0);
}

TEST(Stamping, LogoKeepsItsColoursAtPartialOpacity) {
    // A black picture and an opaque white logo, placed at 50% opacity in the top-left corner with
    // no margin.
    const Image picture = solid(200, 100, {0, 0, 0, 255});
    const Image logo = solid(50, 50, {255, 255, 255, 255});
    LogoOptions o;
    o.logo_path = QStringLiteral("logo.png");
    o.opacity = 50;
    o.position = QStringLiteral("بالا چپ");
    o.margin_percent = 0;
    const Image out = add_logo(picture, logo, o);
    const auto px = pixel_at(out, 10, 10); // logo 36×36 at (0, 0)
    // Half of white over black gives a red of about 128, within 2.
    EXPECT_NEAR(px[0], 128, 2);
    // A point far from the logo stays pure black and opaque.
    EXPECT_EQ(pixel_at(out, 100, 80), (std::array<int, 4>{0, 0, 0, 255}));
    o.logo_path.clear(); // no path: no logo
    // The logo image is still passed in, but the empty path alone means no logo is drawn.
    EXPECT_EQ(pixel_at(add_logo(picture, logo, o), 10, 10), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(Stamping, WorkerThreadsStampAndWriteAtTheSameTime) {
    QTemporaryDir dir;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    QStringList written[4];
    for (int t = 0; t < 4; ++t) {
        // Each thread stamps three noise images and saves each under the same requested name.
        // get_unique_path and save_image therefore compete for names across 12 saves.
        workers.emplace_back([&, t] {
            try {
                for (int i = 0; i < 3; ++i) {
                    WatermarkOptions o;
                    o.text = QStringLiteral("واترمارک %1").arg(i);
                    // Even threads tile and odd ones do not, so both drawing paths run at the same
                    // time.
                    o.tiled = (t % 2) == 0;
                    const Image out = add_text_watermark(noise(240, 160), o);
                    const QString path = get_unique_path(dir.filePath(QStringLiteral("same.jpg")));
                    // Each thread appends only to its own list, so no QStringList is shared
                    // between threads.
                    written[t] << save_image(out, path);
                }
            } catch (...) {
                // Any exception is counted instead of escaping the thread, where it would end the
                // process through std::terminate.
                ++failures;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    QSet<QString> all;
    for (const auto& list : written)
        for (const QString& p : list)
            all.insert(p);
    // Twelve distinct paths and twelve files on disk mean no two saves got the same name or
    // overwrote each other.
    EXPECT_EQ(all.size(), 12);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 12);
}
