#pragma once
// System error reasons in Persian. Every reason the operating system or Qt gives (errno, strerror,
// qt_error_string, QFile::errorString, std::system_error::what) passes through here before a user sees it.

#include <QString>
#include <exception>

namespace tavindo {

// The reason for a system error number (errno): the common ones in Persian words, any other one as
// "خطای سیستم (کد N)" with Persian digits.
QString system_error_text(int code);

// The same for a reason the system or Qt gave as English text (strerror, QFile::errorString): the text is
// matched to the error number it stands for; a text that matches none is kept, isolated left to right,
// after "خطای سیستم". An empty text gives "خطای ناشناخته".
QString system_reason_text(const QString& reason);

// The message for an exception that is none of our own (UserError carries its own Persian message): a
// std::system_error of the system's categories by its number, running out of memory in words, anything else
// as "خطای پیش‌بینی‌نشده" with its text isolated left to right.
QString unexpected_error_text(const std::exception& error);

} // namespace tavindo
