// Font discovery (fontconfig for the file list, our own bounds-checked name-table reader for the names)
// and font loading for QPainter.
#include "images/fonts.h"

#include "common/locations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QTextCodec>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace tavindo {

namespace {

// Values are big-endian, as in TrueType and OpenType tables. There is no bounds check here: each
// caller first compares the offset plus the read size with the data size.
quint16 u16(const QByteArray& d, qint64 at) {
    return quint16((quint8(d[int(at)]) << 8) | quint8(d[int(at + 1)]));
}
quint32 u32(const QByteArray& d, qint64 at) {
    return (quint32(u16(d, at)) << 16) | u16(d, at + 2);
}

// Platforms 0 (Unicode) and 3 (Windows) store UTF-16 big-endian, platform 1 (Macintosh) is read as
// Latin-1, and any other is tried as UTF-8. An odd trailing byte of a UTF-16 string is ignored.
QString decode_name(const QByteArray& raw, int platform) {
    QString text;
    if (platform == 3 || platform == 0) {
        for (int i = 0; i + 1 < raw.size(); i += 2)
            text.append(QChar(ushort((quint8(raw[i]) << 8) | quint8(raw[i + 1]))));
        // Lone surrogates are dropped.
        QString clean;
        // A high surrogate is kept only when a low surrogate follows. The pair is consumed
        // together through ++i, and every other surrogate is skipped.
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && QChar(text[i + 1]).isLowSurrogate()) {
                clean.append(c).append(text[++i]);
            } else if (!c.isSurrogate()) {
                clean.append(c);
            }
        }
        text = clean;
    } else if (platform == 1) {
        text = QString::fromLatin1(raw);
    } else {
        // Replacement characters left by invalid UTF-8 are removed. Nulls at either end are
        // stripped below, before the whitespace trim.
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        text = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
        text.remove(QChar(0xFFFD));
    }
    int a = 0, b = text.size();
    while (a < b && text[a] == QChar(0))
        ++a;
    while (b > a && text[b - 1] == QChar(0))
        --b;
    return text.mid(a, b - a).trimmed();
}

} // namespace

std::optional<QString> font_name_from_bytes(const QByteArray& d) {
    const qint64 size = d.size();
    // The table directory starts after a 12-byte header whose table count sits at offset 4.
    if (size < 12)
        return std::nullopt;
    const int tables = u16(d, 4);
    qint64 name_offset = -1;
    for (int i = 0; i < tables; ++i) {
        // Directory records are 16 bytes: tag, checksum, offset at +8 and length. The loop stops
        // at the first record past the data, so a huge count in a truncated file ends early.
        const qint64 rec = 12 + qint64(i) * 16;
        if (rec + 16 > size)
            break;
        if (d.mid(int(rec), 4) == "name") {
            // The offset is an unsigned 32-bit value held in 64 bits, so it cannot be negative.
            // Only an offset past the end is rejected next.
            name_offset = u32(d, rec + 8);
            break;
        }
    }
    if (name_offset < 0 || name_offset + 6 > size)
        return std::nullopt;
    const int count = u16(d, name_offset + 2);
    // The string storage offset in the name table header is relative to the table's own start.
    const qint64 storage = name_offset + u16(d, name_offset + 4);
    std::optional<QString> family, full;
    for (int i = 0; i < count; ++i) {
        const qint64 rec = name_offset + 6 + qint64(i) * 12;
        if (rec + 12 > size)
            break;
        const int platform = u16(d, rec), language = u16(d, rec + 4), name_id = u16(d, rec + 6);
        // Name records are 12 bytes: platform, encoding, language, name ID, then string length and
        // string offset.
        const int length = u16(d, rec + 8), offset = u16(d, rec + 10);
        if (name_id != 1 && name_id != 4)
            continue;
        // A record whose string runs past the data is skipped, not treated as an error, so other
        // records can still give a name.
        const qint64 at = storage + offset;
        if (at < 0 || at + length > size)
            continue;
        const QString text = decode_name(d.mid(int(at), length), platform);
        if (text.isEmpty())
            continue;
        std::optional<QString>& slot = name_id == 4 ? full : family;
        // The first usable record for each ID fills its slot. A later Windows record with language
        // 1033 replaces it, so among several such records the last one wins.
        if (!slot || (platform == 3 && language == 1033))
            slot = text;
    }
    // The full name wins over the family name whenever both were found.
    if (full)
        return full;
    return family;
}

