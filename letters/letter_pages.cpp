/*
 * Lays out a rendered letter on A4 pages and paints it to images or to a PDF.
 * _letter_paged_document builds a right-to-left QTextDocument from the letter's HTML, measured on
 * a fixed logical device, with its page size set to the body area inside the margins.
 * _letter_draw_page then paints one page-high slice of it, over the letterhead picture when there
 * is one. letter_page_images paints pages into bitmaps, while _letter_paint_pages paints onto a
 * paged device and can turn visible text into outlines through OutlineTextDevice and add an
 * invisible per-character text layer. Letterhead and logo pictures are decoded through one cache
 * keyed by path and checked against the file's modification time.
 */
#include "letters/letter_pages.h"

#include "common/digits.h"
#include "common/picture_caps.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "letters/letter_docx.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>

namespace tavindo {

namespace {

constexpr int SHEET_W = 794;  // 210 mm at 96 dpi
constexpr int SHEET_H = 1123; // 297 mm at 96 dpi
// The PDF writer's resolution; _letter_paint_pages scales the logical sheet by the device's
// logical DPI over LETTER_LOGICAL_DPI, so the sheet still fills the A4 page.
constexpr int PDF_DPI = 1200;

// Adds the bundled faces once per process. A face file that is absent is skipped, and layout then
// goes on with the fonts that are available.
void register_fonts() {
    static bool done = false;
    if (done)
        return;
    // Set before the loop, so a face that fails to load is not tried again on later calls.
    done = true;
    for (const char* face : {"fonts/Vazirmatn-Regular.ttf", "fonts/Vazirmatn-Bold.ttf"}) {
        const QString path = resource_path(QString::fromLatin1(face));
        if (QFileInfo(path).isFile())
            QFontDatabase::addApplicationFont(path);
    }
}

// A decoded picture together with the file's modification time when it was read; a later read
// reuses it only while that time is unchanged.
struct CachedHead {
    QDateTime modified;
    QImage image;
};

// One process-wide cache shared by letterhead and logo loads, keyed by the path exactly as given.
QHash<QString, CachedHead>& head_cache() {
    static QHash<QString, CachedHead> cache;
    return cache;
}

// The letterhead of a document, with a warning when its file exists but does not decode.
std::optional<QImage> document_head(const LetterDocument& doc, QStringList* warnings) {
    // A letter without a letterhead gets neither a picture nor a warning.
    if (!doc.uses_letterhead())
        return std::nullopt;
    std::optional<QImage> head = letterhead_image(doc.letterhead_path);
    if (!head && warnings)
        warnings->append(
            QStringLiteral(
                "تصویر سربرگ «%1» خوانده نشد؛ صفحه‌ها بدون سربرگ ساخته "
                "شد.")
                .arg(ltr_isolate(doc.letterhead_path)));
    return head;
}

// The warning for a logo that exists but does not decode: the letter's HTML leaves it out (no broken picture).
void note_unreadable_logo(const LetterDocument& doc, QStringList* warnings) {
    if (warnings && !doc.logo_path.isEmpty() && QFileInfo(doc.logo_path).isFile() &&
        !_letter_image_readable(doc.logo_path))
        warnings->append(_letter_logo_warning(doc.logo_path));
}

// The page number of a plain letter of several pages, in Persian digits, centred under the text area.
void draw_page_number(QPainter& painter, const QFont& base, int page_index, int pages) {
    // Sized in logical pixels: the painter is scaled to them, whatever the device's resolution.
    QFont font = base;
    // Two points under the base size, never below 6 pt, converted to pixels. For example, an 11 pt
    // base gives 9 pt, which is 12 px on the 96 dpi sheet.
    font.setPixelSize(int(std::nearbyint(std::max(6.0, base.pointSizeF() - 2) * LETTER_LOGICAL_DPI / 72.0)));
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(LETTER_PAPER_MUTED));
    // The band spans the whole sheet width and the plain bottom margin, so the number sits below
    // the text area whatever the left and right margins are.
    const double top = SHEET_H - _letter_mm_to_logical(letter_plain_margins().bottom);
    const QRectF band(0, top, SHEET_W, SHEET_H - top);
    const QString number = persianize_digits(QString::number(page_index + 1)) + QStringLiteral(" / ") +
                           persianize_digits(QString::number(pages));
    painter.drawText(band, Qt::AlignCenter, number);
    painter.restore();
}

// A paint device that passes every drawing on to another painter, except that text arrives as glyph
// outlines. The PDF engine then holds no text of its own for the visible letter (its text layer would carry
// presentation forms and lose letters); the searchable layer is written separately.
class OutlineTextEngine : public QPaintEngine {
public:
    // base_ is the target's transform when the engine is made; every transform the inner painter
    // sets is composed onto it.
    explicit OutlineTextEngine(QPainter* target)
        : QPaintEngine(QPaintEngine::AllFeatures), target_(target), base_(target->transform()) {}
    // begin and end bracket the inner painter's work with save and restore, so pen, clip and
    // transform changes do not outlast it on the target.
    bool begin(QPaintDevice*) override {
        target_->save();
        return true;
    }
    bool end() override {
        target_->restore();
        return true;
    }
    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        // The inner transform is applied first and the target's original transform after it, so
        // inner coordinates land where the target painter had been placed.
        if (f & DirtyTransform)
            target_->setTransform(s.transform() * base_);
        if (f & DirtyPen)
            target_->setPen(s.pen());
        if (f & DirtyBrush)
            target_->setBrush(s.brush());
        if (f & DirtyBrushOrigin)
            target_->setBrushOrigin(s.brushOrigin());
        if (f & DirtyFont)
            target_->setFont(s.font());
        if (f & DirtyBackground)
            target_->setBackground(s.backgroundBrush());
        if (f & DirtyBackgroundMode)
            target_->setBackgroundMode(s.backgroundMode());
        if (f & DirtyHints)
            target_->setRenderHints(s.renderHints());
        if (f & DirtyOpacity)
            target_->setOpacity(s.opacity());
        if (f & DirtyCompositionMode)
            target_->setCompositionMode(s.compositionMode());
        if (f & DirtyClipPath) {
            // Clearing the clip has to turn clipping off, because passing NoClip on as a clip
            // operation would not remove the clip.
            if (s.clipOperation() == Qt::NoClip)
                target_->setClipping(false);
            else
                target_->setClipPath(s.clipPath(), s.clipOperation());
        }
        if (f & DirtyClipRegion) {
            if (s.clipOperation() == Qt::NoClip)
                target_->setClipping(false);
            else
                target_->setClipRegion(s.clipRegion(), s.clipOperation());
        }
        if (f & DirtyClipEnabled)
            target_->setClipping(s.isClipEnabled());
    }
    void drawPath(const QPainterPath& path) override { target_->drawPath(path); }
    // Polyline mode is drawn as an open line; the other modes are filled polygons with the
    // matching fill rule.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode)
            target_->drawPolyline(points, count);
        else
            target_->drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { target_->drawPixmap(r, pm, sr); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        target_->drawImage(r, image, sr, flags);
    }
    // The base implementation turns the glyphs into a path and fills it through drawPath.
    void drawTextItem(const QPointF& p, const QTextItem& item) override { QPaintEngine::drawTextItem(p, item); }
    Type type() const override { return QPaintEngine::User; }

private:
    QPainter* target_;
    QTransform base_;
};

