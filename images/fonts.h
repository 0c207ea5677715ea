#pragma once
// Fonts for text on pictures: the fonts a user can choose (the two shipped Vazirmatn fonts, then the
// installed fonts found through fontconfig, named from their own name tables), and loading one for drawing
// through a chain of fallbacks that ends in the shipped font.

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tavindo {

// Display name → file path, in the order shown in font combos.
using FontList = QList<QPair<QString, QString>>;

inline const QString SHIPPED_BOLD_FONT_NAME = QStringLiteral("وزیرمتن ضخیم (Vazirmatn Bold)");
inline const QString SHIPPED_REGULAR_FONT_NAME = QStringLiteral("وزیرمتن معمولی (Vazirmatn Regular)");
inline const QString DEFAULT_FONT_CHOICE = QStringLiteral("پیش‌فرض");

// The full name (ID 4) or else the family name (ID 1) from the first name table of a TrueType/OpenType
// file, preferring the Windows US-English record; absent on any read or format error (every offset is
// checked against the file size).
std::optional<QString> get_font_name_from_ttf(const QString& path);
std::optional<QString> font_name_from_bytes(const QByteArray& data);

// Built once (thread-safe) on first use: shipped fonts, then installed .ttf/.otf files (user fonts before
// system fonts; a name seen once is not repeated), "B Nazanin", "B Titr", "B Yekan", "B Mitra", "B Badr",
// Tahoma, Arial, Segoe UI and Times New Roman first, the rest sorted by lower-cased name.
const FontList& get_available_fonts();
// The ordering step on its own: `found` in discovery order → priority names first, then the rest sorted.
FontList _order_fonts(const FontList& found);

// A font file made available to Qt: absent when it cannot be loaded. Cached per path.
std::optional<QFont> load_font_file(const QString& path, int pixel_size);

// The font for drawing at `pixel_size` pixels: the custom file, the chosen list entry, files named by
// words in the choice, the shipped fonts, Tahoma/Arial, and finally Qt's default font. Never fails.
QFont _load_image_font(int pixel_size, const QString& font_choice = DEFAULT_FONT_CHOICE,
                       const QString& custom_path = QString());

} // namespace tavindo
