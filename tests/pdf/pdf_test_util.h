/*
 * Support for the PDF tests: it locates fixture files, runs the command-line checkers qpdf,
 * pdfinfo and pdfimages through QProcess and parses their text output, and opens a result with
 * MuPDF to turn its links, annotations, bookmarks and form contents into plain strings for
 * comparison. Each MuPDF reader opens the file with its own context, makes the library calls
 * inside mu::guarded, and writes lines into a fixed char buffer with fz_snprintf. It converts that
 * buffer to QStrings only after the guarded block. The poppler parsers return empty lists when
 * their tool fails, while the qpdf check skips the test when qpdf is absent.
 */
#pragma once
// Shared helpers of the PDF core tests: fixtures, external checkers (qpdf, poppler) and a MuPDF look at results.

#include "pdf/mupdf_support.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace tavindo::test {

// The path is built by concatenating onto the TAVINDO_TEST_DATA macro at compile time, so a name
// such as "sub/x.pdf" also works.
inline QString fixture(const QString& name) {
    return QStringLiteral(TAVINDO_TEST_DATA "/pdf/") + name;
}

// code stays -1 when the program does not start, runs past the wait, or crashes; in the first two
// cases out and err also stay empty.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

inline ToolRun run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // The wait lasts at most 120000 ms, two minutes; a slower tool counts as a failed run.
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline bool have_tool(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// qpdf --check exits 0 (clean) or 3 (warnings only); anything else is a damaged file.
inline void expect_qpdf_clean(const QString& path) {
    // GTEST_SKIP returns only from this helper and marks the test skipped; the calling test
    // continues past the call.
    if (!have_tool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const ToolRun r = run_tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // On a mismatch the path, standard output and standard error are printed together.
    EXPECT_EQ(r.code, 0) << path.toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
}

// pdfinfo's "Page N size: W x H pts" and "Page N rot: R" lines.
struct PageInfo {
    // w and h are in points as pdfinfo prints them; rot is in degrees.
    double w = 0, h = 0;
    int rot = 0;
};
// "-f 1 -l 9999" asks pdfinfo for per-page lines on pages 1 to 9999, and "-upw" passes the user
// password. A failed run yields an empty list.
inline QList<PageInfo> pdfinfo_pages(const QString& path, const QString& password = QString()) {
    QStringList args = {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999")};
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << path;
    const ToolRun r = run_tool(QStringLiteral("pdfinfo"), args);
    QList<PageInfo> pages;
    static const QRegularExpression size_re(QStringLiteral(R"(^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
    static const QRegularExpression rot_re(QStringLiteral(R"(^Page\s+(\d+) rot:\s+(\d+))"));
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        auto m = size_re.match(line);
        if (m.hasMatch()) {
            // rot starts at 0 and is filled in by a rot line that follows this size line.
            pages.append({m.captured(2).toDouble(), m.captured(3).toDouble(), 0});
            continue;
        }
        m = rot_re.match(line);
        // A rot line goes to the most recent page, and one that appears before any size line is
        // dropped.
        if (m.hasMatch() && !pages.isEmpty())
            pages.last().rot = m.captured(2).toInt();
    }
    return pages;
}

// pdfimages -list rows: page, width, height, object number.
struct ImageRow {
    int page = 0, width = 0, height = 0, object = 0;
    QString type; // image, smask, …
    QString color;
};
// The first two output lines, a header and a ruler, are skipped. simplified() collapses runs of
// spaces so a single-space split works, and rows with fewer than 12 fields are ignored. The
// columns used are 0 page, 2 type, 3 width, 4 height, 5 colour and 10 object number.
inline QList<ImageRow> pdfimages_list(const QString& path) {
    const ToolRun r = run_tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    QList<ImageRow> rows;
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
        if (f.size() < 12)
            continue;
        rows.append({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[10].toInt(), f[2], f[5]});
    }
    return rows;
}

// What MuPDF sees on a page: its link targets ("#page=N…" for internal ones, resolved to 1-based page
// numbers) and annotation types.
struct PageLook {
    QStringList links; // "page:N" or the address
    QStringList annots;
};
// page_index is 0-based. An internal link resolved to page index 2 is listed as "page:3".
inline PageLook look(const QString& path, int page_index) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::allow);
    PageLook result;
    mu::Page page(ctx);
    mu::Owned<fz_link, fz_drop_link> links(ctx);
    char buffer[4096];
    // The buffer starts empty, so if the guarded block fails before writing, the result has no
    // links or annotations.
    buffer[0] = 0;
    mu::guarded(ctx, QStringLiteral("look"), [&] {
        page.p = fz_load_page(ctx, &doc.p->super, page_index);
        links.p = fz_load_links(ctx, page.p);
        size_t used = 0;
        for (fz_link* l = links.p; l; l = l->next) {
            if (fz_is_external_link(ctx, l->uri)) {
                // used accumulates the written lengths, so each line is appended after the last
                // one in the buffer.
                used += fz_snprintf(buffer + used, sizeof buffer - used, "%s\n", l->uri);
            } else {
                fz_location loc = fz_resolve_link(ctx, &doc.p->super, l->uri, nullptr, nullptr);
                used += fz_snprintf(buffer + used, sizeof buffer - used, "page:%d\n", loc.page + 1);
            }
        }
        pdf_page* pp = pdf_page_from_fz_page(ctx, page.p);
        for (pdf_annot* a = pdf_first_annot(ctx, pp); a; a = pdf_next_annot(ctx, a))
            used += fz_snprintf(buffer + used, sizeof buffer - used, "annot:%s\n",
                                pdf_string_from_annot_type(ctx, pdf_annot_type(ctx, a)));
    });
    // Lines with the "annot:" prefix lose those 6 characters and go to annots; every other line is
    // a link. Sorting both lists makes the result independent of the page's own order.
    for (const QString& line : QString::fromUtf8(buffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("annot:")))
            result.annots << line.mid(6);
        else
            result.links << line;
    }
    result.links.sort();
    result.annots.sort();
    return result;
}