class OutlineTextDevice : public QPaintDevice {
public:
    explicit OutlineTextDevice(QPainter* target) : engine_(target) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Reports the A4 sheet at the logical resolution, so the inner painter and the text layout see
    // the same page size as the logical device.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return SHEET_W;
        case PdmHeight:
            return SHEET_H;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return LETTER_LOGICAL_DPI;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Mutable because paintEngine() is const but has to return a pointer the painter can drive.
    mutable OutlineTextEngine engine_;
};

// The font of the character at `k` of the block.
QFont fragment_font(const QTextBlock& block, int k, const QFont& base) {
    // `k` is relative to the block, so each fragment's document position is shifted by the block's
    // start before comparing.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        if (k >= start && k < start + fragment.length())
            return fragment.charFormat().font().resolve(base);
    }
    // A position inside no fragment, such as the block's end, takes the block's own character
    // format.
    return block.charFormat().font().resolve(base);
}

double font_pixels(const QFont& font) {
    // An explicit pixel size wins; otherwise points are converted at the logical resolution, so 11
    // pt gives 11 × 96 / 72 ≈ 14.67 px on the 96 dpi sheet.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * LETTER_LOGICAL_DPI / 72.0;
}

// The zero-width non-joiner of "نامه‌ای" in the text layer. Shaping gives it no glyph of its own, so its glyph
// is written directly, at the boundary it marks and a hair towards the following letter: extraction then reads
// the word with its non-joiner in place instead of two letters run together.
void draw_non_joiner(QPainter& painter, const QFont& font, const QTextLine& line, int k, const QPointF& origin) {
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return;
    raw.setPixelSize(font_pixels(font));
    const QVector<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(0x200C)));
    // Glyph index 0 is the font's missing-glyph slot, so a font without a non-joiner glyph gets
    // nothing drawn.
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return;
    const double at = line.cursorToX(k);
    // Two positions on, clamped to the line's end, shows which way the text runs; in right-to-left
    // text it lies left of `at`, so the nudge is -0.3.
    const double next = line.cursorToX(std::min(k + 2, line.textStart() + line.textLength()));
    const double toward = next < at ? -0.3 : 0.3;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(origin + QPointF(at + toward, 0), run);
}

