#pragma once
// Texts and small helpers shared by the files of the letter page; not part of its interface.

#include "common/digits.h"
#include "text/text_helpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <cmath>

namespace tavindo::letter_page_util {

inline const QString NO_TEMPLATE_TOAST = QStringLiteral("ابتدا نوع نامه را انتخاب کنید");
inline const QString LETTERHEAD_NOTE = QStringLiteral(
    "پیش\u200cنمایش روی سربرگ تصویری خودتان است؛ همین تصویر در پی\u200cدی\u200cاف، چاپ و فایل ورد هم زیر متن "
    "می\u200cآید. فقط خروجی متنی (TXT) تصویر ندارد.");
inline const QString ALL_CATEGORIES = QStringLiteral("همه دسته\u200cها");
inline const QString NO_MATCH = QStringLiteral("نامه\u200cای با این نام پیدا نشد");
inline const QString EMPTY_CONTACTS = QStringLiteral("— دفترچه خالی است —");
inline const QString EMPTY_SNIPPETS = QStringLiteral("— بند ذخیره\u200cشده\u200cای نیست —");
inline const QString IMAGE_FILTER = QStringLiteral("تصویرها (*.png *.jpg *.jpeg *.bmp *.webp *.tif *.tiff)");

inline QString trimmed_text(const QLineEdit* edit) {
    return edit->text().trimmed();
}

inline void select_text(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

inline QLineEdit* line_edit(const QString& placeholder = QString()) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    return edit;
}

// One decimal in Persian digits with the Persian decimal separator.
inline QString one_decimal(double value) {
    return persianize_digits(QString::number(value, 'f', 1)).replace(QLatin1Char('.'), QChar(0x066B));
}

inline double round_one(double value) {
    return std::nearbyint(value * 10.0) / 10.0;
}

// A file name for a letter: "-" in place of what file names cannot hold; "نامه" when nothing is left.
inline QString letter_file_stem(const QString& name) {
    QString stem = sanitize_filename(name.trimmed(), QStringLiteral("-")).trimmed();
    return stem.isEmpty() ? QStringLiteral("نامه") : stem;
}

} // namespace tavindo::letter_page_util
