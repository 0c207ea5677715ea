// Every store the program keeps, given what a hostile user or a broken disk can put at its name: JSON nested far
// deeper than the parser's recursion survives, a FIFO (an open() that would wait for a writer forever), a
// file far larger than any real store (a sparse one: no disk space taken), and valid JSON of the wrong shape.
// Each must come back quickly as a damaged store, be kept aside (never overwritten), and never crash.

#include "common/preset_book.h"
#include "common/settings_file.h"
#include "common/store_file.h"
#include "letters/letter_book.h"
#include "persian/finglish_user_dict.h"
#include "security/vault_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavindo;

namespace {

constexpr int HOSTILE_DEPTH = 100000;

// {"a": [[[...]]], "b": 1}: the second member makes the ordered object grow and copy the first one, which is
// where a recursive copy of a deep value overflows the stack.
QByteArray deep_object() {
    return "{\"a\": " + QByteArray(HOSTILE_DEPTH, '[') + QByteArray(HOSTILE_DEPTH, ']') + ", \"b\": 1}";
}

void write_bytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A file of `size` bytes that takes no disk space: a hole, then "{}".
void write_sparse(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size - 2));
    ASSERT_TRUE(f.seek(size - 2));
    f.write("{}");
}

// Runs `load` with a FIFO at `path`. Code that opens the FIFO blocking would wait forever: after a few seconds
// the test opens the other end itself (so the test ends either way) and fails.
void expect_no_wait_on_fifo(const QString& path, const std::function<void()>& load) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the store waited on a FIFO";
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
}

enum class Hostile { DeepNesting, Fifo, Huge, NotAnObject };

const char* hostile_name(Hostile h) {
    switch (h) {
    case Hostile::DeepNesting:
        return "deep nesting";
    case Hostile::Fifo:
        return "FIFO";
    case Hostile::Huge:
        return "huge";
    case Hostile::NotAnObject:
        return "not an object";
    }
    return "";
}

// Puts the hostile thing at `path`, except the FIFO, which expect_no_wait_on_fifo makes.
void plant(Hostile h, const QString& path) {
    switch (h) {
    case Hostile::DeepNesting:
        write_bytes(path, deep_object());
        break;
    case Hostile::Huge:
        write_sparse(path, STORE_MAX_BYTES + 4096);
        break;
    case Hostile::NotAnObject:
        write_bytes(path, "[1, 2, 3]\n");
        break;
    case Hostile::Fifo:
        break;
    }
}

void load_planted(Hostile h, const QString& path, const std::function<void()>& load) {
    if (h == Hostile::Fifo) {
        expect_no_wait_on_fifo(path, load);
    } else {
        plant(h, path);
        load();
    }
}

// The aside copy exists beside `path` and `path` itself is gone or new.
bool set_aside_beside(const QString& path, const QString& aside) {
    return !aside.isEmpty() && QFileInfo(aside).absolutePath() == QFileInfo(path).absolutePath() &&
           QFileInfo(aside).fileName().startsWith(QFileInfo(path).fileName() + QStringLiteral(".damaged-")) &&
           (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink());
}

const Hostile ALL_HOSTILE[] = {Hostile::DeepNesting, Hostile::Fifo, Hostile::Huge, Hostile::NotAnObject};

} // namespace

TEST(HostileStores, LetterBookIsDamagedAndSetAside) {
    for (const Hostile h : ALL_HOSTILE) {
        SCOPED_TRACE(hostile_name(h));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter_book.json"));
        LetterBook book(path);
        load_planted(h, path, [&book] { book.load(); });
        EXPECT_FALSE(book.load_error.isEmpty());
        EXPECT_TRUE(set_aside_beside(path, book.set_aside_path)) << book.set_aside_path.toStdString();
        EXPECT_TRUE(book.profiles.isEmpty());
        book.save(); // a fresh book in its place, the damaged one untouched aside
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

TEST(HostileStores, PresetBookIsDamagedAndSetAsideAtTheNextSave) {
    for (const Hostile h : ALL_HOSTILE) {
        SCOPED_TRACE(hostile_name(h));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("presets.json"));
        PresetBook book(path);
        load_planted(h, path, [&book] { book.load(); });
        EXPECT_FALSE(book.load_error().isEmpty());
        if (h == Hostile::Fifo) {
            // Only a regular file is ever moved aside: a save over a FIFO fails and leaves it.
            EXPECT_ANY_THROW(book.save());
            continue;
        }
        const QByteArray before = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
        }();
        book.put(QStringLiteral("g"), QStringLiteral("p"), ordered_json{{"x", 1}});
        book.save();
        ASSERT_TRUE(set_aside_beside(path, book.set_aside_path()));
        QFile aside(book.set_aside_path());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.read(64), before);
    }
}

TEST(HostileStores, FinglishDictionaryIsDamagedAndSetAsideAtTheNextSave) {
    for (const Hostile h : ALL_HOSTILE) {
        SCOPED_TRACE(hostile_name(h));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user_finglish_dict.json"));
        FinglishDictRead read;
        load_planted(h, path, [&read, &path] { read = read_finglish_dict_file(path); });
        EXPECT_TRUE(read.exists);
        EXPECT_TRUE(read.damaged);
        EXPECT_TRUE(read.entries.isEmpty());
        UserFinglishDict dict(path);
        const FinglishDictSave saved = dict.add_user_finglish_word(QStringLiteral("salam"), QStringLiteral("سلام"));
        EXPECT_TRUE(saved.written) << saved.error.toStdString();
        EXPECT_TRUE(set_aside_beside(path, saved.set_aside_path));
    }
}

