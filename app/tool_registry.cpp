#include "app/tool_registry.h"

#include <QStringList>

namespace tavindo {

const QStringList TOOL_CATEGORIES = {CAT_TEXT, CAT_IMAGE, CAT_PDF, CAT_FILES, CAT_CALC, CAT_SECURITY};

// Builders of the tool pages that exist in this build; a tool without one shows a "coming" note.
ToolBuilder tool_builder(const char* name);

const std::vector<ToolDef>& _tool_definitions() {
    static const std::vector<ToolDef> tools = [] {
        struct Row {
            const char *icon, *title, *subtitle;
            const QString& category;
            const char *keywords, *builder;
        };
        const Row rows[] = {
            {"🔍", "جستوجو و جایگزینی متن", "پیدا و جایگزین کردن با پشتیبانی عبارت باقاعده", CAT_TEXT, "find replace regex", "create_find_replace_tool"},
            {"🆚", "مقایسه دو متن", "تفاوتها را کلمهبهکلمه و رنگی نشان میدهد", CAT_TEXT, "diff compare", "create_text_diff_tool"},
            {"🔢", "شمارنده کلمات و نویسهها", "کلمه، نویسه، جمله، پاراگراف و زمان خواندن", CAT_TEXT, "count words", "create_word_counter_tool"},
            {"🔤", "مرتبسازی و شمارهگذاری خطوط", "الفبایی، بر اساس طول، حذف تکراریها و شمارهگذاری", CAT_TEXT, "sort unique lines dedupe number list", "create_line_tool"},
            {"🅰️", "فینگلیش به فارسی", "salam chetori ← سلام چطوری (نیازمند بازبینی)", CAT_TEXT, "finglish pinglish transliterate", "create_finglish_tool"},
            {"🖼️", "تبدیل و کراپ تصویر", "تغییر نسبت تصویر با کراپ، حاشیه رنگی یا پسزمینه تار", CAT_IMAGE, "crop aspect jpg", "create_image_convert_tool"},
            {"🔄", "تبدیل فرمت عکس", "JPG، PNG، WEBP، BMP، TIFF با کیفیت قابل تنظیم", CAT_IMAGE, "convert format webp", "create_image_format_tool"},
            {"🎛️", "ویرایش نور و رنگ", "۱۰ پریست آماده + تنظیم دستی، تکی یا گروهی", CAT_IMAGE, "brightness contrast color", "create_image_adjust_tool"},
            {"⚙️", "پردازش گروهی تصاویر", "تغییر اندازه، فرمت، فشردهسازی، نام و واترمارک یکجا", CAT_IMAGE, "batch resize compress", "create_batch_image_tool"},
            {"🏷️", "افزودن لوگو و واترمارک", "یک بار تنظیم، اجرا روی صدها عکس", CAT_IMAGE, "logo watermark", "create_logo_tool"},
            {"🧩", "ساخت کلاژ", "چیدن چند عکس در یک تصویر ترکیبی", CAT_IMAGE, "collage grid", "create_collage_tool"},
            {"📄", "پیدیاف به عکس", "انتخاب صفحههای دلخواه + پریست وضوح تصویر", CAT_PDF, "pdf image dpi", "create_pdf_to_image_tool"},
            {"📑", "عکس به پیدیاف", "ساخت یک پیدیاف از چند عکس با اندازه کاغذ دلخواه", CAT_PDF, "images pdf a4", "create_images_to_pdf_tool"},
            {"🗜️", "فشردهسازی پیدیاف", "چهار سطح فشردهسازی با حفظ یا بازتولید متن", CAT_PDF, "compress pdf size", "create_pdf_compress_tool"},
            {"📝", "ورد به پیدیاف", "تبدیل docx با استفاده از خود مایکروسافتورد", CAT_PDF, "word docx pdf", "create_word_to_pdf_tool"},
            {"🔗", "ادغام پیدیاف", "چند فایل را با ترتیب دلخواه در یک پیدیاف یکی کنید", CAT_PDF, "merge combine join pdf", "create_pdf_merge_tool"},
            {"✂️", "صفحههای پیدیاف", "استخراج، حذف، چرخاندن و تقسیم صفحهها", CAT_PDF, "split extract rotate delete pages pdf", "create_pdf_pages_tool"},
            {"📃", "استخراج متن پیدیاف", "متن فایل را دربیاورید و به پاکسازی متن بفرستید", CAT_PDF, "extract text pdf copy", "create_pdf_text_tool"},
            {"🔒", "رمز پیدیاف", "گذاشتن یا برداشتن رمز فایل با استاندارد AES-256", CAT_PDF, "password encrypt protect pdf", "create_pdf_password_tool"},
            {"🏷️", "واترمارک پیدیاف", "نوشتن «محرمانه» یا نام سازمان روی صفحهها", CAT_PDF, "watermark stamp pdf", "create_pdf_watermark_tool"},
            {"✏️", "تغییر نام گروهی", "شمارهگذاری، پیشوند، پسوند، تاریخ و حذف نویسههای نامعتبر", CAT_FILES, "rename batch", "create_batch_rename_tool"},
            {"🗂️", "مرتبسازی فایلها", "دستهبندی خودکار یک پوشه بر اساس نوع فایل", CAT_FILES, "organize sort folder", "create_organize_tool"},
            {"📅", "تبدیل تاریخ", "شمسی، میلادی و قمری + فاصله بین دو تاریخ", CAT_CALC, "date jalali hijri", "create_date_converter_tool"},
            {"📏", "مبدل واحدها", "طول، وزن، حجم، مساحت، سرعت، زمان، داده، فشار، انرژی، دما", CAT_CALC, "unit convert", "create_unit_converter_tool"},
            {"🔤", "عدد به حروف فارسی", "۱۲۵۰۰۰۰ ← یک میلیون و دویست و پنجاه هزار", CAT_CALC, "number words rial", "create_number_words_tool"},
            {"🔐", "تولید رمز عبور", "رمز تصادفی امن با سنجش قدرت", CAT_SECURITY, "password generate", "create_password_generator_tool"},
            {"🗝️", "گاوصندوق رمزها", "ذخیره رمزها با نام، محافظتشده با یک رمز اصلی", CAT_SECURITY, "vault save password", "create_password_vault_tool"},
            {"📱", "تولید کد کیوآر", "ساخت QR از متن یا لینک با اندازه دلخواه", CAT_SECURITY, "qr code", "create_qr_generator_tool"},
        };
        std::vector<ToolDef> defs;
        for (const Row& r : rows)
            defs.push_back({QString::fromUtf8(r.icon), QString::fromUtf8(r.title), QString::fromUtf8(r.subtitle),
                            r.category, tool_builder(r.builder), QString::fromUtf8(r.keywords)});
        return defs;
    }();
    return tools;
}

int tool_index(const QString& title) {
    const auto& defs = _tool_definitions();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].title == title)
            return int(i);
    }
    return -1;
}

} // namespace tavindo
