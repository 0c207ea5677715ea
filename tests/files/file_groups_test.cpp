/*
 * Checks the fixed table of file groups, and the lookup that puts a path into one group by its
 * extension.
 */
#include "files/file_groups.h"
#include "tests/files/files_test_util.h"

#include <vector>

using namespace tavindo;
using files_test::q;

TEST(FileGroups, NineGroupsThenOthers) {
    ASSERT_EQ(ALL_GROUP_NAMES.size(), 10);
    EXPECT_EQ(ALL_GROUP_NAMES.first(), q("تصاویر"));
    EXPECT_EQ(ALL_GROUP_NAMES[1], q("پی\u200cدی\u200cاف"));
    EXPECT_EQ(ALL_GROUP_NAMES.last(), q("سایر"));
    // No extension belongs to two groups.
    QStringList seen;
    for (const auto& group : FILE_TYPE_GROUPS) {
        for (const QString& extension : group.second) {
            EXPECT_FALSE(seen.contains(extension)) << extension.toStdString();
            // Every stored extension starts with a dot and is lowercase. Upper-case names such as
            // Photo.JPG still find their group in the lookup test below.
            EXPECT_TRUE(extension.startsWith('.') && extension == extension.toLower());
            seen << extension;
        }
    }
}

// Only the last suffix of the file name decides: clip.ts.mp4 is video, though .ts alone is code. A
// dot inside a folder name (dir.jpg/file) does not count. A name that is only a leading dot, or
// that ends in a dot, has no extension and falls into the last group.
TEST(FileGroups, GroupOfFile) {
    struct Case {
        const char* path;
        const char* group;
    };
    const std::vector<Case> cases = {
        {"Photo.JPG", "تصاویر"},
        {"/a/b/archive.tar.gz", "فشرده"},
        {"song.MP3", "صوت"},
        {"notes", "سایر"},
        {".profile", "سایر"},
        {"trailing.", "سایر"},
        {"app.ts", "کد و پروژه"},
        {"clip.ts.mp4", "ویدئو"},
        {"report.PDF", "پی\u200cدی\u200cاف"},
        {"setup.exe", "برنامه و نصب"},
        {"font.woff2", "فونت"},
        {"table.xlsx", "اسناد"},
        {"..hidden.png", "تصاویر"},
        {"dir.jpg/file", "سایر"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(group_of_file(q(c.path)), q(c.group)) << c.path;
}