int page_count_of(QTextDocument& text_doc) {
    // A document reporting no pages is still painted as one page.
    return std::max(1, text_doc.pageCount());
}

} // namespace

LetterMargins letter_plain_margins() {
    return LetterMargins{18.0, 18.0, 20.0, 20.0};
}

// A shared 1×1 device made once and kept for the life of the process. 3780 dots per metre is 96
// dpi (3780 × 0.0254 ≈ 96.0), so layout and font metrics come out the same whatever the screen or
// output device.
QImage* _letter_logical_device() {
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32);
        image->setDotsPerMeterX(3780);
        image->setDotsPerMeterY(3780);
        image->fill(Qt::transparent);
        return image;
    }();
    return device;
}

int _letter_mm_to_logical(double mm) {
    // For example, 20 mm at 96 logical dpi gives 20 / 25.4 × 96 ≈ 75.6, which rounds to 76.
    return int(std::nearbyint(mm / 25.4 * LETTER_LOGICAL_DPI));
}

LetterMargins _letter_layout_margins(const LetterDocument& doc) {
    // A letterhead brings its own margins around its design; plain letters use the fixed plain
    // margins.
    return doc.uses_letterhead() ? doc.margins : letter_plain_margins();
}

// The default option makes paragraphs right-to-left and right-aligned unless the HTML says
// otherwise; an empty family picks LETTER_DEFAULT_FONT_FAMILY.
std::unique_ptr<QTextDocument> letter_text_document(const QString& html, const QString& font_family, int base_pt) {
    register_fonts();
    auto text_doc = std::make_unique<QTextDocument>();
    QFont font(font_family.isEmpty() ? LETTER_DEFAULT_FONT_FAMILY : font_family);
    font.setPointSizeF(base_pt);
    text_doc->setDefaultFont(font);
    QTextOption option = text_doc->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight);
    text_doc->setDefaultTextOption(option);
    text_doc->setHtml(html);
    return text_doc;
}