std::optional<QString> get_font_name_from_ttf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The name table of ordinary fonts lies well within the first megabytes; big CJK fonts are read whole
    // only up to 64 MB.
    const QByteArray data = file.read(64 * 1024 * 1024);
    return font_name_from_bytes(data);
}

namespace {

// The order matters: _order_fonts takes matches one key at a time, by case-insensitive substring,
// so "B Nazanin" fonts come before Tahoma and Arial.
const char* PRIORITY_FONTS[] = {"B Nazanin", "B Titr", "B Yekan",  "B Mitra",        "B Badr",
                                "Tahoma",    "Arial",  "Segoe UI", "Times New Roman"};

// Installed font files from fontconfig: .ttf/.otf only, files under the home folder first, each group in
// path order (fontconfig's own order is not stable between runs).
QStringList installed_font_files() {
    QStringList user, system;
    // If fontconfig fails to initialise, the list is empty and get_available_fonts offers only the
    // shipped fonts.
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            const QString path = QString::fromUtf8(reinterpret_cast<const char*>(file));
            const QString lower = path.toLower();
            // The suffix test is case-insensitive, so ".TTF" passes. Collections and other font
            // formats are left out.
            if (!lower.endsWith(QLatin1String(".ttf")) && !lower.endsWith(QLatin1String(".otf")))
                continue;
            (path.startsWith(home) ? user : system).append(path);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // The same path can appear in more than one fontconfig pattern, and each path is kept once.
    // Sorting makes the order repeatable between runs.
    user.removeDuplicates();
    system.removeDuplicates();
    user.sort();
    system.sort();
    return user + system;
}

const QStringList& font_files() {
    // A function-local static is built once, on first call, and C++ guarantees that initialisation
    // happens once even with concurrent callers. Fonts installed later are not seen until the
    // program restarts.
    static const QStringList files = installed_font_files();
    return files;
}

// An installed font file by its file name (case-insensitive), the counterpart of the system font folder.
QString system_font_file(const QString& file_name) {
    // The first match wins, and user files sort before system ones, so a user's tahoma.ttf shadows
    // the system copy.
    for (const QString& path : font_files())
        if (QFileInfo(path).fileName().compare(file_name, Qt::CaseInsensitive) == 0)
            return path;
    return {};
}

} // namespace

FontList _order_fonts(const FontList& found) {
    FontList rest = found, first;
    for (const char* key : PRIORITY_FONTS) {
        // The index advances only when nothing was taken, because takeAt shifts the following
        // entries down. A font matching several keys is placed by the first key it matches.
        for (int i = 0; i < rest.size();) {
            if (rest[i].first.contains(QLatin1String(key), Qt::CaseInsensitive))
                first.append(rest.takeAt(i));
            else
                ++i;
        }
    }
    // The sort is stable, so names equal after lower-casing keep their discovery order, and with
    // it user fonts before system fonts.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first.toLower() < b.first.toLower(); });
    return first + rest;
}

const FontList& get_available_fonts() {
    static const FontList fonts = [] {
        FontList shipped;
        const QString bold = resource_path(QStringLiteral("fonts/Vazirmatn-Bold.ttf"));
        const QString regular = resource_path(QStringLiteral("fonts/Vazirmatn-Regular.ttf"));
        if (QFileInfo::exists(bold))
            shipped.append({SHIPPED_BOLD_FONT_NAME, bold});
        if (QFileInfo::exists(regular))
            shipped.append({SHIPPED_REGULAR_FONT_NAME, regular});
        FontList found;
        QSet<QString> seen;
        for (const auto& s : shipped)
            seen.insert(s.first);
        for (const QString& path : font_files()) {
            // A file without a readable name is listed under its file name with the last suffix
            // removed, so "Foo.Bold.ttf" shows as "Foo.Bold".
            const QString name = get_font_name_from_ttf(path).value_or(QFileInfo(path).completeBaseName());
            // Names are unique in the list. The shipped names are reserved first, and a later file
            // with an already seen name is dropped, so a user copy beats a system copy with the
            // same name.
            if (name.isEmpty() || seen.contains(name))
                continue;
            seen.insert(name);
            found.append({name, path});
        }
        return shipped + _order_fonts(found);
    }();
    return fonts;
}

