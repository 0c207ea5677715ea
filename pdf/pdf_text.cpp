// Plain text of PDF pages, in the document's logical order.
//
// MuPDF gives the characters of each line with their positions, in the order the producer drew them, and
// what it reads as one line depends on the producer (a line mixing Persian and Latin words may come as several
// lines or blocks). So the text is rebuilt from the positions:
// - Lines that share a baseline and touch are one visual row; their glyphs are put in visual order.
// - A glyph that stands for several characters (a lam-alef ligature mapped to "لا") keeps its characters in
//   their own order; combining marks stay with the letter they sit on.
// - Word gaps come from the glyph positions against the font's space width; where the producer draws its
//   spaces (LibreOffice does, XeTeX does not), a gap is a word gap only with a space glyph in it, so the
//   stretching of justified lines does not cut words. A space glyph drawn with no room of its own between two
//   Persian letters is a zero-width non-joiner (LibreOffice and XeTeX draw one so).
// - The visual row is put into logical order with the Unicode bidi algorithm (fribidi). Producers disagree on
//   brackets and quotes in right-to-left text (some map the drawn, mirrored glyph, some the logical
//   character): mirroring is applied only when it gives balanced pairs where the text as drawn does not.
// - Arabic presentation forms become letters; glyphs without a Unicode mapping are recovered from the font
//   where it can tell (its character map, its glyph names) and otherwise left out, never shown as U+FFFD.
#include "pdf/mupdf_support.h"

#include "common/digits.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <fribidi.h>
#include <numeric>
#include <vector>

