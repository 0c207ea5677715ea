// Copying pages between documents (merge, extract, remove, split) with their annotations and links, and
// rotating pages.
#include "pdf/mupdf_support.h"

#include "common/output_files.h"
#include "common/digits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace tavindo {

namespace {

// Copies chosen pages of `src` to the end of `dst`. Objects reachable from a page are copied once (a map from
// source to destination object numbers, sized before any MuPDF call so nothing is allocated inside the error
// frame); references to pages that are not copied become null; link annotations pointing at such pages are
// dropped, links through named destinations get explicit destinations (names could clash between documents).
// All member functions run inside `guarded` bodies: raw pointers and numbers only.
struct PageCopier {
    static constexpr int GONE = -1;
    static constexpr int MAX_DEPTH = 256;

    fz_context* ctx;
    pdf_document* src;
    pdf_document* dst;
    std::vector<int> map;          // source object number -> destination number (0 not yet, GONE dropped)
    std::vector<int> page_index;   // source object number of a page -> its 0-based index, else -1
    std::vector<pdf_obj*> targets; // destination page objects, in the order of `wanted`
    int depth = 0;

    PageCopier(fz_context* c, pdf_document* s, pdf_document* d) : ctx(c), src(s), dst(d) {}

    // Prepare outside the error frame: sizes of the maps.
    void reserve(int xref_len, int wanted) {
        map.assign(size_t(std::max(0, xref_len)), 0);
        page_index.assign(size_t(std::max(0, xref_len)), -1);
        targets.assign(size_t(wanted), nullptr);
    }

    bool in_range(int num) const { return num > 0 && size_t(num) < map.size(); }

    pdf_obj* copy(pdf_obj* obj) {
        if (!obj)
            return nullptr;
        if (pdf_is_indirect(ctx, obj)) {
            const int num = pdf_to_num(ctx, obj);
            if (!in_range(num) || map[size_t(num)] == GONE)
                return nullptr;
            if (map[size_t(num)] > 0)
                return pdf_new_indirect(ctx, dst, map[size_t(num)], 0);
            const int new_num = pdf_create_object(ctx, dst);
            map[size_t(num)] = new_num;
            pdf_obj* copied = copy_direct(pdf_resolve_indirect(ctx, obj));
            pdf_update_object(ctx, dst, new_num, copied);
            pdf_drop_obj(ctx, copied);
            pdf_obj* ref = pdf_new_indirect(ctx, dst, new_num, 0);
            if (pdf_is_stream(ctx, obj)) {
                fz_buffer* raw = pdf_load_raw_stream_number(ctx, src, num);
                pdf_update_stream(ctx, dst, ref, raw, 1);
                fz_drop_buffer(ctx, raw);
            }
            return ref;
        }
        return copy_direct(obj);
    }

    pdf_obj* copy_direct(pdf_obj* obj) {
        if (++depth > MAX_DEPTH)
            fz_throw(ctx, FZ_ERROR_GENERIC, "objects nested too deeply");
        pdf_obj* result = nullptr;
        if (pdf_is_array(ctx, obj)) {
            const int n = pdf_array_len(ctx, obj);
            result = pdf_new_array(ctx, dst, n);
            for (int i = 0; i < n; ++i) {
                pdf_obj* item = copy(pdf_array_get(ctx, obj, i));
                pdf_array_push_drop(ctx, result, item ? item : PDF_NULL);
            }
        } else if (pdf_is_dict(ctx, obj)) {
            const int n = pdf_dict_len(ctx, obj);
            result = pdf_new_dict(ctx, dst, n);
            for (int i = 0; i < n; ++i) {
                pdf_obj* value = copy(pdf_dict_get_val(ctx, obj, i));
                if (value)
                    pdf_dict_put_drop(ctx, result, pdf_dict_get_key(ctx, obj, i), value);
            }
        } else {
            result = pdf_keep_obj(ctx, obj);
        }
        --depth;
        return result;
    }

