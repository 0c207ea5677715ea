// Compression: rasterise (every page becomes one JPEG picture) and smart (embedded pictures shown above the
// level's threshold resolution are resampled to its target resolution and stored as JPEG; text, vector
// graphics and fonts stay as they are).
#include "pdf/jpeg_pdf_writer.h"
#include "pdf/mupdf_support.h"
#include "pdf/page_image_writer.h"

#include "common/digits.h"
#include "common/output_files.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavindo {

namespace {

// Persian digits of `n`, for progress and cancel messages.
QString fa_number(int n) {
    return persianize_digits(QString::number(n));
}

// Never returns: it throws PdfCancelled with how many of `total` were done. The image-rewriting
// stage passes total for both, since every page has already been scanned by then.
[[noreturn]] void cancelled_at(int done, int total) {
    throw PdfCancelled(QStringLiteral("لغو شد — %1 از %2 صفحه پردازش شده بود؛ فایل فشرده ساخته نشد.")
                           .arg(fa_number(done), fa_number(total)));
}

// Renders each page at level.target_dpi (grey when asked) and encodes it as JPEG at level.quality.
// Every JPEG is kept in memory until write_jpeg_pdf builds the whole file, so a cancel before the
// end writes nothing.
void rasterise(fz_context* ctx, pdf_document* doc, int total, const QString& out_path, const PdfCompressLevel& level,
               bool grayscale, const PdfCallbacks& callbacks) {
    QList<JpegPage> pages;
    for (int i = 0; i < total; ++i) {
        if (callbacks.stop_requested())
            cancelled_at(i, total);
        // The visible rectangle in points gives each new page the same size as the old one,
        // whatever pixel size it was rendered at.
        const fz_rect box = mu::visible_page_rect(ctx, doc, i);
        mu::Pixmap pixmap(ctx);
        mu::render_pixmap(ctx, doc, i, level.target_dpi, grayscale, pixmap);
        PagePixels pixels;
        pixels.samples = fz_pixmap_samples(ctx, pixmap.p);
        pixels.width = fz_pixmap_width(ctx, pixmap.p);
        pixels.height = fz_pixmap_height(ctx, pixmap.p);
        pixels.stride = int(fz_pixmap_stride(ctx, pixmap.p));
        pixels.components = fz_pixmap_components(ctx, pixmap.p);
        JpegPage page;
        // Passing the pixmap's own width and height encodes it without resizing.
        page.jpeg = encode_jpeg_resized(pixels, pixels.width, pixels.height, level.quality);
        page.width_px = pixels.width;
        page.height_px = pixels.height;
        page.width_pt = box.x1 - box.x0;
        page.height_pt = box.y1 - box.y0;
        pages.append(page);
        callbacks.report(i + 1, total, QStringLiteral("صفحه %1").arg(fa_number(i + 1)));
    }
    // Reached only after every page is encoded.
    write_file_atomic(out_path, write_jpeg_pdf(pages));
}

// One embedded picture and the lowest resolution at which any page shows it (dots per inch; 0 = not shown).
struct ImageUse {
    // Loaded by load_image; null when MuPDF could not read it. DropImages in smart releases it.
    fz_image* image;
    // The picture's object number in the source's cross-reference table.
    int num;
    double min_dpi;
};

// `super` must be the first member: MuPDF hands the callbacks an fz_device pointer, which
// note_image casts back to this struct. `uses` and `count` point into smart's vector.
struct ImageUseDevice {
    fz_device super;
    ImageUse* uses;
    int count;
};

void note_image(fz_context*, fz_device* dev, fz_image* image, fz_matrix ctm) {
    ImageUseDevice* d = reinterpret_cast<ImageUseDevice*>(dev);
    // The matrix maps the picture's unit square onto the page, so the lengths of its transformed
    // axes are the shown width and height in points, rotation included. A zero-size draw is
    // ignored.
    const double width_pt = std::hypot(ctm.a, ctm.b), height_pt = std::hypot(ctm.c, ctm.d);
    if (width_pt <= 0 || height_pt <= 0)
        return;
    // Pixels per inch as shown, taking the smaller axis: 2000×1000 pixels drawn at 500×250 pt
    // gives 2000·72/500 = 288 and 1000·72/250 = 288, so 288.
    const double dpi = std::min(image->w * 72.0 / width_pt, image->h * 72.0 / height_pt);
    // Matched by pointer; an image not in the list is ignored.
    for (int i = 0; i < d->count; ++i) {
        if (d->uses[i].image == image) {
            // Zero marks a picture not seen yet. After that the lowest value wins, which is where
            // the picture is shown largest, so scaling to the target at that size never goes below
            // the target anywhere else.
            if (d->uses[i].min_dpi == 0 || dpi < d->uses[i].min_dpi)
                d->uses[i].min_dpi = dpi;
            return;
        }
    }
}

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float, fz_color_params) {
    note_image(ctx, dev, image, ctm);
}
void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace*, const float*,
                     float, fz_color_params) {
    note_image(ctx, dev, image, ctm);
}
void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect) {
    note_image(ctx, dev, image, ctm);
}