namespace tavindo {

namespace {

constexpr uint ZWNJ = 0x200C;

bool is_presentation_form(uint c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_mark(uint c) {
    const QChar::Category cat = QChar::category(char32_t(c));
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing;
}

bool is_rtl(uint c) {
    const FriBidiCharType t = fribidi_get_bidi_type(FriBidiChar(c));
    return FRIBIDI_IS_RTL(t) && FRIBIDI_IS_STRONG(t);
}

// A letter of the Arabic script (presentation forms included), the only place a zero-width non-joiner means
// something.
bool is_arabic_letter(uint c) {
    return is_rtl(c) && QChar::isLetter(char32_t(c));
}

// ---- Characters without a Unicode mapping ----

// What a glyph of an embedded font stands for, from the font itself: its character map (the reverse of
// code point → glyph) and, for glyphs the map does not reach (contextual forms), their names ("uni0628.init",
// "uni06440627", "u1EE01"). Empty when the font cannot tell.
class FontRecovery {
public:
    explicit FontRecovery(fz_context* ctx) : ctx_(ctx) {}
    ~FontRecovery() {
        for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
            fz_drop_font(ctx_, it.key());
    }
    FontRecovery(const FontRecovery&) = delete;
    FontRecovery& operator=(const FontRecovery&) = delete;

    // Null when the font does not tell. Valid until the next call.
    const QVector<uint>* chars_of(fz_context* ctx, fz_font* font, int gid) {
        if (!font || gid < 0)
            return nullptr;
        auto it = fonts_.find(font);
        if (it == fonts_.end())
            it = fonts_.insert(fz_keep_font(ctx, font), build(ctx, font)); // kept: the address stays this font's
        const auto found = it->constFind(gid);
        return found == it->constEnd() ? nullptr : &found.value();
    }

private:
    static QVector<uint> from_glyph_name(const char* name) {
        QByteArray base(name);
        const int dot = base.indexOf('.');
        if (dot >= 0)
            base.truncate(dot);
        QVector<uint> result;
        bool ok = false;
        if (base.startsWith("uni") && base.size() >= 7 && (base.size() - 3) % 4 == 0) {
            for (int i = 3; i < base.size(); i += 4) {
                const uint c = base.mid(i, 4).toUInt(&ok, 16);
                if (!ok)
                    return {};
                result.append(c);
            }
        } else if (base.startsWith('u') && base.size() >= 5 && base.size() <= 7) {
            const uint c = base.mid(1).toUInt(&ok, 16);
            if (ok)
                result.append(c);
        }
        return result;
    }

    static QHash<int, QVector<uint>> build(fz_context* ctx, fz_font* font) {
        QHash<int, QVector<uint>> map;
        // Both walks only read the font; a font MuPDF cannot walk simply recovers nothing.
        constexpr int MAX_GLYPHS = 65536;
        static thread_local std::vector<int> by_glyph;
        by_glyph.assign(MAX_GLYPHS, 0);
        int* table = by_glyph.data();
        fz_try(ctx) {
            for (uint c = 0x20; c < 0x10000; ++c) {
                if (c >= 0xD800 && c < 0xE000)
                    continue;
                const int gid = fz_encode_character(ctx, font, int(c));
                if (gid > 0 && gid < MAX_GLYPHS && table[gid] == 0)
                    table[gid] = int(c);
            }
        }
        fz_catch(ctx) {}
        for (int gid = 1; gid < MAX_GLYPHS; ++gid) {
            if (by_glyph[size_t(gid)] != 0)
                map.insert(gid, {uint(by_glyph[size_t(gid)])});
        }
        char name[64];
        for (int gid = 1; gid < MAX_GLYPHS; ++gid) {
            if (map.contains(gid))
                continue;
            name[0] = 0;
            fz_try(ctx) fz_get_glyph_name(ctx, font, gid, name, int(sizeof name));
            fz_catch(ctx) name[0] = 0;
            const QVector<uint> chars = from_glyph_name(name);
            if (!chars.isEmpty())
                map.insert(gid, chars);
        }
        return map;
    }

    fz_context* ctx_;
    QHash<fz_font*, QHash<int, QVector<uint>>> fonts_;
};

// A device between the page and MuPDF's text device: glyphs whose character MuPDF could not tell (U+FFFD)
// get what their font says they are, before the text device sees them.
struct RecoveringDevice {
    fz_device super;
    fz_device* target;
    FontRecovery* recovery;
};

// Adds the glyphs of `text` to `copy`, recovered characters in place of U+FFFD. May throw (MuPDF).
[[gnu::noinline]] void copy_recovered(fz_context* ctx, RecoveringDevice* dev, const fz_text* text, fz_text* copy) {
    for (const fz_text_span* span = text->head; span; span = span->next) {
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            fz_matrix trm = span->trm;
            trm.e = item.x;
            trm.f = item.y;
            if (item.ucs != 0xFFFD) {
                fz_show_glyph(ctx, copy, span->font, trm, item.gid, item.ucs, span->wmode, span->bidi_level,
                              fz_bidi_direction(span->markup_dir), fz_text_language(span->language));
                continue;
            }
            const QVector<uint>* chars = dev->recovery->chars_of(ctx, span->font, item.gid);
            const int count = chars ? int(chars->size()) : 1;
            for (int k = 0; k < count; ++k)
                fz_show_glyph(ctx, copy, span->font, trm, k == 0 ? item.gid : -1, chars ? int(chars->at(k)) : 0xFFFD,
                              span->wmode, span->bidi_level, fz_bidi_direction(span->markup_dir),
                              fz_text_language(span->language));
        }
    }
}

// Kept out of line: the caller sets an error frame, and an inlined loop variable could be clobbered by it.
[[gnu::noinline]] bool needs_recovery(const fz_text* text) {
    for (const fz_text_span* span = text->head; span; span = span->next) {
        for (int i = 0; i < span->len; ++i) {
            if (span->items[i].ucs == 0xFFFD)
                return true;
        }
    }
    return false;
}

// A copy of `text` with recovered characters, or null when nothing needed recovering.
fz_text* recovered_text(fz_context* ctx, RecoveringDevice* dev, const fz_text* text) {
    if (!needs_recovery(text))
        return nullptr;
    fz_text* copy = fz_new_text(ctx);
    fz_try(ctx) copy_recovered(ctx, dev, text, copy);
    fz_catch(ctx) {
        fz_drop_text(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

template <typename Forward> void with_recovered(fz_context* ctx, fz_device* d, const fz_text* text, Forward forward) {
    RecoveringDevice* dev = reinterpret_cast<RecoveringDevice*>(d);
    fz_text* fixed = recovered_text(ctx, dev, text);
    fz_try(ctx) forward(dev->target, fixed ? fixed : text);
    fz_always(ctx) fz_drop_text(ctx, fixed);
    fz_catch(ctx) fz_rethrow(ctx);
}

void rd_fill_text(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                  const float* color, float alpha, fz_color_params params) {
    with_recovered(ctx, d, text,
                   [&](fz_device* t, const fz_text* x) { fz_fill_text(ctx, t, x, ctm, cs, color, alpha, params); });
}
void rd_stroke_text(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    with_recovered(ctx, d, text, [&](fz_device* t, const fz_text* x) {
        fz_stroke_text(ctx, t, x, stroke, ctm, cs, color, alpha, params);
    });
}
// Text used as a clip is text on the page all the same: the text device gets it as text (no clip to undo).
void rd_clip_text(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_rect) {
    with_recovered(ctx, d, text, [&](fz_device* t, const fz_text* x) { fz_ignore_text(ctx, t, x, ctm); });
}
void rd_clip_stroke_text(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                         fz_rect) {
    with_recovered(ctx, d, text, [&](fz_device* t, const fz_text* x) { fz_ignore_text(ctx, t, x, ctm); });
}
void rd_ignore_text(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm) {
    with_recovered(ctx, d, text, [&](fz_device* t, const fz_text* x) { fz_ignore_text(ctx, t, x, ctm); });
}
void rd_close(fz_context* ctx, fz_device* d) {
    fz_close_device(ctx, reinterpret_cast<RecoveringDevice*>(d)->target);
}

// ---- Rows of glyphs ----

// One drawn glyph and the characters it stands for, in logical order, with its extent along the line.
struct Glyph {
    QVector<uint> chars;
    float left = 0, right = 0;
    float space_width = 0; // the font's space at this size
    bool pdf_space = false;
    int order = 0; // position in MuPDF's order, for stable ties
};

struct Row {
    float baseline = 0, size = 0, left = 0, right = 0;
    int block = 0; // MuPDF block of its first line
    std::vector<Glyph> glyphs;
    std::vector<Glyph> marks;
};

float font_space_width(fz_context* ctx, fz_font* font, float size, QHash<fz_font*, float>& cache) {
    auto it = cache.find(font);
    if (it == cache.end()) {
        volatile float em = 0;
        fz_try(ctx) {
            const int gid = fz_encode_character(ctx, font, ' ');
            if (gid > 0)
                em = fz_advance_glyph(ctx, font, gid, 0);
        }
        fz_catch(ctx) em = 0;
        it = cache.insert(font, float(em));
    }
    // Fonts without a usable space (subsets) fall back to a quarter of the size, the usual word space.
    const float em = *it > 0.1f && *it < 0.7f ? *it : 0.25f;
    return em * size;
}

bool horizontal(const fz_stext_line* line) {
    return line->wmode == 0 && line->dir.x > 0.99f && std::fabs(line->dir.y) < 0.01f;
}

// The glyphs of one MuPDF line.
void read_line(fz_context* ctx, fz_stext_line* line, Row& row, int& order, QHash<fz_font*, float>& spaces) {
    for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        const uint c = uint(ch->c);
        // A glyph without a character (U+FFFD here, such as the kashida some producers stretch words with)
        // still fills its place on the line; it is left out of the text at the end.
        if (ch->c <= 0)
            continue;
        Glyph g;
        g.chars = {c};
        g.left = std::min({ch->quad.ul.x, ch->quad.ll.x, ch->quad.ur.x, ch->quad.lr.x});
        g.right = std::max({ch->quad.ul.x, ch->quad.ll.x, ch->quad.ur.x, ch->quad.lr.x});
        g.space_width = font_space_width(ctx, ch->font, ch->size, spaces);
        g.pdf_space = c == ' ' || c == 0xA0;
        g.order = order++;
        row.size = std::max(row.size, ch->size);
        if (is_mark(c)) {
            row.marks.push_back(g);
            continue;
        }
        // A character with no width of its own right where the previous glyph ends is the rest of that glyph
        // (one glyph mapped to several characters).
        if (!row.glyphs.empty() && !g.pdf_space && c != ZWNJ && g.right - g.left < 0.01f * ch->size) {
            Glyph& prev = row.glyphs.back();
            if (!prev.pdf_space && std::fabs(ch->origin.x - prev.right) < 0.05f * ch->size) {
                prev.chars.append(c);
                continue;
            }
        }
        row.glyphs.push_back(g);
    }
}

// Visual rows of a page: MuPDF lines on one baseline whose extents touch (within a few letters) are one row.
std::vector<Row> page_rows(fz_context* ctx, fz_stext_page* page, std::vector<fz_stext_line*>& others) {
    std::vector<Row> rows;
    QHash<fz_font*, float> spaces;
    int order = 0, block_no = 0;
    for (fz_stext_block* block = page->first_block; block; block = block->next, ++block_no) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = block->u.t.first_line; l; l = l->next) {
            if (!l->first_char)
                continue;
            if (!horizontal(l)) {
                others.push_back(l);
                continue;
            }
            Row part;
            part.baseline = l->first_char->origin.y;
            part.block = block_no;
            read_line(ctx, l, part, order, spaces);
            if (part.glyphs.empty() && part.marks.empty())
                continue;
            part.left = part.glyphs.empty() ? l->bbox.x0 : part.glyphs.front().left;
            part.right = part.left;
            for (const Glyph& g : part.glyphs) {
                part.left = std::min(part.left, g.left);
                part.right = std::max(part.right, g.right);
            }
            // Rows on one baseline are drawn close together: look at the latest rows only.
            Row* joined = nullptr;
            for (size_t k = rows.size(); k > 0 && k + 64 > rows.size(); --k) {
                Row& r = rows[k - 1];
                const float size = std::max(r.size, part.size);
                const bool same_line = std::fabs(r.baseline - part.baseline) < 0.3f * size;
                const bool near = part.left < r.right + 3 * size && part.right > r.left - 3 * size;
                if (same_line && near) {
                    joined = &r;
                    break;
                }
            }
            if (!joined) {
                rows.push_back(std::move(part));
                continue;
            }
            joined->size = std::max(joined->size, part.size);
            joined->left = std::min(joined->left, part.left);
            joined->right = std::max(joined->right, part.right);
            joined->glyphs.insert(joined->glyphs.end(), part.glyphs.begin(), part.glyphs.end());
            joined->marks.insert(joined->marks.end(), part.marks.begin(), part.marks.end());
        }
    }
    return rows;
}

// Puts a row's glyphs in visual order and gives each combining mark to the letter it sits on.
void settle(Row& row) {
    std::stable_sort(row.glyphs.begin(), row.glyphs.end(), [](const Glyph& a, const Glyph& b) {
        const float ca = a.left + a.right, cb = b.left + b.right;
        return ca != cb ? ca < cb : a.order < b.order;
    });
    for (const Glyph& mark : row.marks) {
        const float centre = (mark.left + mark.right) / 2;
        Glyph* best = nullptr;
        float best_distance = 0;
        for (Glyph& g : row.glyphs) {
            if (g.pdf_space)
                continue;
            const float distance = centre < g.left ? g.left - centre : (centre > g.right ? centre - g.right : 0.0f);
            if (!best || distance < best_distance ||
                (distance == best_distance &&
                 std::fabs(centre - (g.left + g.right) / 2) < std::fabs(centre - (best->left + best->right) / 2))) {
                best = &g;
                best_distance = distance;
            }
        }
        if (best)
            best->chars.append(mark.chars);
    }
}

// The row as characters in visual order (left to right), with the word gaps and zero-width non-joiners the
// positions show. A glyph's own characters are in logical order: right-to-left ones are reversed here so that
// reordering gives them back in their order.
std::vector<FriBidiChar> visual_text(const Row& row) {
    std::vector<const Glyph*> ink;
    std::vector<const Glyph*> spaces;
    for (const Glyph& g : row.glyphs)
        (g.pdf_space ? spaces : ink).push_back(&g);
    // A producer that draws its word spaces draws all of them: a gap without one is justification or
    // spacing inside a word, unless it is wide enough to part columns.
    // (A space glyph with a letter drawn inside its own box stands for a zero-width character instead.)
    bool drawn_spaces = false;
    for (size_t i = 0, k = 0; i < spaces.size() && !drawn_spaces; ++i) {
        const Glyph& s = *spaces[i];
        const float w = s.right - s.left;
        while (k < ink.size() && ink[k]->left < s.left - 0.1f * w)
            ++k;
        drawn_spaces = k == ink.size() || ink[k]->left >= s.right - 0.5f * w;
    }
    // The width of the space glyphs drawn on the row is the space of the font as used there (subset fonts
    // often cannot tell it).
    float drawn_width = 0;
    for (const Glyph* s : spaces)
        drawn_width = std::max(drawn_width, s->right - s->left);
    std::vector<FriBidiChar> out;
    for (size_t i = 0; i < ink.size(); ++i) {
        const Glyph& g = *ink[i];
        if (i > 0) {
            const Glyph& prev = *ink[i - 1];
            const float space = drawn_width > 0 ? drawn_width : std::max(prev.space_width, g.space_width);
            const float gap = g.left - prev.right;
            const Glyph* drawn = nullptr; // a space glyph starting where the previous glyph ends
            for (const Glyph* s : spaces) {
                if (s->left >= prev.right - 0.25f * space && s->left <= g.left + 0.25f * space) {
                    drawn = s;
                    break;
                }
            }
            if (gap > 0.4f * space && (!drawn_spaces || drawn || gap > 1.5f * space)) {
                out.push_back(' ');
            } else if (drawn && gap <= 0.4f * space && is_arabic_letter(prev.chars.front()) &&
                       is_arabic_letter(g.chars.front())) {
                // A space glyph drawn here without room of its own: the producer's zero-width non-joiner.
                out.push_back(ZWNJ);
            }
        }
        const bool rtl = is_rtl(g.chars.front());
        if (rtl)
            out.insert(out.end(), g.chars.rbegin(), g.chars.rend());
        else
            out.insert(out.end(), g.chars.begin(), g.chars.end());
    }
    return out;
}

// Opening brackets without their closing one (or the other way round): the fewer, the better the order.
int unbalanced(const std::vector<FriBidiChar>& text) {
    static const char16_t PAIRS[][2] = {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'«', u'»'}, {u'‹', u'›'}};
    int bad = 0;
    for (const auto& pair : PAIRS) {
        int depth = 0;
        for (FriBidiChar c : text) {
            if (c == pair[0]) {
                ++depth;
            } else if (c == pair[1]) {
                if (depth == 0)
                    ++bad;
                else
                    --depth;
            }
        }
        bad += depth;
    }
    return bad;
}

// The paragraph direction of a row in visual order. A right-to-left line starts (logically) at its right end
// and ends at its left, where its closing punctuation sits; a left-to-right one the other way round. Strong
// characters at both ends that agree decide; otherwise the punctuation at the ends, then the majority.
FriBidiParType line_direction(const std::vector<FriBidiChar>& line, const std::vector<FriBidiCharType>& types, int rtl,
                              int ltr) {
    int first = -1, last = -1;
    for (int i = 0; i < int(types.size()); ++i) {
        if (FRIBIDI_IS_STRONG(types[size_t(i)]) && FRIBIDI_IS_LETTER(types[size_t(i)])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0) {
        const bool left_rtl = FRIBIDI_IS_RTL(types[size_t(first)]), right_rtl = FRIBIDI_IS_RTL(types[size_t(last)]);
        if (left_rtl == right_rtl)
            return right_rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    }
    static const QString closing = QStringLiteral(".:!?\u061f\u061b\u060c");
    auto is_closing = [&](FriBidiChar c) { return c < 0x10000 && closing.contains(QChar(ushort(c))); };
    if (is_closing(line.front()) && !is_closing(line.back()))
        return FRIBIDI_PAR_RTL;
    if (is_closing(line.back()) && !is_closing(line.front()))
        return FRIBIDI_PAR_LTR;
    return rtl >= ltr ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
}

// Visual order to logical order. Reordering is its own inverse for the runs a line holds (right-to-left words,
// left-to-right words and numbers): run the algorithm over the visual string with the line's main direction
// and reorder.
std::vector<FriBidiChar> logical_line(const std::vector<FriBidiChar>& line) {
    const FriBidiStrIndex len = FriBidiStrIndex(line.size());
    if (len == 0)
        return line;
    std::vector<FriBidiCharType> types(static_cast<size_t>(len));
    fribidi_get_bidi_types(line.data(), len, types.data());
    int rtl = 0, ltr = 0;
    for (FriBidiCharType t : types) {
        if (FRIBIDI_IS_RTL(t) && FRIBIDI_IS_STRONG(t))
            ++rtl;
        else if (FRIBIDI_IS_STRONG(t) && !FRIBIDI_IS_RTL(t) && FRIBIDI_IS_LETTER(t))
            ++ltr;
    }
    if (rtl == 0)
        return line;
    std::vector<FriBidiBracketType> brackets(static_cast<size_t>(len));
    fribidi_get_bracket_types(line.data(), len, types.data(), brackets.data());
    std::vector<FriBidiLevel> levels(static_cast<size_t>(len));
    FriBidiParType direction = line_direction(line, types, rtl, ltr);
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()))
        return line;
    std::vector<FriBidiStrIndex> map(static_cast<size_t>(len));
    std::iota(map.begin(), map.end(), 0);
    if (!fribidi_reorder_line(0, types.data(), len, 0, direction, levels.data(), nullptr, map.data()))
        return line;
    std::vector<FriBidiChar> mirrored = line;
    fribidi_shape_mirroring(levels.data(), len, mirrored.data());
    std::vector<FriBidiChar> plain(line.size()), flipped(line.size());
    for (size_t i = 0; i < map.size(); ++i) {
        plain[i] = line[size_t(map[i])];
        flipped[i] = mirrored[size_t(map[i])];
    }
    // The text as the producer mapped it, unless mirrored brackets pair up where these do not.
    return unbalanced(flipped) < unbalanced(plain) ? flipped : plain;
}

