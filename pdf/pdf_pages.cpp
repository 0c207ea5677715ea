// Copying pages between documents (merge, extract, remove, split) with their annotations, links, bookmarks
// and form fields, and rotating pages.
#include "pdf/mupdf_support.h"

#include "common/digits.h"
#include "common/output_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

namespace tavindo {

namespace {

// What marking the pages of a source finds, whatever pages are wanted: every page and page-tree node dropped,
// every annotation dropped. A split copies many groups of pages from one source: it marks the source once and
// each group starts from a copy (instead of walking all pages again for every group, which made splitting a
// long document take time in the square of its pages).
struct SourceMarks {
    std::vector<int> map;           // as PageCopier::map
    std::vector<int> page_index;    // as PageCopier::page_index
    std::vector<char> page_or_node; // 1 for a page or page-tree node
    bool ready = false;
};

// Copies chosen pages of `src` to the end of `dst`. Objects reachable from a page are copied once (a map from
// source to destination object numbers, sized before any MuPDF call so nothing is allocated inside the error
// frame); references to pages that are not copied become null; link annotations pointing at such pages are
// dropped, links through named destinations get explicit destinations (names could clash between documents).
// Bookmarks whose targets are copied follow, under the bookmarks already in `dst`; a bookmark whose target is
// gone stays only as the heading of copied ones. Form fields with a widget on a copied page follow into the
// form of `dst` (their widgets on other pages are left out; a top-level name already used there gets "_2",
// "_3", …). All member functions run inside `guarded` bodies: raw pointers and numbers only.
struct PageCopier {
    static constexpr int GONE = -1;
    static constexpr int MAX_DEPTH = 256;

    fz_context* ctx;
    pdf_document* src;
    pdf_document* dst;
    std::vector<int> map;              // source object number -> destination number (0 not yet, GONE dropped)
    std::vector<int> page_index;       // source object number of a page -> its 0-based index, else -1
    std::vector<pdf_obj*> targets;     // destination page objects, in the order of `wanted`
    std::vector<char> kept_annot;      // source object number of an annotation on a copied page -> 1
    std::vector<char> field_state;     // form fields: 0 unknown, 1 has a copied widget, 2 none, 3 being looked at
    std::vector<char> seen;            // bookmarks already walked (a damaged outline may loop)
    std::vector<char> is_root;         // form fields already among the tops to copy
    std::vector<pdf_obj*> field_roots; // borrowed from `src`
    const int* wanted_pages = nullptr; // 0-based source indexes, `targets` in the same order
    int depth = 0;
    const SourceMarks* marks = nullptr; // when ready: the source's marks, copied instead of walking all pages

    PageCopier(fz_context* c, pdf_document* s, pdf_document* d) : ctx(c), src(s), dst(d) {}