// The bookmarks as MuPDF reads them, one line each: two spaces per level, the title, "→" and the 1-based page
// (or the web address, or "-" for none); a closed item with kids ends with " +".
inline QStringList outline_of(const QString& path) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::allow);
    mu::Owned<fz_outline, fz_drop_outline> outline(ctx);
    // The buffer is static, so it lives on between calls; writing its first byte resets it for
    // each call.
    static char buffer[16384];
    buffer[0] = 0;
    mu::guarded(ctx, QStringLiteral("outline"), [&] {
        outline.p = fz_load_outline(ctx, &doc.p->super);
        size_t used = 0;
        // Depth first: an item is written, then its kids at level + 1, and only then its next
        // sibling. A bookmark "Part A" with no target and a child "Section A2" on the first page
        // gives "Part A→-" and then "  Section A2→1".
        struct Walk {
            static void run(fz_context* c, fz_document* d, fz_outline* o, int level, char* buf, size_t size,
                            size_t& used) {
                for (; o; o = o->next) {
                    // The target stays "-" when the item has no address. An external address is
                    // copied up to 511 bytes, and any other address becomes its 1-based page
                    // number.
                    char target[512] = "-";
                    if (o->uri && fz_is_external_link(c, o->uri))
                        fz_strlcpy(target, o->uri, sizeof target);
                    else if (o->uri)
                        fz_snprintf(target, sizeof target, "%d", fz_page_number_from_location(c, d, o->page) + 1);
                    // Indentation stops once fewer than two bytes remain in the buffer.
                    for (int i = 0; i < level && used + 2 < size; ++i)
                        used += fz_snprintf(buf + used, size - used, "  ");
                    used += fz_snprintf(buf + used, size - used, "%s→%s%s\n", o->title ? o->title : "", target,
                                        o->down && !o->is_open ? " +" : "");
                    run(c, d, o->down, level + 1, buf, size, used);
                }
            }
        };
        Walk::run(ctx, &doc.p->super, outline.p, 0, buffer, sizeof buffer, used);
    });
    return QString::fromUtf8(buffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The form as MuPDF reads it: `widgets` "page:full.name=value" for each widget on each page (1-based), in page
// order; `fields` the full names of the fields reachable from the form's field list, sorted; and the form's
// NeedAppearances, default appearance and resource font names.
struct FormLook {
    QStringList widgets;
    QStringList fields;
    bool need_appearances = false;
    QString da;
    QStringList fonts;
};
// Pages are loaded in order and each widget is written as it is met, then released with its page.
// NeedAppearances, the default appearance and the font keys of DR/Font come from the AcroForm
// dictionary. The default appearance is the first line of extra, and the font names are the lines
// after it.
inline FormLook form_of(const QString& path) {
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::allow);
    static char widgets[16384], fields[16384], extra[1024];
    widgets[0] = fields[0] = extra[0] = 0;
    volatile int need = 0;
    mu::guarded(ctx, QStringLiteral("form"), [&] {
        size_t used = 0;
        for (int i = 0; i < pdf_count_pages(ctx, doc.p); ++i) {
            pdf_page* page = pdf_load_page(ctx, doc.p, i);
            for (pdf_annot* w = pdf_first_widget(ctx, page); w; w = pdf_next_widget(ctx, w)) {
                char* name = pdf_field_name(ctx, pdf_annot_obj(ctx, w));
                used += fz_snprintf(widgets + used, sizeof widgets - used, "%d:%s=%s\n", i + 1, name,
                                    pdf_field_value(ctx, pdf_annot_obj(ctx, w)));
                fz_free(ctx, name);
            }
            fz_drop_page(ctx, &page->super);
        }
        pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, doc.p), "Root/AcroForm");
        need = pdf_to_bool(ctx, pdf_dict_gets(ctx, form, "NeedAppearances"));
        size_t at = fz_snprintf(extra, sizeof extra, "%s\n", pdf_dict_get_text_string(ctx, form, PDF_NAME(DA)));
        pdf_obj* fonts = pdf_dict_getp(ctx, form, "DR/Font");
        for (int i = 0; i < pdf_dict_len(ctx, fonts); ++i)
            at += fz_snprintf(extra + at, sizeof extra - at, "%s\n", pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, i)));
        // Terminal fields (no kids) below the field list, by an explicit stack.
        pdf_obj* stack[256];
        int top = 0;
        pdf_obj* list = pdf_dict_get(ctx, form, PDF_NAME(Fields));
        // Entries are pushed in reverse, so they are popped in array order.
        for (int i = pdf_array_len(ctx, list) - 1; i >= 0 && top < 256; --i)
            stack[top++] = pdf_array_get(ctx, list, i);
        // used restarts because fields is a separate buffer from widgets.
        used = 0;
        for (int steps = 0; top > 0 && steps < 10000; ++steps) {
            pdf_obj* field = stack[--top];
            pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
            // Only fields with no kids are named. Fields that have kids contribute their kids to
            // the stack instead.
            if (pdf_array_len(ctx, kids) == 0) {
                char* name = pdf_field_name(ctx, field);
                used += fz_snprintf(fields + used, sizeof fields - used, "%s\n", name);
                fz_free(ctx, name);
            }
            for (int i = pdf_array_len(ctx, kids) - 1; i >= 0 && top < 256; --i)
                stack[top++] = pdf_array_get(ctx, kids, i);
        }
    });
    FormLook look;
    look.widgets = QString::fromUtf8(widgets).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    look.fields = QString::fromUtf8(fields).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    look.fields.sort();
    look.need_appearances = need != 0;
    // The first line is the default appearance, empty if there is none. removeAll drops the empty
    // string left after the final newline.
    QStringList rest = QString::fromUtf8(extra).split(QLatin1Char('\n'));
    look.da = rest.value(0);
    look.fonts = rest.mid(1);
    look.fonts.removeAll(QString());
    return look;
}

// Writes a test picture: a colour gradient of the given size.
inline QString make_picture(const QDir& dir, const QString& name, int w, int h, const char* format = "PNG") {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / std::max(1, w - 1), (y * 255) / std::max(1, h - 1), (x * y) % 256));
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

} // namespace tavindo::test