// Embedded pictures that may be rewritten: image streams that are neither stencil masks, nor another
// picture's soft mask, nor one bit per pixel (scans stay in their fax or JBIG2 coding).
std::vector<int> candidate_images(fz_context* ctx, pdf_document* doc) {
    volatile int len = 0;
    mu::guarded(ctx, QStringLiteral("فهرست اشیای فایل خوانده نشد"), [&] { len = pdf_xref_len(ctx, doc); });
    // Sized before the guarded body, so the loop only writes into storage that already exists.
    std::vector<char> kind(size_t(std::max(0, int(len))), 0); // 1 candidate, 2 mask
    char* k = kind.data();
    const int n = len;
    mu::guarded(ctx, QStringLiteral("فهرست تصویرهای فایل خوانده نشد"), [&] {
        // Starts at 1: object 0 is the head of the free list, not a real object.
        for (int num = 1; num < n; ++num) {
            pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
            fz_try(ctx) {
                if (pdf_is_stream(ctx, ref) &&
                    pdf_name_eq(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Subtype)), PDF_NAME(Image))) {
                    // Only 0 becomes 1, so an object that an earlier image has already named as
                    // its mask keeps the value 2. If image 5 has SMask 8, k[8] becomes 2 at 5 and
                    // stays 2 when object 8 is reached.
                    if (k[num] == 0)
                        k[num] = 1;
                    if (pdf_dict_get_bool(ctx, ref, PDF_NAME(ImageMask)) ||
                        pdf_dict_get_int(ctx, ref, PDF_NAME(BitsPerComponent)) == 1)
                        k[num] = 2;
                    pdf_obj* masks[] = {pdf_dict_get(ctx, ref, PDF_NAME(SMask)),
                                        pdf_dict_get(ctx, ref, PDF_NAME(Mask))};
                    for (pdf_obj* mask : masks) {
                        // A direct mask has no object number and is skipped, as is a number
                        // outside the table.
                        const int m = pdf_is_indirect(ctx, mask) ? pdf_to_num(ctx, mask) : 0;
                        if (m > 0 && m < n)
                            k[m] = 2;
                    }
                }
            }
            fz_always(ctx) pdf_drop_obj(ctx, ref);
            // A failing object keeps whatever mark it had before.
            fz_catch(ctx) {} // a broken object is simply not a candidate
        }
    });
    std::vector<int> result;
    for (int num = 1; num < int(kind.size()); ++num) {
        if (kind[size_t(num)] == 1)
            result.push_back(num);
    }
    return result;
}

