// Plain text of PDF pages. MuPDF gives each line in the order its glyphs were drawn, which for right-to-left
// text depends on the producer; each line is put in visual order by the glyphs' positions and then into
// logical order with the Unicode bidi algorithm (fribidi), and Arabic presentation forms become letters.
#include "pdf/mupdf_support.h"

#include "common/digits.h"

#include <algorithm>
#include <fribidi.h>
#include <numeric>
#include <vector>

namespace tavindo {

namespace {

bool is_presentation_form(uint c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Visual order to logical order. Reordering is its own inverse for the runs a PDF line holds (right-to-left
// words, left-to-right words and numbers): run the algorithm over the visual string with the line's main
// direction and reorder; brackets in right-to-left runs get their mirrored forms back.
std::vector<FriBidiChar> logical_line(std::vector<FriBidiChar> line) {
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
    FriBidiParType direction = rtl >= ltr ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()))
        return line;
    fribidi_shape_mirroring(levels.data(), len, line.data());
    if (!fribidi_reorder_line(0, types.data(), len, 0, direction, levels.data(), line.data(), nullptr))
        return line;
    return line;
}

QString line_text(const std::vector<FriBidiChar>& visual) {
    const std::vector<FriBidiChar> logical = logical_line(visual);
    QString text;
    text.reserve(int(logical.size()));
    for (FriBidiChar c : logical) {
        if (is_presentation_form(c)) {
            text += QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
        } else {
            text += QString::fromUcs4(&c, 1);
        }
    }
    return text;
}

// The characters of one line in visual order (left to right along the line), whatever order the producer drew
// them in: some draw right-to-left text glyph by glyph from the left, others word by word in reading order.
// Characters at the same place (one glyph standing for several letters, such as lam-alef) keep their own
// order once the line is reordered.
std::vector<FriBidiChar> visual_line(fz_stext_line* line) {
    struct Placed {
        FriBidiChar c;
        float at;
    };
    std::vector<Placed> placed;
    for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        if (ch->c > 0)
            placed.push_back({FriBidiChar(ch->c), ch->origin.x * line->dir.x + ch->origin.y * line->dir.y});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.at < b.at; });
    for (size_t i = 0; i < placed.size();) {
        size_t j = i + 1;
        while (j < placed.size() && placed[j].at == placed[i].at)
            ++j;
        if (j - i > 1 && FRIBIDI_IS_RTL(fribidi_get_bidi_type(placed[i].c)))
            std::reverse(placed.begin() + long(i), placed.begin() + long(j));
        i = j;
    }
    std::vector<FriBidiChar> result;
    result.reserve(placed.size());
    for (const Placed& p : placed)
        result.push_back(p.c);
    return result;
}

QString page_text(fz_stext_page* page) {
    QString text;
    for (fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = block->u.t.first_line; l; l = l->next) {
            text += line_text(visual_line(l));
            text += QLatin1Char('\n');
        }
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
    QStringList texts;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (callbacks.stop_requested())
            break;
        const int n = wanted[i];
        callbacks.report(int(i), int(wanted.size()),
                         QStringLiteral("صفحه %1").arg(persianize_digits(QString::number(n))));
        mu::Page page(ctx);
        mu::TextPage stext(ctx);
        mu::guarded(ctx, QStringLiteral("متن صفحه %1 خوانده نشد").arg(persianize_digits(QString::number(n))), [&] {
            page.p = fz_load_page(ctx, &doc.p->super, n - 1);
            stext.p = fz_new_stext_page_from_page(ctx, page.p, nullptr);
        });
        const QString text = page_text(stext.p).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    callbacks.report(int(wanted.size()), int(wanted.size()), QString());
    return texts.join(QStringLiteral("\n\n"));
}

} // namespace tavindo