    // Marks every page and page-tree node of the source; wanted pages get a fresh destination object.
    void mark_pages(const int* wanted, int count) {
        const int total = pdf_count_pages(ctx, src);
        for (int i = 0; i < total; ++i) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, i);
            const int num = pdf_to_num(ctx, page);
            if (in_range(num)) {
                map[size_t(num)] = GONE;
                page_index[size_t(num)] = i;
            }
            for (pdf_obj* node = pdf_dict_get(ctx, page, PDF_NAME(Parent)); node;
                 node = pdf_dict_get(ctx, node, PDF_NAME(Parent))) {
                const int parent = pdf_to_num(ctx, node);
                if (!in_range(parent) || map[size_t(parent)] == GONE)
                    break;
                map[size_t(parent)] = GONE;
            }
        }
        for (int k = 0; k < count; ++k) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, wanted[k]);
            const int num = pdf_to_num(ctx, page);
            targets[size_t(k)] = pdf_add_new_dict(ctx, dst, 8);
            if (in_range(num))
                map[size_t(num)] = pdf_to_num(ctx, targets[size_t(k)]);
        }
    }

    // The explicit destination array of a link, or null when there is none or its page is not copied.
    pdf_obj* link_destination(pdf_obj* dest) {
        if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
            dest = pdf_lookup_dest(ctx, src, dest);
        if (pdf_is_dict(ctx, dest))
            dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
        if (!pdf_is_array(ctx, dest) || pdf_array_len(ctx, dest) < 1)
            return nullptr;
        pdf_obj* target = pdf_array_get(ctx, dest, 0);
        pdf_obj* page_ref = nullptr;
        if (pdf_is_int(ctx, target)) {
            const int index = pdf_to_int(ctx, target);
            if (index < 0 || index >= pdf_count_pages(ctx, src))
                return nullptr;
            page_ref = copy(pdf_lookup_page_obj(ctx, src, index));
        } else {
            page_ref = copy(target);
        }
        if (!page_ref)
            return nullptr;
        pdf_obj* result = pdf_new_array(ctx, dst, pdf_array_len(ctx, dest));
        pdf_array_push_drop(ctx, result, page_ref);
        for (int i = 1; i < pdf_array_len(ctx, dest); ++i) {
            pdf_obj* item = copy(pdf_array_get(ctx, dest, i));
            pdf_array_push_drop(ctx, result, item ? item : PDF_NULL);
        }
        return result;
    }

    // A copy of one link annotation pointing into this document, with an explicit destination; null when the
    // target page is not copied.
    pdf_obj* copy_internal_link(pdf_obj* annot, pdf_obj* dest, pdf_obj* new_page) {
        // A broken destination (damaged name tree, wrong types) drops this link, not the whole copy.
        pdf_obj* volatile explicit_dest = nullptr;
        const int saved_depth = depth;
        fz_try(ctx) {
            explicit_dest = link_destination(dest);
        }
        fz_catch(ctx) {
            explicit_dest = nullptr;
            depth = saved_depth;
        }
        if (!explicit_dest)
            return nullptr;
        pdf_obj* copied = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, annot));
        for (int i = 0; i < pdf_dict_len(ctx, annot); ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, annot, i);
            if (pdf_name_eq(ctx, key, PDF_NAME(P)) || pdf_name_eq(ctx, key, PDF_NAME(Dest)) ||
                pdf_name_eq(ctx, key, PDF_NAME(A)) || pdf_name_eq(ctx, key, PDF_NAME(Parent)) ||
                pdf_name_eq(ctx, key, PDF_NAME(Popup)))
                continue;
            pdf_obj* value = copy(pdf_dict_get_val(ctx, annot, i));
            if (value)
                pdf_dict_put_drop(ctx, copied, key, value);
        }
        pdf_dict_put_drop(ctx, copied, PDF_NAME(Dest), explicit_dest);
        pdf_dict_put(ctx, copied, PDF_NAME(P), new_page);
        pdf_obj* ref = pdf_add_object(ctx, dst, copied);
        pdf_drop_obj(ctx, copied);
        return ref;
    }

    // The destination of a link that stays inside the document (/Dest, or a GoTo action), else null.
    pdf_obj* internal_destination(pdf_obj* annot) {
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Link)))
            return nullptr;
        pdf_obj* dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
        if (dest)
            return dest;
        pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            return pdf_dict_get(ctx, action, PDF_NAME(D));
        return nullptr;
    }

    void fill_page(int src_index, pdf_obj* new_page) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, src, src_index);
        for (int i = 0; i < pdf_dict_len(ctx, page); ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, page, i);
            if (pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Annots)) ||
                pdf_name_eq(ctx, key, PDF_NAME(B)) || pdf_name_eq(ctx, key, PDF_NAME(StructParents)))
                continue;
            pdf_obj* value = copy(pdf_dict_get_val(ctx, page, i));
            if (value)
                pdf_dict_put_drop(ctx, new_page, key, value);
        }
        // Attributes a page may inherit from its page-tree nodes.
        pdf_obj* inheritable[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};
        for (pdf_obj* key : inheritable) {
            if (pdf_dict_get(ctx, new_page, key))
                continue;
            pdf_obj* value = copy(pdf_dict_get_inheritable(ctx, page, key));
            if (value)
                pdf_dict_put_drop(ctx, new_page, key, value);
        }
        if (!pdf_dict_get(ctx, new_page, PDF_NAME(Resources)))
            pdf_dict_put_dict(ctx, new_page, PDF_NAME(Resources), 1);
        pdf_dict_put(ctx, new_page, PDF_NAME(Type), PDF_NAME(Page));

        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        const int n = pdf_array_len(ctx, annots);
        if (n == 0)
            return;
        pdf_obj* new_annots = pdf_dict_put_array(ctx, new_page, PDF_NAME(Annots), n);
        for (int i = 0; i < n; ++i) {
            pdf_obj* annot_ref = pdf_array_get(ctx, annots, i);
            pdf_obj* annot = pdf_resolve_indirect(ctx, annot_ref);
            if (!pdf_is_dict(ctx, annot))
                continue;
            pdf_obj* dest = internal_destination(annot);
            pdf_obj* copied = dest ? copy_internal_link(annot, dest, new_page) : copy(annot_ref);
            if (copied)
                pdf_array_push_drop(ctx, new_annots, copied);
        }
    }

    void run(const int* wanted, int count) {
        mark_pages(wanted, count);
        for (int k = 0; k < count; ++k)
            fill_page(wanted[k], targets[size_t(k)]);
        for (int k = 0; k < count; ++k) {
            pdf_insert_page(ctx, dst, pdf_count_pages(ctx, dst), targets[size_t(k)]);
            pdf_drop_obj(ctx, targets[size_t(k)]);
            targets[size_t(k)] = nullptr;
        }
    }
};