// Rewrites one picture as JPEG, `factor` times its size (1 = same size); keeps the original when the new
// stream is not smaller, unless grey output is asked for. Returns nothing; errors leave the picture as it is.
void rewrite_image(fz_context* ctx, pdf_document* doc, ImageUse& use, double factor, bool grayscale, int quality) {
    mu::Pixmap pixmap(ctx);
    // Volatile because they are set inside fz_try and read after it, across MuPDF's setjmp-based
    // error handling.
    volatile bool failed = false;
    volatile qint64 old_length = 0;
    fz_try(ctx) {
        fz_pixmap* raw = fz_get_unscaled_pixmap_from_image(ctx, use.image);
        fz_colorspace* cs = fz_pixmap_colorspace(ctx, raw);
        // Grey when grey output is asked for or the source has one component, else RGB, so a CMYK
        // or other multi-channel picture becomes RGB.
        fz_colorspace* want =
            (grayscale || (cs && fz_colorspace_n(ctx, cs) == 1)) ? fz_device_gray(ctx) : fz_device_rgb(ctx);
        // A picture with alpha or with no colour space is left alone: the pixmap stays null, and
        // the check below returns.
        if (fz_pixmap_alpha(ctx, raw) || !cs) {
            fz_drop_pixmap(ctx, raw);
            raw = nullptr;
        } else if (cs != want) {
            // The converted copy is owned through `pixmap`; in the other branch `raw` itself
            // passes to it.
            pixmap.p = fz_convert_pixmap(ctx, raw, want, nullptr, nullptr, fz_default_color_params, 0);
            fz_drop_pixmap(ctx, raw);
        } else {
            pixmap.p = raw;
        }
        pdf_obj* ref = pdf_new_indirect(ctx, doc, use.num, 0);
        // The stored, encoded length of the old stream, compared with the new JPEG's size below.
        old_length = pdf_dict_get_int(ctx, ref, PDF_NAME(Length));
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed || !pixmap.p)
        return;
    PagePixels pixels;
    pixels.samples = fz_pixmap_samples(ctx, pixmap.p);
    pixels.width = fz_pixmap_width(ctx, pixmap.p);
    pixels.height = fz_pixmap_height(ctx, pixmap.p);
    pixels.stride = int(fz_pixmap_stride(ctx, pixmap.p));
    pixels.components = fz_pixmap_components(ctx, pixmap.p);
    int iw = pixels.width, ih = pixels.height;
    // Only shrinks: 3000×2000 pixels with factor 150/300 = 0.5 becomes 1500×1000; rounding and
    // max(1, …) keep each side at least one pixel.
    if (factor < 1.0) {
        iw = std::max(1, int(std::nearbyint(iw * factor)));
        ih = std::max(1, int(std::nearbyint(ih * factor)));
    }
    QByteArray jpeg;
    try {
        jpeg = encode_jpeg_resized(pixels, iw, ih, quality);
    } catch (const UserError&) {
        return; // the picture stays as it is
    }
    // The pixels are no longer needed once the JPEG exists.
    pixmap.reset();
    // The dictionary names the colour space the stream is coded in.
    const int components = jpeg_components(jpeg);
    // Only one or three components can be named as DeviceGray or DeviceRGB below; anything else
    // keeps the picture.
    if (components != 1 && components != 3)
        return;
    const bool gray = components == 1;
    // An old stream of 40 000 bytes and a new JPEG of 52 000 keeps the original, except in grey
    // mode, where the grey version is written even when it is larger.
    if (jpeg.size() >= old_length && !grayscale)
        return;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const size_t length = size_t(jpeg.size());
    mu::Buffer buffer(ctx);
    mu::guarded(ctx, QStringLiteral("تصویر بازنویسی نشد"), [&] {
        buffer.p = fz_new_buffer_from_copied_data(ctx, data, length);
        pdf_obj* ref = pdf_new_indirect(ctx, doc, use.num, 0);
        fz_try(ctx) {
            pdf_dict_put(ctx, ref, PDF_NAME(Filter), PDF_NAME(DCTDecode));
            // The old filter's parameters and the decode array belong to the old coding, not to
            // the JPEG samples.
            pdf_dict_del(ctx, ref, PDF_NAME(DecodeParms));
            pdf_dict_del(ctx, ref, PDF_NAME(Decode));
            if (pdf_is_array(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Mask))))
                pdf_dict_del(ctx, ref, PDF_NAME(Mask)); // colour-key masks no longer match JPEG colours
            pdf_dict_put_int(ctx, ref, PDF_NAME(Width), iw);
            pdf_dict_put_int(ctx, ref, PDF_NAME(Height), ih);
            pdf_dict_put_int(ctx, ref, PDF_NAME(BitsPerComponent), 8);
            pdf_dict_put(ctx, ref, PDF_NAME(ColorSpace), gray ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
            // The last argument 1 stores the bytes as already encoded, read through the DCTDecode
            // filter set above.
            pdf_update_stream(ctx, doc, ref, buffer.p, 1);
        }
        fz_always(ctx) pdf_drop_obj(ctx, ref);
        // Rethrows after the reference is dropped, so the failure reaches guarded.
        fz_catch(ctx) fz_rethrow(ctx);
    });
}

// An image MuPDF cannot read stays as it is (no image is loaded).
void load_image(fz_context* ctx, pdf_document* doc, ImageUse* use) {
    // The inner frame always drops the reference; the outer one turns any failure into a null
    // image, which smart skips.
    fz_try(ctx) {
        pdf_obj* ref = pdf_new_indirect(ctx, doc, use->num, 0);
        fz_try(ctx) use->image = pdf_load_image(ctx, doc, ref);
        fz_always(ctx) pdf_drop_obj(ctx, ref);
        fz_catch(ctx) fz_rethrow(ctx);
    }
    fz_catch(ctx) {
        use->image = nullptr;
    }
}