std::optional<QImage> letterhead_image(const QString& path, QString* problem) {
    // An empty path, a path that is not a file, or one without a valid modification time returns
    // nothing and leaves `problem` untouched.
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    auto& cache = head_cache();
    auto it = cache.constFind(path);
    if (it != cache.constEnd() && it->modified == modified)
        return it->image;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size the header declares, checked before decoding: a small file may declare a huge picture.
    const QSize declared = reader.size();
    const QImage::Format format = reader.imageFormat();
    const bool deep = format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64 ||
                      format == QImage::Format_RGBA64_Premultiplied;
    // Deep 64-bit formats are checked at 8 bytes per pixel and others at 4; an undeclared size
    // skips this check and is left to the decode.
    const QString too_large =
        declared.isValid() ? picture_size_problem(declared.width(), declared.height(), 1, deep ? 8 : 4) : QString();
    if (!too_large.isEmpty()) {
        if (problem)
            *problem = too_large;
        // Drops any earlier decode of this path, so the cache never holds a picture for a file
        // that now fails.
        cache.remove(path);
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (problem)
            *problem = QStringLiteral("داده‌های تصویر خراب یا ناقص است");
        cache.remove(path);
        return std::nullopt;
    }
    cache.insert(path, CachedHead{modified, image});
    return image;
}

std::unique_ptr<QTextDocument> _letter_paged_document(const LetterDocument& doc, const QString& font_family,
                                                      int base_pt) {
    const bool on_head = doc.uses_letterhead();
    // Created with empty HTML first, so the logo resource is registered before setHtml looks for
    // the image at that file URL.
    auto text_doc = letter_text_document(QString(), font_family, base_pt);
    // The logo as it is meant to be seen (turned upright by its orientation tag), in place of the file itself.
    if (!doc.logo_path.isEmpty())
        if (const std::optional<QImage> logo = letterhead_image(doc.logo_path))
            text_doc->addResource(QTextDocument::ImageResource, QUrl::fromLocalFile(doc.logo_path), *logo);
    // Transparent over a letterhead, so the picture drawn under the text stays visible.
    text_doc->setHtml(letter_html(doc, font_family, base_pt, /*transparent=*/on_head));
    if (QAbstractTextDocumentLayout* layout = text_doc->documentLayout())
        layout->setPaintDevice(_letter_logical_device());
    // Zero margin because _letter_draw_page places the body by translating to the margins itself.
    text_doc->setDocumentMargin(0);
    const LetterMargins m = _letter_layout_margins(doc);
    // The page size is the body area, so the document's pages are exactly the slices drawn one per
    // sheet.
    text_doc->setPageSize(QSizeF(_letter_mm_to_logical(m.body_width_mm()), _letter_mm_to_logical(m.body_height_mm())));
    return text_doc;
}

void _letter_draw_page(QPainter& painter, const LetterDocument& doc, QTextDocument& text_doc, int page_index,
                       const QImage* head, bool outline_text) {
    const LetterMargins m = _letter_layout_margins(doc);
    const int body_w = _letter_mm_to_logical(m.body_width_mm());
    const int body_h = _letter_mm_to_logical(m.body_height_mm());
    // The letterhead is stretched over the whole sheet and drawn first, under the text.
    if (head && !head->isNull())
        painter.drawImage(QRectF(0, 0, SHEET_W, SHEET_H), *head);
    auto draw = [&](QPainter& p) {
        p.translate(_letter_mm_to_logical(m.left), _letter_mm_to_logical(m.top));
        p.setClipRect(QRectF(0, 0, body_w, body_h));
        // Shifts the document up by whole body heights. With body_h 1000, page 1 draws document
        // rows 1000 to 2000 into the clipped body area.
        p.translate(0, -page_index * body_h);
        text_doc.drawContents(&p, QRectF(0, page_index * body_h, body_w, body_h));
    };
    // On the outline path the same drawing goes through a separate painter on OutlineTextDevice,
    // whose engine forwards it to `painter` with text as filled paths.
    if (outline_text) {
        OutlineTextDevice device(&painter);
        QPainter outline(&device);
        outline.setRenderHints(painter.renderHints());
        draw(outline);
        // Ending the inner painter ends the engine, which restores the target painter's saved
        // state.
        outline.end();
    } else {
        painter.save();
        draw(painter);
        painter.restore();
    }
}