    // Prepare outside the error frame: sizes of the maps.
    void reserve(int xref_len, int wanted) {
        if (marks && marks->ready && marks->map.size() == size_t(std::max(0, xref_len))) {
            map = marks->map;
            page_index = marks->page_index;
        } else {
            marks = nullptr;
            map.assign(size_t(std::max(0, xref_len)), 0);
            page_index.assign(size_t(std::max(0, xref_len)), -1);
        }
        targets.assign(size_t(wanted), nullptr);
        kept_annot.assign(size_t(std::max(0, xref_len)), 0);
        field_state.assign(size_t(std::max(0, xref_len)), 0);
        seen.assign(size_t(std::max(0, xref_len)), 0);
        is_root.assign(size_t(std::max(0, xref_len)), 0);
        field_roots.reserve(size_t(std::max(0, xref_len))); // never grows inside the error frame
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

    // Fills `out` (sized like `map`, all zero; page_index all -1; page_or_node all 0) with the marks of the
    // source that do not depend on the wanted pages.
    void mark_source(SourceMarks& out) {
        const int total = pdf_count_pages(ctx, src);
        for (int i = 0; i < total; ++i) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, i);
            const int num = pdf_to_num(ctx, page);
            if (num > 0 && size_t(num) < out.map.size()) {
                out.map[size_t(num)] = GONE;
                out.page_or_node[size_t(num)] = 1;
                out.page_index[size_t(num)] = i;
            }
            for (pdf_obj* node = pdf_dict_get(ctx, page, PDF_NAME(Parent)); node;
                 node = pdf_dict_get(ctx, node, PDF_NAME(Parent))) {
                const int parent = pdf_to_num(ctx, node);
                if (parent <= 0 || size_t(parent) >= out.map.size() || out.page_or_node[size_t(parent)])
                    break;
                out.map[size_t(parent)] = GONE;
                out.page_or_node[size_t(parent)] = 1;
            }
        }
        for (int i = 0; i < total; ++i) {
            pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, src, i), PDF_NAME(Annots));
            for (int a = 0; a < pdf_array_len(ctx, annots); ++a) {
                const int annot = pdf_to_num(ctx, pdf_array_get(ctx, annots, a));
                if (annot > 0 && size_t(annot) < out.map.size() && !out.page_or_node[size_t(annot)])
                    out.map[size_t(annot)] = GONE;
            }
        }
        out.ready = true;
    }

    // With the source's marks copied in: only the wanted pages and their annotations.
    void mark_wanted(const int* wanted, int count) {
        for (int k = 0; k < count; ++k) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, wanted[k]);
            const int num = pdf_to_num(ctx, page);
            targets[size_t(k)] = pdf_add_new_dict(ctx, dst, 8);
            if (in_range(num))
                map[size_t(num)] = pdf_to_num(ctx, targets[size_t(k)]);
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
                const int annot = pdf_to_num(ctx, pdf_array_get(ctx, annots, i));
                if (in_range(annot)) {
                    kept_annot[size_t(annot)] = 1;
                    if (!marks->page_or_node[size_t(annot)])
                        map[size_t(annot)] = 0;
                }
            }
        }
    }

    // Marks every page and page-tree node of the source; wanted pages get a fresh destination object.
    void mark_pages(const int* wanted, int count) {
        if (marks) {
            mark_wanted(wanted, count);
            return;
        }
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
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
                const int annot = pdf_to_num(ctx, pdf_array_get(ctx, annots, i));
                if (in_range(annot))
                    kept_annot[size_t(annot)] = 1;
            }
        }
        // Annotations of pages left out are not copied through references from elsewhere (a form field's
        // widgets, a reply on another page).
        for (int i = 0; i < total; ++i) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, i);
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int a = 0; a < pdf_array_len(ctx, annots); ++a) {
                const int annot = pdf_to_num(ctx, pdf_array_get(ctx, annots, a));
                if (in_range(annot) && !kept_annot[size_t(annot)] && map[size_t(annot)] == 0)
                    map[size_t(annot)] = GONE;
            }
        }
    }

    // A named destination of `src`: the catalogue's /Dests dictionary (keyed by name) and the /Names tree's
    // /Dests (keyed by string). A link may give the name as a PDF name (/sec5) or a string ((sec5)) for
    // either; both are looked up in both places. Null when the name is not found.
    pdf_obj* named_destination(pdf_obj* name) {
        const char* key = pdf_is_name(ctx, name) ? pdf_to_name(ctx, name) : pdf_to_str_buf(ctx, name);
        const size_t key_len = pdf_is_name(ctx, name) ? strlen(key) : pdf_to_str_len(ctx, name);
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
        pdf_obj* found = pdf_dict_gets(ctx, pdf_dict_get(ctx, root, PDF_NAME(Dests)), key);
        if (found || !pdf_dict_get(ctx, root, PDF_NAME(Names)))
            return found;
        pdf_obj* needle = pdf_new_string(ctx, key, key_len);
        pdf_obj* volatile in_tree = nullptr;
        fz_try(ctx) in_tree = pdf_lookup_name(ctx, src, PDF_NAME(Dests), needle);
        fz_always(ctx) pdf_drop_obj(ctx, needle);
        fz_catch(ctx) fz_rethrow(ctx);
        return in_tree;
    }

    // The explicit destination array of a link, or null when there is none or its page is not copied.
    pdf_obj* link_destination(pdf_obj* dest) {
        if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
            dest = named_destination(dest);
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

    // ---- Form fields ----

    // Whether a field, or one of its kids, is a widget on a copied page.
    bool field_survives(pdf_obj* field) {
        const int num = pdf_to_num(ctx, field);
        if (!pdf_is_indirect(ctx, field) || !in_range(num))
            return false;
        char& state = field_state[size_t(num)];
        if (state != 0)
            return state == 1;
        state = 3;
        bool survives = false;
        pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
        const int n = pdf_array_len(ctx, kids);
        if (n == 0)
            survives = kept_annot[size_t(num)] != 0;
        for (int i = 0; i < n && !survives; ++i)
            survives = field_survives(pdf_array_get(ctx, kids, i));
        state = survives ? 1 : 2;
        if (!survives && map[size_t(num)] == 0)
            map[size_t(num)] = GONE;
        return survives;
    }

    // A copy of a surviving field and of its surviving kids, under `new_parent` (null at the top).
    pdf_obj* copy_field(pdf_obj* ref, pdf_obj* new_parent) {
        if (!field_survives(ref))
            return nullptr;
        const int num = pdf_to_num(ctx, ref);
        if (map[size_t(num)] > 0)
            return pdf_new_indirect(ctx, dst, map[size_t(num)], 0);
        if (++depth > MAX_DEPTH)
            fz_throw(ctx, FZ_ERROR_GENERIC, "form fields nested too deeply");
        const int new_num = pdf_create_object(ctx, dst);
        map[size_t(num)] = new_num;
        pdf_obj* new_ref = pdf_new_indirect(ctx, dst, new_num, 0);
        pdf_obj* field = pdf_resolve_indirect(ctx, ref);
        pdf_obj* copied = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, field));
        for (int i = 0; i < pdf_dict_len(ctx, field); ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, field, i);
            if (pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Kids)))
                continue;
            pdf_obj* value = copy(pdf_dict_get_val(ctx, field, i));
            if (value)
                pdf_dict_put_drop(ctx, copied, key, value);
        }
        if (new_parent)
            pdf_dict_put(ctx, copied, PDF_NAME(Parent), new_parent);
        pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
        if (pdf_array_len(ctx, kids) > 0) {
            pdf_obj* new_kids = pdf_dict_put_array(ctx, copied, PDF_NAME(Kids), pdf_array_len(ctx, kids));
            for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
                const int kid_num = pdf_to_num(ctx, pdf_array_get(ctx, kids, i));
                if (in_range(kid_num) && map[size_t(kid_num)] > 0)
                    continue; // a field has one place in the tree (a damaged file may list it twice)
                pdf_obj* kid = copy_field(pdf_array_get(ctx, kids, i), new_ref);
                if (kid)
                    pdf_array_push_drop(ctx, new_kids, kid);
            }
        }
        pdf_update_object(ctx, dst, new_num, copied);
        pdf_drop_obj(ctx, copied);
        --depth;
        return new_ref;
    }

    // True when a top-level field of `fields` among the first `count` is called `name`.
    bool name_taken(pdf_obj* fields, int count, const char* name) {
        for (int i = 0; i < count; ++i) {
            if (!strcmp(pdf_dict_get_text_string(ctx, pdf_array_get(ctx, fields, i), PDF_NAME(T)), name))
                return true;
        }
        return false;
    }

    // The form of `dst` (created on first use) with the fields of `src` that have a widget on a copied page.
    void copy_form() {
        pdf_obj* src_form = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/AcroForm");
        pdf_obj* src_fields = pdf_dict_get(ctx, src_form, PDF_NAME(Fields));
        // Tops of the field trees: the form's list first, then fields only reachable from widgets.
        std::vector<pdf_obj*>& roots = field_roots;
        auto add_root = [&](pdf_obj* field) {
            if (!field_survives(field) || is_root[size_t(pdf_to_num(ctx, field))])
                return;
            is_root[size_t(pdf_to_num(ctx, field))] = 1;
            roots.push_back(field);
        };
        for (int i = 0; i < pdf_array_len(ctx, src_fields); ++i)
            add_root(pdf_array_get(ctx, src_fields, i));
        const size_t listed = roots.size();
        for (size_t k = 0; k < targets.size(); ++k) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, src, wanted_pages[k]);
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
                pdf_obj* top = pdf_array_get(ctx, annots, i);
                if (!pdf_name_eq(ctx, pdf_dict_get(ctx, top, PDF_NAME(Subtype)), PDF_NAME(Widget)))
                    continue;
                for (int steps = 0; steps < MAX_DEPTH && pdf_dict_get(ctx, top, PDF_NAME(Parent)); ++steps)
                    top = pdf_dict_get(ctx, top, PDF_NAME(Parent));
                add_root(top);
            }
        }
        if (roots.empty())
            return;

        pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
        pdf_obj* form = pdf_dict_get(ctx, catalog, PDF_NAME(AcroForm));
        if (!form)
            form = pdf_dict_put_dict(ctx, catalog, PDF_NAME(AcroForm), 4);
        pdf_obj* fields = pdf_dict_get(ctx, form, PDF_NAME(Fields));
        if (!pdf_is_array(ctx, fields))
            fields = pdf_dict_put_array(ctx, form, PDF_NAME(Fields), int(roots.size()));
        const int before = pdf_array_len(ctx, fields);

        if (pdf_to_bool(ctx, pdf_dict_gets(ctx, src_form, "NeedAppearances")))
            pdf_dict_puts_drop(ctx, form, "NeedAppearances", PDF_TRUE);
        // Resources: names not yet in the form's resources are added (the first file's win on a clash).
        pdf_obj* src_dr = pdf_dict_get(ctx, src_form, PDF_NAME(DR));
        if (pdf_is_dict(ctx, src_dr)) {
            pdf_obj* dr = pdf_dict_get(ctx, form, PDF_NAME(DR));
            if (!pdf_is_dict(ctx, dr))
                dr = pdf_dict_put_dict(ctx, form, PDF_NAME(DR), pdf_dict_len(ctx, src_dr));
            for (int i = 0; i < pdf_dict_len(ctx, src_dr); ++i) {
                pdf_obj* kind = pdf_dict_get_key(ctx, src_dr, i);
                pdf_obj* entries = pdf_dict_get_val(ctx, src_dr, i);
                if (!pdf_is_dict(ctx, entries))
                    continue;
                pdf_obj* into = pdf_dict_get(ctx, dr, kind);
                if (!pdf_is_dict(ctx, into))
                    into = pdf_dict_put_dict(ctx, dr, kind, pdf_dict_len(ctx, entries));
                for (int k = 0; k < pdf_dict_len(ctx, entries); ++k) {
                    pdf_obj* name = pdf_dict_get_key(ctx, entries, k);
                    if (pdf_dict_get(ctx, into, name))
                        continue;
                    pdf_obj* value = copy(pdf_dict_get_val(ctx, entries, k));
                    if (value)
                        pdf_dict_put_drop(ctx, into, name, value);
                }
            }
        }
        // Default appearance: the first file's; fields of a later file with another one carry theirs.
        pdf_obj* src_da = pdf_dict_get(ctx, src_form, PDF_NAME(DA));
        pdf_obj* da = pdf_dict_get(ctx, form, PDF_NAME(DA));
        if (pdf_is_string(ctx, src_da) && !da)
            pdf_dict_put_drop(ctx, form, PDF_NAME(DA), copy(src_da));
        const bool own_da = pdf_is_string(ctx, src_da) && da && pdf_objcmp(ctx, src_da, da) != 0;
        pdf_obj* src_q = pdf_dict_get(ctx, src_form, PDF_NAME(Q));
        if (pdf_is_int(ctx, src_q) && !pdf_dict_get(ctx, form, PDF_NAME(Q)))
            pdf_dict_put(ctx, form, PDF_NAME(Q), src_q);

        char renamed[512];
        for (size_t r = 0; r < roots.size(); ++r) {
            pdf_obj* copied = copy_field(roots[r], nullptr);
            if (!copied)
                continue;
            pdf_obj* field = pdf_resolve_indirect(ctx, copied);
            if (own_da && !pdf_dict_get(ctx, field, PDF_NAME(DA)))
                pdf_dict_put_drop(ctx, field, PDF_NAME(DA), copy(src_da));
            const char* name = pdf_dict_get_text_string(ctx, field, PDF_NAME(T));
            if (*name && name_taken(fields, before, name)) {
                for (int n = 2;; ++n) {
                    fz_snprintf(renamed, sizeof renamed, "%s_%d", name, n);
                    if (!name_taken(fields, pdf_array_len(ctx, fields), renamed))
                        break;
                }
                pdf_dict_put_text_string(ctx, field, PDF_NAME(T), renamed);
            }
            if (r < listed)
                pdf_array_push(ctx, fields, copied);
            pdf_drop_obj(ctx, copied);
        }
    }

    // ---- Bookmarks ----

    struct Chain {
        int first = 0; // object numbers in `dst`
        int last = 0;
        int visible = 0; // items shown when every parent is open
    };

    // Sets `key` of object `num` of `dst` to a reference to object `value`.
    void put_ref(int num, pdf_obj* key, int value) {
        pdf_obj* obj = pdf_new_indirect(ctx, dst, num, 0);
        pdf_dict_put_drop(ctx, obj, key, pdf_new_indirect(ctx, dst, value, 0));
        pdf_drop_obj(ctx, obj);
    }

    // Copies the bookmark `item` and its siblings after it under `parent`, appending the kept ones to `chain`.
    void copy_bookmarks(pdf_obj* item, int parent, Chain& chain) {
        if (++depth > MAX_DEPTH)
            fz_throw(ctx, FZ_ERROR_GENERIC, "bookmarks nested too deeply");
        for (; item; item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
            const int num = pdf_to_num(ctx, item);
            if (!pdf_is_indirect(ctx, item) || !in_range(num) || seen[size_t(num)])
                break;
            seen[size_t(num)] = 1;
            copy_bookmark(item, parent, chain);
        }
        --depth;
    }

    // The target of a bookmark in `dst`: an explicit destination (key Dest) or a web address action (key A);
    // null when it has none or its page is not copied.
    pdf_obj* bookmark_target(pdf_obj* item, pdf_obj** key) {
        *key = PDF_NAME(Dest);
        pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
        pdf_obj* kind = pdf_dict_get(ctx, action, PDF_NAME(S));
        pdf_obj* volatile target = nullptr;
        const int saved_depth = depth;
        fz_try(ctx) {
            if (pdf_dict_get(ctx, item, PDF_NAME(Dest))) {
                target = link_destination(pdf_dict_get(ctx, item, PDF_NAME(Dest)));
            } else if (pdf_name_eq(ctx, kind, PDF_NAME(GoTo))) {
                target = link_destination(pdf_dict_get(ctx, action, PDF_NAME(D)));
            } else if (pdf_name_eq(ctx, kind, PDF_NAME(URI)) &&
                       pdf_is_string(ctx, pdf_dict_get(ctx, action, PDF_NAME(URI)))) {
                target = pdf_new_dict(ctx, dst, 2);
                pdf_dict_put(ctx, target, PDF_NAME(S), PDF_NAME(URI));
                pdf_dict_put_drop(ctx, target, PDF_NAME(URI), copy(pdf_dict_get(ctx, action, PDF_NAME(URI))));
            }
        }
        fz_catch(ctx) {
            target = nullptr; // a broken destination drops this bookmark's target only
            depth = saved_depth;
        }
        if (target && pdf_is_dict(ctx, target))
            *key = PDF_NAME(A);
        return target;
    }

    void copy_bookmark(pdf_obj* item, int parent, Chain& chain) {
        pdf_obj* key = nullptr;
        pdf_obj* target = bookmark_target(item, &key);
        pdf_obj* copied = pdf_add_new_dict(ctx, dst, 8);
        const int num = pdf_to_num(ctx, copied);
        pdf_drop_obj(ctx, copied); // `dst` keeps the object; it is reached by number from here on
        if (target)
            put_ref_drop(num, key, target);
        Chain kids;
        copy_bookmarks(pdf_dict_get(ctx, item, PDF_NAME(First)), num, kids);
        if (!target && !kids.first)
            return; // left unreferenced: saving with garbage collection drops it
        pdf_obj* title = copy(pdf_dict_get(ctx, item, PDF_NAME(Title)));
        put_ref_drop(num, PDF_NAME(Title), title ? title : pdf_new_text_string(ctx, ""));
        pdf_obj* carried[] = {PDF_NAME(C), PDF_NAME(F)};
        for (pdf_obj* k : carried) {
            pdf_obj* value = pdf_dict_get(ctx, item, k);
            if (pdf_is_array(ctx, value) || pdf_is_int(ctx, value))
                put_ref_drop(num, k, copy(value));
        }
        put_ref(num, PDF_NAME(Parent), parent);
        const bool open = pdf_dict_get_int(ctx, item, PDF_NAME(Count)) > 0;
        if (kids.first) {
            put_ref(num, PDF_NAME(First), kids.first);
            put_ref(num, PDF_NAME(Last), kids.last);
            put_ref_drop(num, PDF_NAME(Count), pdf_new_int(ctx, open ? kids.visible : -kids.visible));
        }
        if (chain.last) {
            put_ref(chain.last, PDF_NAME(Next), num);
            put_ref(num, PDF_NAME(Prev), chain.last);
        } else {
            chain.first = num;
        }
        chain.last = num;
        chain.visible += 1 + (open ? kids.visible : 0);
    }

    // Sets `key` of object `num` of `dst` to `value`, dropping `value`.
    void put_ref_drop(int num, pdf_obj* key, pdf_obj* value) {
        pdf_obj* obj = pdf_new_indirect(ctx, dst, num, 0);
        pdf_dict_put_drop(ctx, obj, key, value);
        pdf_drop_obj(ctx, obj);
    }

    // Appends the kept bookmarks of `src` to the outline of `dst` (created when needed).
    void copy_outline() {
        pdf_obj* src_catalog = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
        pdf_obj* first = pdf_dict_getp(ctx, src_catalog, "Outlines/First");
        if (!first)
            return;
        pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
        pdf_obj* outline = pdf_dict_get(ctx, catalog, PDF_NAME(Outlines));
        int root = pdf_is_indirect(ctx, outline) && pdf_is_dict(ctx, outline) ? pdf_to_num(ctx, outline) : 0;
        const bool created = root == 0;
        if (created) {
            pdf_obj* fresh = pdf_add_new_dict(ctx, dst, 4);
            root = pdf_to_num(ctx, fresh);
            pdf_drop_obj(ctx, fresh);
            put_ref_drop(root, PDF_NAME(Type), PDF_NAME(Outlines));
        }
        Chain chain;
        copy_bookmarks(first, root, chain);
        if (!chain.first)
            return;
        pdf_obj* root_obj = pdf_new_indirect(ctx, dst, root, 0);
        const int last = pdf_to_num(ctx, pdf_dict_get(ctx, root_obj, PDF_NAME(Last)));
        const int count = pdf_dict_get_int(ctx, root_obj, PDF_NAME(Count));
        pdf_drop_obj(ctx, root_obj);
        if (last > 0) {
            put_ref(last, PDF_NAME(Next), chain.first);
            put_ref(chain.first, PDF_NAME(Prev), last);
        } else {
            put_ref(root, PDF_NAME(First), chain.first);
        }
        put_ref(root, PDF_NAME(Last), chain.last);
        put_ref_drop(root, PDF_NAME(Count), pdf_new_int(ctx, count + chain.visible));
        if (created)
            pdf_dict_put_drop(ctx, catalog, PDF_NAME(Outlines), pdf_new_indirect(ctx, dst, root, 0));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, src_catalog, PDF_NAME(PageMode)), PDF_NAME(UseOutlines)))
            pdf_dict_put(ctx, catalog, PDF_NAME(PageMode), PDF_NAME(UseOutlines));
    }

    void run(const int* wanted, int count) {
        wanted_pages = wanted;
        mark_pages(wanted, count);
        copy_form();
        for (int k = 0; k < count; ++k)
            fill_page(wanted[k], targets[size_t(k)]);
        // The bookmarks are an extra: a damaged outline leaves the result without them rather than failing.
        const int saved_depth = depth;
        fz_try(ctx) {
            copy_outline();
        }
        fz_catch(ctx) {
            depth = saved_depth;
        }
        append_pages(count);
    }

    // Appends the new pages to the page list of `dst`, a document made by pdf_create_document whose page tree is
    // one node. (pdf_insert_page looks up the last page again for every page it adds: time in the square of the
    // pages for a long merge.)
    void append_pages(int count) {
        pdf_obj* pages = pdf_dict_getp(ctx, pdf_trailer(ctx, dst), "Root/Pages");
        pdf_obj* kids = pdf_dict_get(ctx, pages, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids) || pdf_dict_get(ctx, pages, PDF_NAME(Parent))) {
            for (int k = 0; k < count; ++k) {
                pdf_insert_page(ctx, dst, pdf_count_pages(ctx, dst), targets[size_t(k)]);
                pdf_drop_obj(ctx, targets[size_t(k)]);
                targets[size_t(k)] = nullptr;
            }
            return;
        }
        for (int k = 0; k < count; ++k) {
            pdf_dict_put(ctx, targets[size_t(k)], PDF_NAME(Parent), pages);
            pdf_array_push(ctx, kids, targets[size_t(k)]);
            pdf_drop_obj(ctx, targets[size_t(k)]);
            targets[size_t(k)] = nullptr;
        }
        pdf_dict_put_int(ctx, pages, PDF_NAME(Count), pdf_array_len(ctx, kids));
    }
};

// Appends pages (0-based indexes) of `src` to `dst`. `marks`, when given, holds the source's marks (filled on
// the first call): for many copies out of one source.
void copy_pages(fz_context* ctx, pdf_document* src, pdf_document* dst, const std::vector<int>& wanted,
                const QString& src_path, SourceMarks* marks = nullptr) {
    PageCopier copier(ctx, src, dst);
    volatile int xref_len = 0;
    mu::guarded(ctx, QStringLiteral("فایل %1 خوانده نشد").arg(mu::quoted_name(src_path)),
                [&] { xref_len = pdf_xref_len(ctx, src); });
    if (marks && !marks->ready) {
        const size_t n = size_t(std::max(0, int(xref_len)));
        marks->map.assign(n, 0);
        marks->page_index.assign(n, -1);
        marks->page_or_node.assign(n, 0);
        SourceMarks* out = marks;
        mu::guarded(ctx, QStringLiteral("فایل %1 خوانده نشد").arg(mu::quoted_name(src_path)),
                    [&] { copier.mark_source(*out); });
    }
    copier.marks = marks;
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
    SourceMarks marks;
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
            copy_pages(ctx, src.p, out.p, wanted, path, &marks);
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