QString to_text(const std::vector<FriBidiChar>& logical) {
    QString text;
    text.reserve(int(logical.size()));
    for (FriBidiChar c : logical) {
        if (c == 0xFFFD)
            continue;
        if (is_presentation_form(c))
            text += QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
        else
            text += QString::fromUcs4(&c, 1);
    }
    return text;
}

// A line that is not horizontal (rotated or vertical text): its characters in MuPDF's order.
QString other_line(fz_stext_line* line) {
    std::vector<FriBidiChar> chars;
    for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        if (ch->c > 0)
            chars.push_back(FriBidiChar(ch->c));
    }
    return to_text(logical_line(chars));
}

QString page_text(fz_context* ctx, fz_stext_page* page) {
    std::vector<fz_stext_line*> others;
    std::vector<Row> rows = page_rows(ctx, page, others);
    QString text;
    int block = -1;
    for (Row& row : rows) {
        settle(row);
        if (block >= 0 && row.block != block)
            text += QLatin1Char('\n');
        block = row.block;
        text += to_text(logical_line(visual_text(row)));
        text += QLatin1Char('\n');
    }
    for (fz_stext_line* l : others) {
        text += QLatin1Char('\n');
        text += other_line(l);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString pdf_extract_text(const QString& path, const QList<int>& pages, const PdfCallbacks& callbacks) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_for_text);
    const int total = mu::page_count(ctx, doc.p, path);
    std::vector<int> wanted;
    if (pages.isEmpty()) {
        wanted.resize(size_t(total));
        std::iota(wanted.begin(), wanted.end(), 1);
    } else {
        for (int n : pages) {
            if (n >= 1 && n <= total)
                wanted.push_back(n);
        }
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }
    FontRecovery recovery(ctx);
    FontRecovery* recovery_ptr = &recovery;
    QStringList texts;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (callbacks.stop_requested())
            break;
        const int n = wanted[i];
        callbacks.report(int(i), int(wanted.size()),
                         QStringLiteral("صفحه %1").arg(persianize_digits(QString::number(n))));
        mu::Page page(ctx);
        mu::TextPage stext(ctx);
        mu::Device text_device(ctx);
        mu::Device device(ctx);
        mu::guarded(ctx, QStringLiteral("متن صفحه %1 خوانده نشد").arg(persianize_digits(QString::number(n))), [&] {
            page.p = fz_load_page(ctx, &doc.p->super, n - 1);
            stext.p = fz_new_stext_page(ctx, fz_bound_page(ctx, page.p));
            // Our own word gaps: MuPDF adds no spaces and keeps the producer's whitespace as it is.
            fz_stext_options options{};
            options.flags = FZ_STEXT_INHIBIT_SPACES | FZ_STEXT_PRESERVE_WHITESPACE;
            text_device.p = fz_new_stext_device(ctx, stext.p, &options);
            RecoveringDevice* dev = fz_new_derived_device(ctx, RecoveringDevice);
            device.p = &dev->super;
            dev->target = text_device.p;
            dev->recovery = recovery_ptr;
            dev->super.fill_text = rd_fill_text;
            dev->super.stroke_text = rd_stroke_text;
            dev->super.clip_text = rd_clip_text;
            dev->super.clip_stroke_text = rd_clip_stroke_text;
            dev->super.ignore_text = rd_ignore_text;
            dev->super.close_device = rd_close;
            fz_run_page(ctx, page.p, device.p, fz_identity, nullptr);
            fz_close_device(ctx, device.p);
        });
        const QString text = page_text(ctx, stext.p).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    callbacks.report(int(wanted.size()), int(wanted.size()), QString());
    return texts.join(QStringLiteral("\n\n"));
}

} // namespace tavindo