// Finds the rewritable pictures and loads each one, runs every page through a device that only
// records where pictures are shown, rewrites those shown above the threshold (or in colour when
// grey is asked for), then saves with image and font compression and cleaning.
void smart(fz_context* ctx, pdf_document* doc, int total, const QString& out_path, const PdfCompressLevel& level,
           bool grayscale, const PdfCallbacks& callbacks) {
    callbacks.report(0, total, QStringLiteral("در حال بازنویسی تصاویر..."));
    const std::vector<int> numbers = candidate_images(ctx, doc);
    std::vector<ImageUse> uses(numbers.size(), ImageUse{nullptr, 0, 0});
    // Releases every loaded picture whether smart returns, is cancelled, or throws on a damaged
    // page.
    struct DropImages {
        fz_context* ctx;
        std::vector<ImageUse>& uses;
        ~DropImages() {
            for (ImageUse& u : uses)
                fz_drop_image(ctx, u.image);
        }
    } drop_images{ctx, uses};
    for (size_t i = 0; i < numbers.size(); ++i) {
        uses[i].num = numbers[i];
        load_image(ctx, doc, &uses[i]);
    }

    // Where each picture is shown, page by page.
    for (int p = 0; p < total; ++p) {
        if (callbacks.stop_requested())
            cancelled_at(p, total);
        mu::Page page(ctx);
        mu::Device device(ctx);
        // Taken outside the guarded body so the body works only with a raw pointer and a count.
        ImageUse* list = uses.data();
        const int count = int(uses.size());
        mu::guarded(ctx, QStringLiteral("صفحه %1 خوانده نشد").arg(fa_number(p + 1)), [&] {
            page.p = fz_load_page(ctx, &doc->super, p);
            // Only the three picture callbacks are set; anything else the page draws goes through
            // none of this code.
            ImageUseDevice* dev = fz_new_derived_device(ctx, ImageUseDevice);
            device.p = &dev->super;
            dev->uses = list;
            dev->count = count;
            dev->super.fill_image = fill_image;
            dev->super.fill_image_mask = fill_image_mask;
            dev->super.clip_image_mask = clip_image_mask;
            // The identity matrix keeps positions in page points, which is what note_image's dpi
            // sum needs.
            fz_run_page(ctx, page.p, device.p, fz_identity, nullptr);
            fz_close_device(ctx, device.p);
        });
    }

    for (ImageUse& use : uses) {
        if (callbacks.stop_requested())
            cancelled_at(total, total);
        // Skips pictures that were not loaded, are never shown (min_dpi 0), or have more than
        // PDF_MAX_RENDER_PIXELS pixels: 20000×15000 = 300 000 000 is over 2^28 = 268 435 456.
        if (!use.image || use.min_dpi <= 0 || qint64(use.image->w) * use.image->h > PDF_MAX_RENDER_PIXELS)
            continue;
        // With a threshold of 225 and a target of 150, a picture at 300 dpi is scaled by 150/300 =
        // 0.5; one at 200 dpi is rewritten only in grey mode when it has colour, at factor 1.
        const bool downsample = use.min_dpi > level.threshold_dpi;
        const bool colour = use.image->colorspace && fz_colorspace_n(ctx, use.image->colorspace) > 1;
        if (!downsample && !(grayscale && colour))
            continue;
        rewrite_image(ctx, doc, use, downsample ? level.target_dpi / use.min_dpi : 1.0, grayscale, level.quality);
    }

    callbacks.report(total, total, QStringLiteral("در حال ذخیره..."));
    pdf_write_options options = mu::default_save_options();
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    options.do_clean = 1;
    mu::save_pdf(ctx, doc, out_path, &options);
}

} // namespace

// Reads the input size first, opens the input with the plain-password refusal, and runs the mode
// chosen by is_rasterise_mode; any other mode string runs smart.
CompressResult compress_pdf(const QString& in_path, const QString& out_path, int level_index, const QString& mode,
                            bool grayscale, const PdfCallbacks& callbacks) {
    ensure_not_input(out_path, {in_path});
    CompressResult result;
    result.size_before = QFileInfo(in_path).size();
    // An out-of-range index takes the nearest level: 7 becomes 3, and -1 becomes 0.
    const PdfCompressLevel& level = PDF_COMPRESS_LEVELS().at(std::clamp(level_index, 0, 3));
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, in_path, mu::PasswordPolicy::refuse_plain);
    const int total = mu::page_count(ctx, doc.p, in_path);
    if (is_rasterise_mode(mode))
        rasterise(ctx, doc.p, total, out_path, level, grayscale, callbacks);
    else
        smart(ctx, doc.p, total, out_path, level, grayscale, callbacks);
    // Read from the file just written, so the caller can compare the two sizes.
    result.size_after = QFileInfo(out_path).size();
    return result;
}

} // namespace tavindo
