/*
 * Turns system error reasons into Persian text for the user. A fixed table pairs common errno
 * values with Persian wording, and system_error_text looks a number up in it. system_reason_text
 * maps an English reason back to one of those numbers, first by comparing it with the C library's
 * wording for each code, then with a few Qt phrases. unexpected_error_text sorts an exception into
 * a system error, memory exhaustion or anything else. Text that matches nothing is kept, isolated
 * left to right, inside a generic Persian phrase.
 */
#include "common/system_errors.h"

#include "common/digits.h"
#include "common/unicode.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace tavindo {

namespace {

struct Reason {
    int code;
    const char* persian;
};

// A code absent from this table falls back to the numbered form in system_error_text; EDQUOT is
// listed only where the platform defines it.
const Reason REASONS[] = {
    {ENOENT, "چنین فایل یا پوشه\u200cای وجود ندارد"},
    {EACCES, "اجازهٔ دسترسی نیست"},
    {EPERM, "این کار مجاز نیست"},
    {ENOSPC, "فضای دیسک پر است"},
    {EEXIST, "فایلی با این نام از قبل هست"},
    {EISDIR, "این مسیر پوشه است"},
    {ENOTDIR, "بخشی از مسیر پوشه نیست"},
    {EROFS, "دیسک فقط\u200cخواندنی است"},
    {ENAMETOOLONG, "نام فایل بیش از حد بلند است"},
    {EXDEV, "جابه\u200cجایی میان دو دیسک با تغییر نام ممکن نیست"},
    {EBUSY, "فایل یا دستگاه در حال استفاده است"},
    {EMFILE, "فایل\u200cهای باز بیش از حد است"},
    {ELOOP, "مسیر پیوندهای نمادین بیش از حد یا حلقه\u200cوار دارد"},
    {EIO, "خطای ورودی/خروجی دیسک"},
    {EPIPE, "برنامهٔ گیرنده پیش از پایان خروجی بسته شد"},
#ifdef EDQUOT
    {EDQUOT, "سهمیهٔ دیسک شما پر است"},
#endif
};

// The English reason the C library gives for `code` (what strerror and qt_error_string say).
QString english_reason(int code) {
    char buffer[256] = {};
#if defined(_GNU_SOURCE) && !defined(__APPLE__)
    // The GNU strerror_r returns a pointer to the message, which need not be buffer, so its return
    // value is used; the other branches fill buffer.
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
#elif defined(_WIN32)
    ::strerror_s(buffer, sizeof buffer, code);
    return QString::fromLocal8Bit(buffer);
#else
    ::strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
#endif
}

} // namespace

QString system_error_text(int code) {
    for (const Reason& r : REASONS) {
        if (r.code == code)
            return QString::fromUtf8(r.persian);
    }
    // For example, code 71 gives "خطای سیستم (کد ۷۱)".
    return persianize_digits(QStringLiteral("خطای سیستم (کد %1)").arg(code));
}

QString system_reason_text(const QString& reason) {
    const QString text = reason.trimmed();
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return QStringLiteral("خطای ناشناخته");
    for (const Reason& r : REASONS) {
        // The match ignores case but needs the whole text: a reason with extra words around the
        // library wording falls through.
        if (text.compare(english_reason(r.code), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(r.persian);
    }
    // Qt's own wording for the usual cases.
    static const std::pair<const char*, int> QT_WORDING[] = {
        {"File not found", ENOENT},          {"Permission denied", EACCES},        {"Destination file exists", EEXIST},
        {"No space left on device", ENOSPC}, {"File name too long", ENAMETOOLONG},
    };
    // These phrases are Qt messages that differ from the C library's wording. Each goes through
    // system_error_text so it reads the same as the matching errno reason.
    for (const auto& [wording, code] : QT_WORDING) {
        if (text.compare(QLatin1String(wording), Qt::CaseInsensitive) == 0)
            return system_error_text(code);
    }
    return QStringLiteral("خطای سیستم (%1)").arg(ltr_isolate(text));
}

QString unexpected_error_text(const std::exception& error) {
    // Only the generic and system categories carry errno values; a number of any other category
    // means something else, so it falls through to the text.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::error_category& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return system_error_text(system->code().value());
    }
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("حافظهٔ کافی نیست");
    const QString text = QString::fromUtf8(error.what()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("خطای پیش\u200cبینی\u200cنشده");
    return QStringLiteral("خطای پیش\u200cبینی\u200cنشده (%1)").arg(ltr_isolate(quote_input(text)));
}

} // namespace tavindo