// Appends pages (0-based indexes) of `src` to `dst`.
void copy_pages(fz_context* ctx, pdf_document* src, pdf_document* dst, const std::vector<int>& wanted,
                const QString& src_path) {
    PageCopier copier(ctx, src, dst);
    volatile int xref_len = 0;
    mu::guarded(ctx, QStringLiteral("فایل %1 خوانده نشد").arg(mu::quoted_name(src_path)),
                [&] { xref_len = pdf_xref_len(ctx, src); });
    copier.reserve(xref_len, int(wanted.size()));
    const int* pages = wanted.data();
    const int count = int(wanted.size());
    mu::guarded(ctx, QStringLiteral("صفحه\u200cهای فایل %1 کپی نشد").arg(mu::quoted_name(src_path)),
                [&] { copier.run(pages, count); });
}

void new_document(fz_context* ctx, mu::Document& doc) {
    mu::guarded(ctx, QStringLiteral("سند تازه ساخته نشد"), [&] { doc.p = pdf_create_document(ctx); });
}

// Pages of `pages` (1-based) that exist, ascending, without repeats, as 0-based indexes.
std::vector<int> existing_pages(const QList<int>& pages, int total) {
    std::vector<int> result;
    for (int n : pages) {
        if (n >= 1 && n <= total)
            result.push_back(n - 1);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QString save_unique(fz_context* ctx, pdf_document* doc, const QString& out_path, const QStringList& inputs) {
    ensure_not_input(out_path, inputs);
    const QString path = get_unique_path(out_path);
    ensure_not_input(path, inputs);
    mu::save_pdf(ctx, doc, path);
    return path;
}

QString fa_number(int n) {
    return persianize_digits(QString::number(n));
}

} // namespace

QString merge_pdfs(const QStringList& paths, const QString& out_path, const PdfCallbacks& callbacks) {
    if (paths.size() < 2)
        throw UserError(QStringLiteral("برای ادغام حداقل دو فایل پی\u200cدی\u200cاف لازم است"));
    ensure_not_input(out_path, paths);
    mu::Context ctx;
    mu::Document out(ctx);
    new_document(ctx, out);
    for (int i = 0; i < paths.size(); ++i) {
        if (callbacks.stop_requested())
            throw PdfCancelled(QStringLiteral("لغو شد — %1 از %2 فایل خوانده شده بود؛ فایل ادغام\u200cشده ساخته نشد.")
                                   .arg(fa_number(i), fa_number(paths.size())));
        callbacks.report(i, paths.size(), QFileInfo(paths[i]).fileName());
        mu::Document src(ctx);
        mu::open_pdf(src, paths[i], mu::PasswordPolicy::refuse_for_merge);
        const int total = mu::page_count(ctx, src.p, paths[i]);
        std::vector<int> all(static_cast<size_t>(total));
        for (int k = 0; k < total; ++k)
            all[size_t(k)] = k;
        copy_pages(ctx, src.p, out.p, all, paths[i]);
    }
    volatile int count = 0;
    mu::guarded(ctx, QStringLiteral("فایل ادغام\u200cشده ساخته نشد"), [&] { count = pdf_count_pages(ctx, out.p); });
    if (count == 0)
        throw UserError(QStringLiteral("هیچ صفحه\u200cای برای ادغام پیدا نشد"));
    if (callbacks.stop_requested())
        throw PdfCancelled(QStringLiteral("لغو شد — هر %1 فایل خوانده شده بود ولی فایل ادغام\u200cشده ذخیره نشد.")
                               .arg(fa_number(paths.size())));
    const QString written = save_unique(ctx, out.p, out_path, paths);
    callbacks.report(paths.size(), paths.size(), QFileInfo(written).fileName());
    return written;
}

QString extract_pdf_pages(const QString& path, const QList<int>& pages, const QString& out_path, bool remove) {
    ensure_not_input(out_path, {path});
    mu::Context ctx;
    mu::Document src(ctx);
    mu::open_pdf(src, path, mu::PasswordPolicy::refuse_for_edit);
    const int total = mu::page_count(ctx, src.p, path);
    const std::vector<int> chosen = existing_pages(pages, total);
    std::vector<int> wanted;
    if (remove) {
        for (int i = 0; i < total; ++i) {
            if (!std::binary_search(chosen.begin(), chosen.end(), i))
                wanted.push_back(i);
        }
    } else {
        wanted = chosen;
    }
    if (wanted.empty())
        throw UserError(QStringLiteral("با این انتخاب هیچ صفحه\u200cای برای خروجی نمی\u200cماند"));
    mu::Document out(ctx);
    new_document(ctx, out);
    copy_pages(ctx, src.p, out.p, wanted, path);
    return save_unique(ctx, out.p, out_path, {path});
}

QString rotate_pdf_pages(const QString& path, const QList<int>& pages, int angle, const QString& out_path) {
    ensure_not_input(out_path, {path});
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_for_edit);
    const int total = mu::page_count(ctx, doc.p, path);
    const std::vector<int> wanted = existing_pages(pages, total);
    if (wanted.empty())
        throw UserError(QStringLiteral("هیچ صفحه\u200cای برای چرخاندن انتخاب نشده است"));
    const int* list = wanted.data();
    const int count = int(wanted.size());
    mu::guarded(ctx, QStringLiteral("صفحه\u200cها چرخانده نشد"), [&] {
        for (int k = 0; k < count; ++k) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc.p, list[k]);
            const int current = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
            const int rotation = (((current + angle) % 360) + 360) % 360;
            pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), rotation);
        }
    });
    return save_unique(ctx, doc.p, out_path, {path});
}