std::optional<QFont> load_font_file(const QString& path, int pixel_size) {
    struct Loaded {
        QString family;
        QString style;
    };
    // The mutex guards both the cache and the Qt font database call, so text can be drawn from
    // several threads. Failures are cached as empty too, so a broken file is registered only once.
    static std::mutex mutex;
    static QHash<QString, std::optional<Loaded>> cache;
    std::optional<Loaded> loaded;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(path);
        if (it != cache.end()) {
            loaded = *it;
        } else {
            if (QFileInfo(path).isFile()) {
                const int id = QFontDatabase::addApplicationFont(path);
                const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
                if (!families.isEmpty()) {
                    // QRawFont at size 12 is opened only to read the face's style name, so the
                    // QFont picks that face of the family rather than its default one.
                    const QRawFont raw(path, 12);
                    loaded = Loaded{families.first(), raw.isValid() ? raw.styleName() : QString()};
                }
            }
            cache.insert(path, loaded);
        }
    }
    if (!loaded)
        return std::nullopt;
    QFont font(loaded->family);
    if (!loaded->style.isEmpty())
        font.setStyleName(loaded->style);
    // Pixel size is at least 1, and hinting is turned off for drawing onto pictures.
    font.setPixelSize(std::max(1, pixel_size));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont _load_image_font(int pixel_size, const QString& font_choice, const QString& custom_path) {
    auto try_file = [&](const QString& path) -> std::optional<QFont> {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return std::nullopt;
        return load_font_file(path, pixel_size);
    };
    // The custom file comes first. A missing or unloadable file falls through to the chosen list
    // entry.
    if (auto f = try_file(custom_path))
        return *f;
    if (!font_choice.isEmpty()) {
        for (const auto& entry : get_available_fonts())
            if (entry.first == font_choice)
                if (auto f = try_file(entry.second))
                    return *f;
    }
    // The choice is matched by the words it contains, in Persian or lower-case English, in this
    // order. "Arial Bold" leads to arial.ttf, while "Tahoma Arial" leads to tahoma.ttf because
    // Tahoma is tested first.
    const QString choice = font_choice.toLower();
    auto has = [&](const char* a, const char* b) {
        return choice.contains(QString::fromUtf8(a)) || choice.contains(QLatin1String(b));
    };
    QStringList candidates;
    const QString vb = QStringLiteral("Vazirmatn-Bold.ttf"), vr = QStringLiteral("Vazirmatn-Regular.ttf");
    if (choice.contains(QStringLiteral("وزیر"))) {
        // For a Vazirmatn choice, "regular" or its Persian word puts the regular file first; every
        // other Vazirmatn choice starts with bold.
        if (choice.contains(QStringLiteral("معمولی")) || choice.contains(QLatin1String("regular")))
            candidates << vr << vb;
        else
            candidates << vb << vr;
    } else if (has("تاهوما", "tahoma")) {
        candidates << QStringLiteral("tahoma.ttf");
    } else if (has("آریال", "arial")) {
        candidates << QStringLiteral("arial.ttf");
    } else if (has("سگو", "segoe")) {
        candidates << QStringLiteral("segoeui.ttf") << QStringLiteral("segui.ttf");
    } else if (has("تایمز", "times")) {
        candidates << QStringLiteral("times.ttf");
    } else if (has("نازنین", "nazanin")) {
        candidates << QStringLiteral("B Nazanin.ttf") << QStringLiteral("nazanin.ttf");
    } else if (has("تیتر", "titr")) {
        candidates << QStringLiteral("B Titr.ttf") << QStringLiteral("titr.ttf");
    } else {
        // The default choice and any unrecognised name try the shipped Vazirmatn files, then
        // Tahoma and Arial.
        candidates << vb << vr << QStringLiteral("tahoma.ttf") << QStringLiteral("arial.ttf");
    }
    for (const QString& name : candidates) {
        // Each candidate is looked for in the shipped fonts folder first, then among installed
        // files with the same file name.
        if (auto f = try_file(resource_path(QStringLiteral("fonts/") + name)))
            return *f;
        if (auto f = try_file(system_font_file(name)))
            return *f;
    }
    for (const char* name : {"tahoma.ttf", "arial.ttf"})
        if (auto f = try_file(system_font_file(QLatin1String(name))))
            return *f;
    // The shipped fonts whatever the choice said, then Qt's default.
    for (const QString& name : {vb, vr})
        if (auto f = try_file(resource_path(QStringLiteral("fonts/") + name)))
            return *f;
    // With no file usable at all, Qt's default font at the requested size is returned, so this
    // function never fails.
    QFont fallback;
    fallback.setPixelSize(std::max(1, pixel_size));
    return fallback;
}

} // namespace tavindo
