// The user's spelling words on disk: reading, writing through the common rules, damaged files set aside.
#include "spell/spell_user_words.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavindo {
namespace {

// ASSERT_TRUE here returns only from this helper, so the calling test goes on after the failure is
// recorded.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UserSpellWords, AddedWordsReachTheFileInOrder) {
    QTemporaryDir dir;
    // The sub folder does not exist yet; the successful first add_word shows that the parent
    // folder is created on write.
    const QString path = dir.filePath(QStringLiteral("sub/user_spell_words.json"));
    UserSpellWords words(path);
    EXPECT_TRUE(words.words().isEmpty());
    // Surrounding spaces are trimmed before the word is stored, so the later call without them
    // finds it already present.
    EXPECT_TRUE(words.add_word(QStringLiteral(" تاویندو ")).written);
    EXPECT_TRUE(words.add_word(QStringLiteral("کاریار")).written);
    EXPECT_FALSE(words.add_word(QStringLiteral("تاویندو")).written); // already there: nothing written
    // Read back with Qt's JSON reader.
    const QJsonDocument doc = QJsonDocument::fromJson(read_bytes(path));
    ASSERT_TRUE(doc.isObject());
    const QJsonArray list = doc.object().value(QStringLiteral("words")).toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toString(), QStringLiteral("تاویندو"));
    EXPECT_EQ(list[1].toString(), QStringLiteral("کاریار"));
    EXPECT_FALSE(read_bytes(path).contains("\\u")); // UTF-8, nothing escaped

    UserSpellWords again(path);
    EXPECT_EQ(again.words(), (QStringList{QStringLiteral("تاویندو"), QStringLiteral("کاریار")}));
    SpellWordsSave removed;
    // remove_word reports its save through the optional out parameter; removing the same word
    // again returns false because it is no longer listed.
    EXPECT_TRUE(again.remove_word(QStringLiteral("تاویندو"), &removed));
    EXPECT_TRUE(removed.written);
    EXPECT_FALSE(again.remove_word(QStringLiteral("تاویندو")));
    EXPECT_EQ(UserSpellWords(path).words(), QStringList{QStringLiteral("کاریار")});
}

TEST(UserSpellWords, DamagedFileIsSetAsideBeforeTheFirstSave) {
    // Each case is written into its own fresh temporary folder, and every one must read as an
    // empty list marked damaged.
    const QByteArray damaged[] = {
        "{\"words\": [\"a\"",              // cut off
        "\xEF\xBB\xBF{\"words\": []}",     // byte-order mark
        "[\"واژه\"]",                      // another type
        "{\"words\": \"واژه\"}",           // words not a list
        QByteArray(100000, '[') + "\"x\"", // nested past any sensible depth: never parsed
    };
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user_spell_words.json"));
        write_bytes(path, bytes);
        UserSpellWords words(path);
        EXPECT_TRUE(words.words().isEmpty());
        EXPECT_TRUE(words.damaged());
        EXPECT_EQ(read_bytes(path), bytes); // reading never changes the file
        // The first save moves the damaged bytes, unchanged, to set_aside_path before writing a
        // new file that holds only the added word.
        const SpellWordsSave saved = words.add_word(QStringLiteral("واژه"));
        EXPECT_TRUE(saved.written);
        ASSERT_FALSE(saved.set_aside_path.isEmpty());
        EXPECT_EQ(read_bytes(saved.set_aside_path), bytes);
        EXPECT_EQ(UserSpellWords(path).words(), QStringList{QStringLiteral("واژه")});
    }
}

TEST(UserSpellWords, EntriesThatAreNotTextAreSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user_spell_words.json"));
    // Numbers, null, a repeated word and an empty string are dropped, padded words are trimmed,
    // and unknown keys are ignored, all without marking the file damaged.
    write_bytes(path, "{\"words\": [\"یک\", 2, null, \"یک\", \" دو \", \"\"], \"other\": true}");
    UserSpellWords words(path);
    EXPECT_FALSE(words.damaged());
    EXPECT_EQ(words.words(), (QStringList{QStringLiteral("یک"), QStringLiteral("دو")}));
}

} // namespace
} // namespace tavindo