QStringList split_pdf_to_files(const QString& path, const QString& out_dir, int every, const PdfCallbacks& callbacks) {
    every = std::max(1, every);
    mu::Context ctx;
    mu::Document src(ctx);
    mu::open_pdf(src, path, mu::PasswordPolicy::refuse_for_edit);
    const int total = mu::page_count(ctx, src.p, path);
    if (!make_folder(out_dir))
        throw UserError(QStringLiteral("پوشه خروجی %1 ساخته نشد.").arg(mu::quoted_name(out_dir)));
    const QString base = QFileInfo(path).completeBaseName();
    const int groups = (total + every - 1) / every;
    QStringList written;
    auto discard = [&written] {
        for (const QString& file : written)
            QFile::remove(file);
    };
    try {
        for (int g = 0; g < groups; ++g) {
            const int first = 1 + g * every, last = std::min(first + every - 1, total);
            if (callbacks.stop_requested())
                throw PdfCancelled(
                    QStringLiteral("لغو شد — %1 از %2 بخش ساخته شده بود؛ فایل\u200cهای ساخته\u200cشده پاک شدند.")
                        .arg(fa_number(g), fa_number(groups)));
            callbacks.report(g, groups, QStringLiteral("صفحه %1 تا %2").arg(fa_number(first), fa_number(last)));
            std::vector<int> wanted;
            for (int n = first; n <= last; ++n)
                wanted.push_back(n - 1);
            mu::Document out(ctx);
            new_document(ctx, out);
            copy_pages(ctx, src.p, out.p, wanted, path);
            QString name = base + QLatin1Char('-') + QString::number(first);
            if (last > first)
                name += QLatin1Char('-') + QString::number(last);
            written.append(save_unique(ctx, out.p, QDir(out_dir).filePath(name + QStringLiteral(".pdf")), {path}));
        }
    } catch (...) {
        discard();
        throw;
    }
    callbacks.report(groups, groups, QString());
    return written;
}

} // namespace tavindo
