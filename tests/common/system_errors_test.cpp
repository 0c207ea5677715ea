/*
 * Checks that error numbers, the English error wordings of the C library and Qt, QFile failures
 * and caught exceptions all come out as Persian text. system_error_text maps an errno value to a
 * text, and system_reason_text maps a wording back to that same text. unexpected_error_text picks
 * a text by the exception's type. The tests compare these paths against each other, so a code
 * added to one must agree with the others. has_latin_letter checks that no English wording gets
 * through.
 */
#include "common/system_errors.h"
#include "common/unicode.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

using namespace tavindo;

namespace {

// Only ASCII letters count. Persian letters, digits, spaces and punctuation pass, so a Persian
// text with a code number in it still returns false.
bool has_latin_letter(const QString& text) {
    for (QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

} // namespace

TEST(SystemErrors, CommonNumbersArePersianAndDistinct) {
    const std::vector<int> codes = {ENOENT,       EACCES, EPERM, ENOSPC, EEXIST, EISDIR, ENOTDIR, EROFS,
                                    ENAMETOOLONG, EXDEV,  EBUSY, EMFILE, ELOOP,  EIO,    EDQUOT};
    QStringList seen;
    for (int code : codes) {
        const QString text = system_error_text(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(has_latin_letter(text)) << code << " " << text.toStdString();
        // Each common number must have its own text, so two different causes never read the same
        // to the user.
        EXPECT_FALSE(seen.contains(text)) << code;
        seen << text;
        // The English wording of the C library and of Qt lead to the same Persian reason.
        EXPECT_EQ(system_reason_text(QString::fromLocal8Bit(std::strerror(code))), text) << code;
        EXPECT_EQ(system_reason_text(qt_error_string(code)), text) << code;
    }
}

// An errno outside the known list falls back to a generic text that carries the number in Persian
// digits. An empty reason gets the unknown-error text. A wording that is not recognised is kept
// inside the generic text, wrapped by ltr_isolate.
TEST(SystemErrors, OtherNumbersAndTextsKeepTheirDetail) {
    EXPECT_EQ(system_error_text(EDOM), QStringLiteral("خطای سیستم (کد ۳۳)"));
    EXPECT_EQ(system_reason_text(QString()), QStringLiteral("خطای ناشناخته"));
    EXPECT_EQ(system_reason_text(QStringLiteral("Weird engine failure")),
              QStringLiteral("خطای سیستم (") + ltr_isolate(QStringLiteral("Weird engine failure")) + ")");
}

TEST(SystemErrors, QFileReasonsBecomePersian) {
    QTemporaryDir dir;
    QFile missing(dir.path() + "/none/file.txt");
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    // A missing parent folder makes QFile report the same cause as ENOENT.
    EXPECT_EQ(system_reason_text(missing.errorString()), system_error_text(ENOENT));
    QFile folder(dir.path());
    ASSERT_FALSE(folder.open(QIODevice::WriteOnly));
    // Opening a folder for writing fails. Only the absence of Latin letters is checked here, not
    // which reason was matched.
    EXPECT_FALSE(has_latin_letter(system_reason_text(folder.errorString()))) << folder.errorString().toStdString();
}

TEST(SystemErrors, UnexpectedExceptionsSpeakPersian) {
    // A generic-category system_error maps through its errno, whatever its what() text says.
    // std::errc::permission_denied lands on EACCES.
    EXPECT_EQ(unexpected_error_text(std::system_error(ENOSPC, std::generic_category(), "write")),
              system_error_text(ENOSPC));
    EXPECT_EQ(unexpected_error_text(std::system_error(std::make_error_code(std::errc::permission_denied))),
              system_error_text(EACCES));
    EXPECT_EQ(unexpected_error_text(std::bad_alloc()), QStringLiteral("حافظهٔ کافی نیست"));
    // The message of any other exception is cut: 200 'x' become the prefix, 80 'x' and an
    // ellipsis.
    const QString other = unexpected_error_text(std::runtime_error(std::string(200, 'x')));
    EXPECT_TRUE(other.startsWith(QStringLiteral("خطای پیش\u200cبینی\u200cنشده (")));
    EXPECT_TRUE(other.contains(QString(80, 'x') + QStringLiteral("…")));
}