TEST(HostileStores, DeeplyNestedVaultContentIsUnreadableNotACrash) {
    const QByteArray content = "[{\"title\": " + QByteArray(HOSTILE_DEPTH, '[') + QByteArray(HOSTILE_DEPTH, ']') +
                               ", \"username\": \"u\", \"password\": \"p\"}]";
    QList<VaultEntry> entries;
    EXPECT_FALSE(parse_vault_entries(content.constData(), std::size_t(content.size()), entries));
    EXPECT_TRUE(entries.isEmpty());
}

TEST(StoreFile, ReadsOnlyRegularFilesWithinTheLimit) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.json"));
    write_bytes(file, "{\"a\": 1}");
    EXPECT_EQ(read_store_file(file).bytes, QByteArray("{\"a\": 1}"));
    EXPECT_EQ(read_store_file(file, 7).status, StoreReadStatus::TooLarge);
    EXPECT_EQ(read_store_file(file, 8).status, StoreReadStatus::Ok);
    EXPECT_TRUE(read_store_file(dir.filePath(QStringLiteral("none"))).missing());
    EXPECT_EQ(read_store_file(dir.path()).status, StoreReadStatus::NotRegular);
    EXPECT_EQ(read_store_file(QStringLiteral("/dev/zero")).status, StoreReadStatus::NotRegular);
    const QString link = dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(read_store_file(link).ok());
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
    EXPECT_TRUE(read_store_file(dir.filePath(QStringLiteral("dangling"))).missing());
}

TEST(StoreFile, NestingDepthIgnoresBracketsInStrings) {
    struct Case {
        const char* text;
        int depth;
    } cases[] = {
        {"1", 0},
        {"[]", 1},
        {"{\"a\": [1, {\"b\": []}]}", 4},
        {"[\"[[[[\", \"\\\"[[\"]", 1},
        {"\"\\\\\" [[", 2},
        {"]]]][", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(json_nesting_depth(c.text, c.text + std::strlen(c.text)), c.depth);
    }
    const QByteArray at_limit = QByteArray(JSON_MAX_DEPTH, '[') + QByteArray(JSON_MAX_DEPTH, ']');
    EXPECT_TRUE(parse_json_bounded(at_limit).ok());
    const QByteArray past_limit = '[' + at_limit + ']';
    const JsonParse refused = parse_json_bounded(past_limit);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.too_deep);
    const JsonParse broken = parse_json_bounded(QByteArray("{\"a\": tru}"));
    EXPECT_FALSE(broken.ok());
    EXPECT_GT(broken.error_byte, 0u);
    EXPECT_FALSE(parse_json_bounded(QByteArray("{\"version\": 44E444442730}")).ok());
}

TEST(SettingsFile, LinksSpecialFilesAndDamagedTextAreSetAsideAndTold) {
    struct Case {
        const char* name;
        std::function<void(const QString& path, const QString& folder)> plant;
        bool set_aside;
    };
    const QByteArray sound = "[General]\nui_font_percent=120\nwindow_geometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n";
    const std::vector<Case> cases = {
        {"sound", [&](const QString& p, const QString&) { write_bytes(p, sound); }, false},
        {"empty", [](const QString& p, const QString&) { write_bytes(p, ""); }, false},
        {"link to another file",
         [&](const QString& p, const QString& folder) {
             write_bytes(folder + QStringLiteral("/notes.txt"), "mine\n");
             QFile::link(folder + QStringLiteral("/notes.txt"), p);
         },
         true},
        {"truncated", [&](const QString& p, const QString&) { write_bytes(p, sound.left(sound.size() - 9)); }, true},
        {"invalid UTF-8", [](const QString& p, const QString&) { write_bytes(p, "[General]\nx=\xff\xfe\n"); }, true},
        {"binary", [](const QString& p, const QString&) { write_bytes(p, QByteArray("\x7f" "ELF\x02\x01\n", 7)); },
         true},
        {"flipped byte",
         [&](const QString& p, const QString&) {
             QByteArray b = sound;
             b[12] = char(b[12] ^ 0x80); // a lone UTF-8 continuation byte
             write_bytes(p, b);
         },
         true},
        {"huge", [](const QString& p, const QString&) { write_sparse(p, STORE_MAX_BYTES + 1); }, true},
        {"folder", [](const QString& p, const QString&) { QDir().mkpath(p); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavindo.conf"));
        c.plant(path, dir.path());
        const SettingsFileCheck check = check_settings_file(path);
        EXPECT_EQ(!check.notice.isEmpty(), c.set_aside);
        EXPECT_EQ(!check.set_aside_path.isEmpty(), c.set_aside);
        if (c.set_aside) {
            EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
            EXPECT_TRUE(check.notice.contains(QFileInfo(check.set_aside_path).fileName()));
        }
    }
    // The file a link led to is left as it was.
    QTemporaryDir dir;
    write_bytes(dir.filePath(QStringLiteral("notes.txt")), "mine\n");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("Tavindo.conf"))));
    check_settings_file(dir.filePath(QStringLiteral("Tavindo.conf")));
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("mine\n"));
}

TEST(SettingsFile, AFifoIsNeverWaitedOn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavindo.conf"));
    SettingsFileCheck check;
    expect_no_wait_on_fifo(path, [&] { check = check_settings_file(path); });
    EXPECT_FALSE(check.set_aside_path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}