void _letter_draw_text_layer(QPainter& painter, const LetterDocument& doc, QTextDocument& text_doc, int page_index) {
    const LetterMargins m = _letter_layout_margins(doc);
    const int body_h = _letter_mm_to_logical(m.body_height_mm());
    const double page_top = double(page_index) * body_h;
    QAbstractTextDocumentLayout* doc_layout = text_doc.documentLayout();
    painter.save();
    // Shifted up by the page's top, so lines of this page land in the body area exactly as the
    // visible text does.
    painter.translate(_letter_mm_to_logical(m.left), _letter_mm_to_logical(m.top) - page_top);
    // Invisible but present: extraction and search read it, nothing shows.
    painter.setPen(QColor(0, 0, 0, 0));
    const QFont base = text_doc.defaultFont();
    for (QTextBlock block = text_doc.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = doc_layout->blockBoundingRect(block).topLeft();
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = origin.y() + line.y();
            // A line belongs to the page its top falls on; the half-pixel tolerance keeps rounding
            // from putting a line on two pages or on none.
            if (top < page_top - 0.5 || top >= page_top + body_h - 0.5)
                continue;
            // The spaces at the end of a line stand outside it; the line break separates the words there.
            int content_end = std::min(line.textStart() + line.textLength(), int(text.size()));
            while (content_end > line.textStart() && text.at(content_end - 1).isSpace())
                --content_end;
            for (int k = line.textStart(); k < content_end; ++k) {
                const QChar ch = text.at(k);
                if (ch.unicode() == 0x200C) {
                    draw_non_joiner(painter, fragment_font(block, k, base), line, k,
                                    QPointF(origin.x(), top + line.ascent()));
                    continue;
                }
                // A space between words is written as a space in its own slot (stretched on a justified
                // line): extractors that read the characters in order (MuPDF) then find the words, and those
                // that go by the gaps (poppler) find the same gaps as before.
                const bool space = ch.category() == QChar::Separator_Space;
                // Line breaks, format characters, the second half of a surrogate pair and
                // embedded-object placeholders are skipped; a high surrogate carries its pair
                // below.
                if ((!space && ch.isSpace()) || ch.category() == QChar::Other_Format || ch.isLowSurrogate() ||
                    ch == QChar::ObjectReplacementCharacter)
                    continue;
                QString glyph = space ? QStringLiteral(" ") : QString(ch);
                if (ch.isHighSurrogate() && k + 1 < text.size())
                    glyph += text.at(k + 1);
                // The character's own slot on the line: leading to trailing edge, or up to the next cursor
                // position when a ligature shares its glyph with the next character.
                const double x1 = line.cursorToX(k, QTextLine::Leading);
                double x2 = line.cursorToX(k, QTextLine::Trailing);
                const double next = line.cursorToX(k + 1);
                // Taken only when the next cursor position lies inside this character's span, so
                // the slot stops where the next character begins.
                if (std::abs(next - x1) > 0.01 && std::min(x1, x2) - 0.01 <= next && next <= std::max(x1, x2) + 0.01)
                    x2 = next;
                const double width = std::abs(x2 - x1);
                if (width < 0.01)
                    continue;
                QFont font = fragment_font(block, k, base);
                const double px = font_pixels(font);
                // Measured at 100 px and then scaled: the glyph's width is stretched to the slot
                // and its height to the real size. For example, slot 8, advance 50 and 14.67 px
                // give scales 0.16 and 0.1467.
                font.setPixelSize(100);
                const double advance = QFontMetricsF(font, _letter_logical_device()).horizontalAdvance(glyph);
                if (advance <= 0 || px <= 0)
                    continue;
                painter.save();
                painter.setFont(font);
                painter.translate(origin.x() + std::min(x1, x2), top + line.ascent());
                painter.scale(width / advance, px / 100.0);
                painter.drawText(QPointF(0, 0), glyph);
                painter.restore();
            }
        }
    }
    painter.restore();
}

