// The preset store: file format, defensive loading, damaged files set aside, value conversion.
#include "common/preset_book.h"
#include "common/user_error.h"
#include "text/line_tool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// The open result is not checked; readAll on a file that did not open returns empty bytes.
QByteArray read_file(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// WriteOnly truncates, so each call replaces the whole content and one path can be reused for
// several cases.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Matches the stamped copies that setting aside a damaged store leaves beside it.
QStringList damaged_files(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("presets.json.damaged-*")}, QDir::Files);
}

} // namespace

// A missing file is not an error: load reports nothing, no names exist, get gives an empty result
// and remove reports false.
TEST(PresetBook, MissingFileIsEmptyWithoutError) {
    QTemporaryDir dir;
    PresetBook book(dir.filePath(QStringLiteral("presets.json")));
    EXPECT_TRUE(book.load().isEmpty());
    EXPECT_TRUE(book.names(PRESET_GROUP_BATCH).isEmpty());
    EXPECT_FALSE(book.get(PRESET_GROUP_BATCH, QStringLiteral("x")));
    EXPECT_FALSE(book.remove(PRESET_GROUP_BATCH, QStringLiteral("x")));
}

// The folder sub does not exist before save. The file keeps the order in which presets were put
// (هفتگی first), while names() sorts with persian_less (آرشیو first). Persian text is stored as
// UTF-8, not escaped, and a reloaded book gives back the same bytes.
TEST(PresetBook, RoundTripAndFileFormat) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/presets.json"));
    PresetBook book(path, persian_less);
    book.put(PRESET_GROUP_BATCH, QStringLiteral("هفتگی"),
             ordered_json{{"batch_width_spin", 1200}, {"batch_wm_text", "تاویندو"}, {"batch_wm_tiled", true}});
    book.put(PRESET_GROUP_BATCH, QStringLiteral("آرشیو"), ordered_json{{"batch_quality_spin", 85}});
    book.put(PRESET_GROUP_RENAME, QStringLiteral("x"), ordered_json{{"rn_step", 2}});
    book.save();

    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.startsWith("{\n \"version\": 1,\n \"groups\": {\n  \"batch_image\": {\n   \"هفتگی\": {"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"تاویندو\""));

    PresetBook again(path, persian_less);
    EXPECT_TRUE(again.load().isEmpty());
    EXPECT_EQ(again.names(PRESET_GROUP_BATCH), (QStringList{QStringLiteral("آرشیو"), QStringLiteral("هفتگی")}));
    EXPECT_EQ(*again.get(PRESET_GROUP_BATCH, QStringLiteral("هفتگی")),
              (ordered_json{{"batch_width_spin", 1200}, {"batch_wm_text", "تاویندو"}, {"batch_wm_tiled", true}}));
    EXPECT_EQ(again.file_bytes(), bytes);
}

// The path is never read or written here, so a nonexistent folder does not matter. A second put
// with the same name replaces the first, and remove reports true only while the preset exists.
TEST(PresetBook, PutReplacesAndRemoveReports) {
    PresetBook book(QStringLiteral("/nonexistent/presets.json"));
    book.put(PRESET_GROUP_LOGO, QStringLiteral("a"), ordered_json{{"logo_size", 10}});
    book.put(PRESET_GROUP_LOGO, QStringLiteral("a"), ordered_json{{"logo_size", 20}});
    EXPECT_EQ(book.names(PRESET_GROUP_LOGO), QStringList{QStringLiteral("a")});
    EXPECT_EQ((*book.get(PRESET_GROUP_LOGO, QStringLiteral("a")))["logo_size"], 20);
    EXPECT_TRUE(book.remove(PRESET_GROUP_LOGO, QStringLiteral("a")));
    EXPECT_FALSE(book.remove(PRESET_GROUP_LOGO, QStringLiteral("a")));
}

// groups as an array or missing gives an empty book with no error, while a top-level array is
// reported as damage. Among the kept entries, "bad": 3 and the group "logo_watermark": "x" are
// dropped because they are not objects, and version 9 is accepted.
TEST(PresetBook, ShapesThatAreNotPresetsLoadEmptyWithoutError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("presets.json"));
    const char* files[] = {
        R"({"version": 1, "groups": []})",
        R"({"version": 1})",
    };
    for (const char* content : files) {
        write(path, content);
        PresetBook book(path);
        EXPECT_TRUE(book.load().isEmpty()) << content;
        EXPECT_TRUE(book.group_names().isEmpty()) << content;
    }
    // Valid JSON that is no object at all is a damaged file, told and set aside like one.
    write(path, "[1, 2]");
    PresetBook list(path);
    EXPECT_FALSE(list.load().isEmpty());
    // Entries of the wrong kind are dropped one by one; "version" is not checked.
    write(path, R"({"version": 9, "groups": {"batch_image": {"ok": {"a": 1}, "bad": 3}, "logo_watermark": "x"}})");
    PresetBook book(path);
    EXPECT_TRUE(book.load().isEmpty());
    EXPECT_EQ(book.group_names(), QStringList{QStringLiteral("batch_image")});
    EXPECT_EQ(book.names(PRESET_GROUP_BATCH), QStringList{QStringLiteral("ok")});
}

