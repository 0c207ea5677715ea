/*
 * Builds the tool catalogue once from a fixed table, pairing each row with the page builder
 * registered under the same id. It also offers lookups by id and by stored title. Every lookup
 * scans _tool_definitions in table order, so the table order is also the order of the catalogue
 * grid and of the filtered results.
 */
#include "app/tool_registry.h"

namespace tavindo {

// The toolbox page shows its category chips in this order, after the all-tools chip.
const QStringList TOOL_CATEGORIES = {CAT_TEXT, CAT_IMAGE, CAT_PDF, CAT_FILES, CAT_CALC, CAT_SECURITY};

// A linear scan over tool_builders. An unknown id returns an empty function, which marks the tool
// as not built.
static ToolBuilder builder_for(const QString& id) {
    for (const auto& [builder_id, builder] : tool_builders()) {
        if (builder_id == id)
            return builder;
    }
    return {};
}

const std::vector<ToolDef>& _tool_definitions() {
    // The lambda runs once, on first use, and C++ makes that initialization thread-safe. Later
    // calls return the same vector.
    static const std::vector<ToolDef> tools = [] {
        struct Row {
            const char *id, *icon, *title, *subtitle;
            // A reference to one of the inline category constants, which is copied into the
            // ToolDef below.
            const QString& category;
            const char* keywords;
        };
        // clang-format off
        const Row rows[] = {
            {"find_replace", "🔍", "جست‌وجو و جایگزینی متن", "پیدا و جایگزین کردن با پشتیبانی عبارت باقاعده", CAT_TEXT, "find replace regex"},
            {"text_diff", "🆚", "مقایسه دو متن", "تفاوت‌ها را کلمه‌به‌کلمه و رنگی نشان می‌دهد", CAT_TEXT, "diff compare"},
            {"word_counter", "🔢", "شمارنده کلمات و نویسه‌ها", "کلمه، نویسه، جمله، پاراگراف و زمان خواندن", CAT_TEXT, "count words"},
            {"line", "🔤", "مرتب‌سازی و شماره‌گذاری خطوط", "الفبایی، بر اساس طول، حذف تکراری‌ها و شماره‌گذاری", CAT_TEXT, "sort unique lines dedupe number list"},
            {"finglish", "🅰️", "فینگلیش به فارسی", "salam chetori ← سلام چطوری (نیازمند بازبینی)", CAT_TEXT, "finglish pinglish transliterate"},
            {"image_convert", "🖼️", "تبدیل و کراپ تصویر", "تغییر نسبت تصویر با کراپ، حاشیهٔ رنگی یا پس‌زمینهٔ تار", CAT_IMAGE, "crop aspect jpg"},
            {"image_format", "🔄", "تبدیل فرمت عکس", "JPG، PNG، WEBP، BMP، TIFF با کیفیت قابل تنظیم", CAT_IMAGE, "convert format webp"},
            {"image_adjust", "🎛️", "ویرایش نور و رنگ", "۱۰ پریست آماده + تنظیم دستی، تکی یا گروهی", CAT_IMAGE, "brightness contrast color"},
            {"batch_image", "⚙️", "پردازش گروهی تصاویر", "تغییر اندازه، فرمت، فشرده‌سازی، نام و واترمارک یکجا", CAT_IMAGE, "batch resize compress"},
            {"logo", "🏷️", "افزودن لوگو و واترمارک", "یک بار تنظیم، اجرا روی صدها عکس", CAT_IMAGE, "logo watermark"},
            {"collage", "🧩", "ساخت کلاژ", "چیدن چند عکس در یک تصویر ترکیبی", CAT_IMAGE, "collage grid"},
            {"pdf_to_image", "📄", "پی‌دی‌اف به عکس", "انتخاب صفحه‌های دلخواه + پریست وضوح تصویر", CAT_PDF, "pdf image dpi"},
            {"images_to_pdf", "📑", "عکس به پی‌دی‌اف", "ساخت یک پی‌دی‌اف از چند عکس با اندازهٔ کاغذ دلخواه", CAT_PDF, "images pdf a4"},
            {"pdf_compress", "🗜️", "فشرده‌سازی پی‌دی‌اف", "چهار سطح فشرده‌سازی با حفظ یا بازتولید متن", CAT_PDF, "compress pdf size"},
            {"word_to_pdf", "📝", "ورد به پی‌دی‌اف", "تبدیل docx به پی‌دی‌اف با LibreOffice", CAT_PDF, "word docx pdf libreoffice"},
            {"pdf_merge", "🔗", "ادغام پی‌دی‌اف", "چند فایل را با ترتیب دلخواه در یک پی‌دی‌اف یکی کنید", CAT_PDF, "merge combine join pdf"},
            {"pdf_pages", "✂️", "صفحه‌های پی‌دی‌اف", "استخراج، حذف، چرخاندن و تقسیم صفحه‌ها", CAT_PDF, "split extract rotate delete pages pdf"},
            {"pdf_text", "📃", "استخراج متن پی‌دی‌اف", "متن فایل را دربیاورید و به پاک‌سازی متن بفرستید", CAT_PDF, "extract text pdf copy"},
            {"pdf_password", "🔒", "رمز پی‌دی‌اف", "گذاشتن یا برداشتن رمز فایل با استاندارد AES-256", CAT_PDF, "password encrypt protect pdf"},
            {"pdf_watermark", "🏷️", "واترمارک پی‌دی‌اف", "نوشتن «محرمانه» یا نام سازمان روی صفحه‌ها", CAT_PDF, "watermark stamp pdf"},
            {"ocr", "🔎", "متن از عکس و اسکن", "خواندن متن فارسی نامه‌های اسکن‌شده و عکس اسناد", CAT_PDF, "ocr scan photo image text recognize tesseract"},
            {"batch_rename", "✏️", "تغییر نام گروهی", "شماره‌گذاری، پیشوند، پسوند، تاریخ و حذف نویسه‌های نامعتبر", CAT_FILES, "rename batch"},
            {"organize", "🗂️", "مرتب‌سازی فایل‌ها", "دسته‌بندی خودکار یک پوشه بر اساس نوع فایل", CAT_FILES, "organize sort folder"},
            {"date_converter", "📅", "تبدیل تاریخ", "شمسی، میلادی و قمری + فاصلهٔ بین دو تاریخ", CAT_CALC, "date jalali hijri"},
            {"unit_converter", "📏", "مبدل واحدها", "طول، وزن، حجم، مساحت، سرعت، زمان، داده، فشار، انرژی، دما", CAT_CALC, "unit convert"},
            {"number_words", "🔤", "عدد به حروف فارسی", "۱۲۵۰۰۰۰ ← یک میلیون و دویست و پنجاه هزار", CAT_CALC, "number words rial"},
            {"password_generator", "🔐", "تولید رمز عبور", "رمز تصادفی امن با سنجش قدرت", CAT_SECURITY, "password generate"},
            {"password_vault", "🗝️", "گاوصندوق رمزها", "ذخیرهٔ رمزها با نام، محافظت‌شده با یک رمز اصلی", CAT_SECURITY, "vault save password"},
            {"qr_generator", "📱", "تولید کد کیوآر", "ساخت QR از متن یا لینک با اندازهٔ دلخواه", CAT_SECURITY, "qr code"},
        };
        // clang-format on
        std::vector<ToolDef> defs;
        // Ids are decoded as Latin-1 ASCII; the Persian and emoji texts are decoded as UTF-8.
        for (const Row& r : rows) {
            const QString id = QString::fromLatin1(r.id);
            defs.push_back({id, QString::fromUtf8(r.icon), QString::fromUtf8(r.title), QString::fromUtf8(r.subtitle),
                            r.category, builder_for(id), QString::fromUtf8(r.keywords)});
        }
        return defs;
    }();
    return tools;
}

// A linear search in table order. The index stays valid for the program's life, because the vector
// never changes after it is built.
int tool_position(const QString& id) {
    const auto& defs = _tool_definitions();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].id == id)
            return int(i);
    }
    return -1;
}

const ToolDef* find_tool(const QString& id) {
    const int position = tool_position(id);
    // The pointer addresses the static vector, so it stays valid while the program runs.
    return position < 0 ? nullptr : &_tool_definitions()[size_t(position)];
}

QString tool_id_for_title(const QString& title) {
    // Older versions stored titles, some without their non-joiners.
    auto plain = [](QString text) { return text.remove(QChar(0x200C)); };
    for (const ToolDef& def : _tool_definitions()) {
        // The first matching title wins. Both sides are stripped on every comparison, so the cost
        // grows with the table size.
        if (plain(def.title) == plain(title))
            return def.id;
    }
    return QString();
}

} // namespace tavindo