QVector<QImage> letter_page_images(const LetterDocument& doc, const QString& font_family, int base_pt, int dpi,
                                   int max_pages, QStringList* warnings) {
    auto text_doc = _letter_paged_document(doc, font_family, base_pt);
    const std::optional<QImage> head = document_head(doc, warnings);
    note_unreadable_logo(doc, warnings);
    // For example, 150 dpi on the 96 dpi sheet gives scale 1.5625 and images of 1241 × 1755
    // pixels.
    const double scale = double(dpi) / LETTER_LOGICAL_DPI;
    const QSize size(int(std::nearbyint(SHEET_W * scale)), int(std::nearbyint(SHEET_H * scale)));
    const int all_pages = page_count_of(*text_doc);
    // max_pages of zero or less still yields one page, and never more pages than the document has.
    const int pages = std::min(all_pages, std::max(1, max_pages));
    QVector<QImage> images;
    images.reserve(pages);
    for (int page = 0; page < pages; ++page) {
        QImage image(size, QImage::Format_RGB32);
        // Dots per metre from dpi: 150 dpi gives 150000 / 25.4 ≈ 5905.5, stored as 5906.
        image.setDotsPerMeterX(int(std::nearbyint(dpi * 1000 / 25.4)));
        image.setDotsPerMeterY(int(std::nearbyint(dpi * 1000 / 25.4)));
        image.fill(QColor(LETTER_PAPER_BG));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        _letter_draw_page(painter, doc, *text_doc, page, head ? &*head : nullptr);
        // Numbered against the document's full page count, even when fewer images are returned.
        if (!doc.uses_letterhead() && all_pages > 1)
            draw_page_number(painter, text_doc->defaultFont(), page, all_pages);
        painter.end();
        images.append(image);
    }
    return images;
}

int letter_page_count(const LetterDocument& doc, const QString& font_family) {
    // Counted at the same 11 pt base that _letter_paint_pages uses, so the count matches the
    // painted pages.
    auto text_doc = _letter_paged_document(doc, font_family, 11);
    return page_count_of(*text_doc);
}

int _letter_paint_pages(const LetterDocument& doc, QPagedPaintDevice& device, const QString& font_family,
                        bool text_layer, QStringList* warnings) {
    auto text_doc = _letter_paged_document(doc, font_family, 11);
    const std::optional<QImage> head = document_head(doc, warnings);
    note_unreadable_logo(doc, warnings);
    const int pages = page_count_of(*text_doc);
    QPainter painter;
    if (!painter.begin(&device))
        throw UserError(QStringLiteral("صفحه‌های نامه روی خروجی کشیده نشد."));
    // Any failure while painting ends the painter before the exception goes on, so the device is
    // not left mid-page.
    try {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = double(device.logicalDpiX()) / LETTER_LOGICAL_DPI;
        painter.scale(scale, scale);
        for (int page = 0; page < pages; ++page) {
            // The device opens on its first page, so a new page is only started before the second
            // and later ones.
            if (page > 0)
                device.newPage();
            _letter_draw_page(painter, doc, *text_doc, page, head ? &*head : nullptr, text_layer);
            if (text_layer)
                _letter_draw_text_layer(painter, doc, *text_doc, page);
            // Plain letters of several pages are numbered (on a letterhead the design owns the margins); drawn
            // last, so that readers going by the drawing order also find it after the page's text.
            if (!doc.uses_letterhead() && pages > 1)
                draw_page_number(painter, text_doc->defaultFont(), page, pages);
        }
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return pages;
}

QByteArray letter_pdf_bytes(const LetterDocument& doc, const QString& font_family, QStringList* warnings) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PDF_DPI);
        // Zero margins make the painted sheet the full A4 page, matching the 210 × 297 mm logical
        // sheet.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        writer.setCreator(QStringLiteral("Tavindo"));
        writer.setTitle(doc.subject);
        _letter_paint_pages(doc, writer, font_family, /*text_layer=*/true, warnings);
    }
    buffer.close();
    return bytes;
}

QString save_letter_pdf(const LetterDocument& doc, const QString& path, const QString& font_family,
                        QStringList* warnings) {
    // The target is checked before the slow rendering, and the free name is chosen only once the
    // bytes are ready, just before the atomic write.
    _letter_check_output_target(path);
    const QByteArray bytes = letter_pdf_bytes(doc, font_family, warnings);
    const QString target = _letter_unique_output_path(path, QStringLiteral(".pdf"));
    write_file_atomic(target, bytes);
    return target;
}

} // namespace tavindo