// The truncated JSON is reported, but load leaves the file as it is. Only the first save moves the
// damaged bytes to a stamped copy, which set_aside_path then names, before writing the new file;
// later saves just replace that file.
TEST(PresetBook, DamagedFileIsReportedOnceAndSetAsideBeforeTheFirstSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("presets.json"));
    const QByteArray damaged = "{\"version\": 1, \"groups\": {\"batch_image\": {\"mine\": {\"a\": ";
    write(path, damaged);
    PresetBook book(path);
    EXPECT_FALSE(book.load().isEmpty());
    EXPECT_FALSE(book.load_error().isEmpty());
    EXPECT_TRUE(book.group_names().isEmpty());
    // Loading does not touch the file.
    EXPECT_EQ(read_file(path), damaged);
    EXPECT_TRUE(damaged_files(dir.path()).isEmpty());

    book.put(PRESET_GROUP_BATCH, QStringLiteral("new"), ordered_json{{"a", 1}});
    book.save();
    const QStringList aside = damaged_files(dir.path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(dir.filePath(aside.first())), damaged);
    EXPECT_EQ(book.set_aside_path(), dir.filePath(aside.first()));
    // Only once: the next save just replaces the (now good) file.
    book.save();
    EXPECT_EQ(damaged_files(dir.path()).size(), 1);
    PresetBook reread(path);
    EXPECT_TRUE(reread.load().isEmpty());
    EXPECT_EQ(reread.names(PRESET_GROUP_BATCH), QStringList{QStringLiteral("new")});
}

// The 0xff byte in a key is not valid UTF-8, so load must report the file as damaged, not as
// empty.
TEST(PresetBook, InvalidUtf8IsDamage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("presets.json"));
    write(path, "{\"version\": 1, \"groups\": {\"\xff\": {}}}");
    PresetBook book(path);
    EXPECT_FALSE(book.load().isEmpty());
}

// A folder at the target path can never be replaced. save must throw with the Persian prefix, and
// the folder must still be there.
TEST(PresetBook, SaveErrorCarriesTheMessageAndKeepsTheOldFile) {
    QTemporaryDir dir;
    // The target is a folder: it can never be replaced.
    const QString path = dir.filePath(QStringLiteral("presets.json"));
    ASSERT_TRUE(QDir().mkpath(path));
    PresetBook book(path);
    book.put(PRESET_GROUP_BATCH, QStringLiteral("a"), ordered_json::object());
    try {
        book.save();
        FAIL() << "saved over a folder";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ذخیره پریست‌ها ممکن نشد: ")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// Integer takes numeric strings with Persian or Arabic digits and surrounding spaces but refuses
// any JSON real, even 42.0; values beyond int range clamp to 2147483647. Real takes integers and
// the Persian decimal separator but not inf or nan. Text turns integers into digits but refuses
// reals and booleans, and Check takes 0 as false but refuses strings and null.
TEST(PresetValues, ConversionByControlKind) {
    struct Case {
        ordered_json stored;
        PresetControlKind kind;
        std::optional<ordered_json> expected;
    };
    using K = PresetControlKind;
    const std::vector<Case> cases = {
        {true, K::Check, true},
        {0, K::Check, false},
        {"true", K::Check, std::nullopt},
        {nullptr, K::Check, std::nullopt},
        {42, K::Integer, 42},
        {"42", K::Integer, 42},
        {" ۴۲ ", K::Integer, 42},
        {"-٣", K::Integer, -3},
        {42.0, K::Integer, std::nullopt},
        {2.5, K::Integer, std::nullopt},
        {"2.5", K::Integer, std::nullopt},
        {"abc", K::Integer, std::nullopt},
        {"", K::Integer, std::nullopt},
        {true, K::Integer, std::nullopt},
        {ordered_json::array({1}), K::Integer, std::nullopt},
        {std::int64_t(1) << 40, K::Integer, 2147483647},
        {"99999999999999999999", K::Integer, 2147483647},
        {2.5, K::Real, 2.5},
        {3, K::Real, 3.0},
        {"۲٫۵", K::Real, 2.5},
        {"inf", K::Real, std::nullopt},
        {"nan", K::Real, std::nullopt},
        {false, K::Real, std::nullopt},
        {"متن", K::Text, "متن"},
        {7, K::Text, "7"},
        {2.5, K::Text, std::nullopt},
        {true, K::Text, std::nullopt},
    };
    // Presence is compared first, and values only when both sides have one, so an unexpected value
    // or a missing one is reported without dereferencing an empty optional.
    for (const Case& c : cases) {
        const std::optional<ordered_json> got = preset_convert(c.stored, c.kind);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.stored.dump() << " kind " << int(c.kind);
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.stored.dump();
        }
    }
}
