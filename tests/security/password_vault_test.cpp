/*
 * Exercises PasswordVault end to end in a temporary folder: create, save, unlock, lock,
 * change_master, backup_to, restore_from and export_csv, along with vault_penalty_seconds,
 * VaultUnlockThrottle and merge_vault_entries. Two helpers build or decrypt a vault file using
 * only the crypto primitives (scrypt, ChaCha20, and HMAC-SHA256 over salt, nonce and data). This
 * checks the file format apart from the class's own reader. Failures arrive as VaultError and are
 * compared by exact message text through message_of. Each VaultTest gets a fresh QTemporaryDir, so
 * files left by one test never reach another.
 */
#include "security/password_vault.h"
#include "security/vault_crypto.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Master used by most tests. It is 13 characters long, above the minimum that
// MasterLengthCountsCharacters probes.
const QString MASTER = QStringLiteral("correct horse");

// Uses EXPECT rather than ASSERT because this helper returns a value. On a failed open the test is
// marked failed and readAll then gives nothing, so the caller sees empty bytes rather than
// stopping.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// ASSERT_TRUE inside a void helper returns only from the helper, not from the calling test. A
// failed open therefore records a failure, and the caller goes on to its next check.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Parses the whole file as ordered_json, which keeps member order. Tests compare that order and
// re-dump edited copies with it intact.
ordered_json members(const QString& path) {
    const QByteArray bytes = read_bytes(path);
    return ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// Decodes a string member with base64_decode_strict. A rejected decode marks the test failed and
// names the key, so damaged-file setups show which member went wrong.
QByteArray member_bytes(const ordered_json& file, const char* key) {
    QByteArray out;
    EXPECT_TRUE(base64_decode_strict(file[key].get<std::string>(), out)) << key;
    return out;
}

// Reinterprets the QByteArray's bytes as unsigned char for the primitives. The pointer stays valid
// only while b lives and is not modified.
const unsigned char* u(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// Builds a vault file from the format description with the primitives alone.
QByteArray make_vault_file(const QString& password, const QByteArray& plaintext) {
    // Draws a fresh 16-byte salt and a 12-byte nonce, the same sizes SavedEntriesUnlockUnchanged
    // requires of files the class writes.
    const QByteArray salt = random_bytes(16), nonce = random_bytes(12);
    // One scrypt run yields 64 bytes. ChaCha20 receives the buffer from its start, and the HMAC
    // uses the 32 bytes at offset 32, so both keys come from one derivation.
    unsigned char keys[64];
    EXPECT_TRUE(scrypt_derive(password.toUtf8(), salt, 16384, 8, 1, keys, 64));
    // The XOR output has the plaintext's length, so ciphertext length equals plaintext length. For
    // example, an empty vault's "[]" gives 2 bytes of data.
    QByteArray data(plaintext.size(), '\0');
    chacha20_xor(reinterpret_cast<unsigned char*>(data.data()), u(plaintext), std::size_t(plaintext.size()), u(nonce),
                 1, keys);
    unsigned char mac[32];
    // The tag covers salt, nonce and ciphertext together. Flipping one bit in any of them must
    // therefore fail the check, as the tampering test requires.
    hmac_sha256(ByteSpan(keys + 32, 32), {salt, nonce, data}, mac);
    // Members are inserted as version, salt, nonce, data, mac, and ordered_json keeps that order
    // when dumped.
    ordered_json file;
    file["version"] = 1;
    file["salt"] = base64_encode(salt).toStdString();
    file["nonce"] = base64_encode(nonce).toStdString();
    file["data"] = base64_encode(data).toStdString();
    file["mac"] = base64_encode(QByteArray(reinterpret_cast<const char*>(mac), 32)).toStdString();
    return QByteArray::fromStdString(file.dump());
}

// Decrypts a vault file with the primitives alone (no check of the tag).
QByteArray plaintext_of(const QString& path, const QString& password) {
    // Repeats make_vault_file's derivation and XOR. Because XOR is its own inverse, the same call
    // decrypts. The tag is not checked, so a wrong password would give garbage rather than an
    // error; callers always pass the right one.
    const ordered_json file = members(path);
    const QByteArray salt = member_bytes(file, "salt"), nonce = member_bytes(file, "nonce"),
                     data = member_bytes(file, "data");
    unsigned char keys[64];
    EXPECT_TRUE(scrypt_derive(password.toUtf8(), salt, 16384, 8, 1, keys, 64));
    QByteArray plain(data.size(), '\0');
    chacha20_xor(reinterpret_cast<unsigned char*>(plain.data()), u(data), std::size_t(data.size()), u(nonce), 1, keys);
    return plain;
}

// Runs action and returns the VaultError message, or the sentinel "<no error>" when nothing is
// thrown. Any other exception type escapes to gtest and fails the test.
QString message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const VaultError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// created_at is a double, so fractional seconds such as 1700000000.123456 must survive a save and
// unlock round trip unchanged.
VaultEntry entry(const QString& title, const QString& user, const QString& password, const QString& note,
                 double created_at) {
    VaultEntry e;
    e.title = title;
    e.username = user;
    e.password = password;
    e.note = note;
    e.created_at = created_at;
    return e;
}

// Read and write for the owner only, nothing for group or others (mode 0600).
QFileDevice::Permissions owner_only() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

QFileDevice::Permissions unix_permissions(const QString& path) {
    // Qt reports ReadUser/WriteUser too; keep the owner/group/other bits only.
    return QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Expected messages, compared as exact strings against VaultError::message(). Each constant is
// named after the case the tests use it for.
const QString WRONG_PASSWORD = QStringLiteral("رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است");
const QString NEWER = QStringLiteral(
    "این گاوصندوق را نسخهٔ تازه‌تری از برنامه ساخته است؛ برای باز کردنش برنامه را به‌روز کنید.");
const QString DAMAGED = QStringLiteral("فایل گاوصندوق خراب یا ناشناخته است");
const QString NOT_OPEN = QStringLiteral("گاوصندوق باز نیست");
// Message for a master below the minimum length. The length is counted in characters, as
// MasterLengthCountsCharacters shows.
const QString TOO_SHORT = QStringLiteral("رمز اصلی باید حداقل ۸ نویسه باشد");

// Fixture giving each test its own temporary folder, which is removed with the fixture. path() is
// the vault file inside it; the vault's lock file appears beside it as passwords.vault.lock.
class VaultTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("passwords.vault"); }
};

} // namespace

TEST_F(VaultTest, SavedEntriesUnlockUnchanged) {
    PasswordVault vault(path());
    EXPECT_FALSE(vault.exists());
    vault.create(MASTER);
    EXPECT_TRUE(vault.exists());
    EXPECT_TRUE(vault.is_unlocked());
    EXPECT_TRUE(vault.entries.isEmpty());
    // One entry mixes Persian, a quote, a newline and a fractional timestamp; the other has empty
    // strings and time 0. Escaping and empty fields must both round-trip.
    vault.entries = {entry("ایمیل کاری", "علی", "رمز ۱۲۳ \"x\"", "یادداشت\nدو خط", 1700000000.123456),
                     entry("bank", "", "", "", 0)};
    vault.save();

    const QByteArray file = read_bytes(path());
    // The saved file must be one line. Its exact bytes are then rebuilt from the parsed member
    // strings, so any extra whitespace, a different spacing or an extra member fails the
    // comparison.
    EXPECT_FALSE(file.contains('\n'));
    EXPECT_TRUE(file.startsWith("{\"version\": 1, \"salt\": \"")) << file.toStdString();
    const ordered_json m = members(path());
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "salt", "nonce", "data", "mac"}));
    // Decoded lengths: 16-byte salt, 12-byte nonce, 32-byte HMAC-SHA256 tag.
    EXPECT_EQ(member_bytes(m, "salt").size(), 16);
    EXPECT_EQ(member_bytes(m, "nonce").size(), 12);
    EXPECT_EQ(member_bytes(m, "mac").size(), 32);
    auto text = [&](const char* key) { return QByteArray::fromStdString(m[key].get<std::string>()); };
    EXPECT_EQ(file, "{\"version\": 1, \"salt\": \"" + text("salt") + "\", \"nonce\": \"" + text("nonce") +
                        "\", \"data\": \"" + text("data") + "\", \"mac\": \"" + text("mac") + "\"}");

    // The plaintext, decrypted independently, is the entries' JSON with Persian unescaped.
    const QByteArray plain = plaintext_of(path(), MASTER);
    // vault_entries_json is the serializer the decrypted plaintext must match byte for byte.
    EXPECT_EQ(plain.toStdString(), vault_entries_json(vault.entries));
    EXPECT_TRUE(plain.contains(QStringLiteral("ایمیل کاری").toUtf8()));

    // A second object on the same path starts locked and loads entries only through unlock.
    PasswordVault again(path());
    EXPECT_FALSE(again.is_unlocked());
    again.unlock(MASTER);
    EXPECT_TRUE(again.is_unlocked());
    EXPECT_EQ(again.entries, vault.entries);

    // lock empties the in-memory entries, and save afterwards throws the not-open message rather
    // than writing.
    again.lock();
    EXPECT_FALSE(again.is_unlocked());
    EXPECT_TRUE(again.entries.isEmpty());
    EXPECT_EQ(message_of([&] { again.save(); }), NOT_OPEN);
}

TEST_F(VaultTest, MasterLengthCountsCharacters) {
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("1234567"), false},
        {QStringLiteral("12345678"), true},
        {QStringLiteral("رمزعبور"), false},                         // 7 letters
        {QStringLiteral("رمزعبورم"), true},                         // 8 letters, 16 bytes
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(7), false}, // 7 code points, 14 UTF-16 units
        {QString(), false},
    };
    for (const auto& [password, ok] : cases) {
        // Each case gets its own folder, so a successful create cannot block the next case's
        // create.
        QTemporaryDir d;
        PasswordVault vault(d.filePath("v.vault"));
        EXPECT_EQ(message_of([&] { vault.create(password); }), ok ? QStringLiteral("<no error>") : TOO_SHORT);
        EXPECT_EQ(vault.exists(), ok);
        if (ok) {
            PasswordVault other(d.filePath("v.vault"));
            other.unlock(password);
            // change_master applies the same minimum. Changing to the current password again must
            // succeed.
            EXPECT_EQ(message_of([&] { other.change_master(QStringLiteral("1234567")); }), TOO_SHORT);
            other.change_master(password);
        }
    }
    // The length is checked before the lock state.
    PasswordVault locked(path());
    // locked was never unlocked. The short password still gets the length message, and only a long
    // enough one reaches the not-open check.
    EXPECT_EQ(message_of([&] { locked.change_master(QStringLiteral("short")); }), TOO_SHORT);
    EXPECT_EQ(message_of([&] { locked.change_master(QStringLiteral("long enough")); }), NOT_OPEN);
}

TEST_F(VaultTest, CreateNeverReplacesAnExistingFile) {
    // Any existing file blocks create, even one that is not a vault. The bytes stay as written and
    // the object stays locked.
    write_bytes(path(), "not a vault");
    PasswordVault vault(path());
    EXPECT_EQ(message_of([&] { vault.create(MASTER); }), QStringLiteral("گاوصندوق از قبل وجود دارد"));
    EXPECT_FALSE(vault.is_unlocked());
    EXPECT_EQ(read_bytes(path()), QByteArray("not a vault"));
}

TEST_F(VaultTest, EverySaveDrawsFreshSaltAndNonce) {
    PasswordVault vault(path());
    vault.create(MASTER);
    vault.entries = {entry("a", "b", "c", "d", 1.0)};
    vault.save();
    // Saving unchanged entries twice must still change salt, nonce, data and mac. A new salt gives
    // new keys, and a new nonce gives new ciphertext. Only version stays equal.
    const ordered_json first = members(path());
    vault.save();
    const ordered_json second = members(path());
    EXPECT_EQ(first["version"], second["version"]);
    for (const char* key : {"salt", "nonce", "data", "mac"})
        EXPECT_NE(first[key], second[key]) << key;
    PasswordVault again(path());
    again.unlock(MASTER);
    EXPECT_EQ(again.entries.size(), 1);
}

TEST_F(VaultTest, EmptyVaultStoresEmptyArray) {
    PasswordVault vault(path());
    vault.create(MASTER);
    // Zero entries serialize as "[]". Since ciphertext length equals plaintext length, data
    // decodes to exactly 2 bytes.
    EXPECT_EQ(member_bytes(members(path()), "data").size(), 2);
    EXPECT_EQ(plaintext_of(path(), MASTER), QByteArray("[]"));
    PasswordVault again(path());
    again.unlock(MASTER);
    EXPECT_TRUE(again.is_unlocked());
    EXPECT_TRUE(again.entries.isEmpty());
}

TEST_F(VaultTest, WrongPasswordAndTamperingReadAsWrongPassword) {
    PasswordVault vault(path());
    vault.create(MASTER);
    vault.entries = {entry("t", "u", "p", "n", 2.0)};
    vault.save();
    const QByteArray original = read_bytes(path());

    PasswordVault reader(path());
    // A one-letter case change and an empty password give the same message as tampering. Unlock
    // does not tell a wrong password from a changed tagged member.
    EXPECT_EQ(message_of([&] { reader.unlock(QStringLiteral("correct horsE")); }), WRONG_PASSWORD);
    EXPECT_EQ(message_of([&] { reader.unlock(QString()); }), WRONG_PASSWORD);
    EXPECT_FALSE(reader.is_unlocked());

    // For each tagged member in turn, flips the low bit of its middle byte (byte 8 of a 16-byte
    // salt, for example). The original file is written back before the next key.
    for (const char* key : {"data", "mac", "salt", "nonce"}) {
        ordered_json m = members(path());
        QByteArray bytes = member_bytes(m, key);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        m[key] = base64_encode(bytes).toStdString();
        write_bytes(path(), QByteArray::fromStdString(m.dump()));
        EXPECT_EQ(message_of([&] { reader.unlock(MASTER); }), WRONG_PASSWORD) << key;
        EXPECT_FALSE(reader.is_unlocked());
        write_bytes(path(), original);
    }
    // A newer version is never read as version 1 (nor rewritten as one).
    ordered_json m = members(path());
    // Version 7 must give the newer-version message. The file must be left byte for byte as
    // written, and the original file must still unlock afterwards.
    m["version"] = 7;
    write_bytes(path(), QByteArray::fromStdString(m.dump()));
    EXPECT_EQ(message_of([&] { reader.unlock(MASTER); }), NEWER);
    EXPECT_EQ(read_bytes(path()), QByteArray::fromStdString(m.dump()));
    write_bytes(path(), original);
    reader.unlock(MASTER);
    EXPECT_EQ(reader.entries.size(), 1);
}

TEST_F(VaultTest, DamagedFilesAreReportedAsDamaged) {
    PasswordVault vault(path());
    vault.create(MASTER);
    const ordered_json good = members(path());
    // with copies the good file and sets key to value. A null value removes the member instead, so
    // nullptr below means "member missing", not JSON null.
    auto with = [&](const char* key, const ordered_json& value) {
        ordered_json m = good;
        if (value.is_null())
            m.erase(key);
        else
            m[key] = value;
        return QByteArray::fromStdString(m.dump());
    };
    // Every case must read as damage, not as a wrong password. The cases cover: non-JSON, empty or
    // non-object input; a truncated file; missing members; wrong decoded lengths (nonce 11 or 13,
    // salt 8, mac 31, any empty member); invalid base64 or a trailing newline; cut padding; a
    // numeric data; and version missing, 0, -1, a string or 1.5.
    const QByteArray cases[] = {
        "not json",
        "",
        "[1, 2]",
        "\"text\"",
        QByteArray::fromStdString(good.dump()).chopped(1),
        with("mac", nullptr),
        with("salt", nullptr),
        with("nonce", base64_encode(random_bytes(11)).toStdString()),
        with("nonce", base64_encode(random_bytes(13)).toStdString()),
        with("data", 12),
        with("salt", "@@@@"),
        with("mac", good["mac"].get<std::string>() + "\n"),
        with("data", good["data"].get<std::string>().substr(0, 2)), // padding cut off
        with("data", ""),
        with("salt", ""),
        with("salt", base64_encode(random_bytes(8)).toStdString()),
        with("mac", base64_encode(member_bytes(good, "mac").left(31)).toStdString()),
        with("mac", ""),
        with("nonce", ""),
        with("version", nullptr),
        with("version", 0),
        with("version", -1),
        with("version", "1"),
        with("version", 1.5),
    };
    PasswordVault reader(path());
    for (const QByteArray& bytes : cases) {
        write_bytes(path(), bytes);
        EXPECT_EQ(message_of([&] { reader.unlock(MASTER); }), DAMAGED) << bytes.toStdString();
        EXPECT_FALSE(reader.is_unlocked());
    }
}

TEST_F(VaultTest, UnreadablePlaintextIsReported) {
    PasswordVault reader(path());
    // Each plaintext is correctly encrypted and tagged, so unlock passes the tag check and must
    // fail on the content. The contents are: not JSON, an object, an array holding a number, an
    // array mixing an object and a string, and bytes that are not valid UTF-8.
    for (const char* plain : {"not json", "{}", "[1]", "[{\"title\": \"a\"}, \"b\"]", "\xff\xfe"}) {
        write_bytes(path(), make_vault_file(MASTER, plain));
        EXPECT_EQ(message_of([&] { reader.unlock(MASTER); }), QStringLiteral("محتوای گاوصندوق قابل خواندن نیست"))
            << plain;
        EXPECT_FALSE(reader.is_unlocked());
    }
    // A file written from the format description alone opens.
    write_bytes(path(), make_vault_file(
                            MASTER, QStringLiteral(R"([{"title": "ت", "created_at": 5}, {"note": "n"}])").toUtf8()));
    // Entries may lack members. The second entry has only a note, and its created_at must read as
    // 0.
    reader.unlock(MASTER);
    ASSERT_EQ(reader.entries.size(), 2);
    EXPECT_EQ(reader.entries[0].title, QStringLiteral("ت"));
    EXPECT_EQ(reader.entries[0].created_at, 5.0);
    EXPECT_EQ(reader.entries[1].note, QStringLiteral("n"));
    EXPECT_EQ(reader.entries[1].created_at, 0.0);
}

TEST_F(VaultTest, MissingFileCannotBeRead) {
    PasswordVault vault(path());
    // With no file at the path, the message has a fixed prefix followed by further detail. The
    // test checks only that something follows the prefix.
    const QString message = message_of([&] { vault.unlock(MASTER); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("فایل گاوصندوق خوانده نشد: "))) << message.toStdString();
    EXPECT_GT(message.size(), QStringLiteral("فایل گاوصندوق خوانده نشد: ").size());
}

TEST_F(VaultTest, FailedUnlockKeepsTheOpenVault) {
    PasswordVault vault(path());
    vault.create(MASTER);
    vault.entries = {entry("keep", "", "", "", 1)};
    vault.save();
    vault.entries.append(entry("unsaved", "", "", "", 2));
    // A failed unlock on an open vault keeps it open with its unsaved second entry. The next save
    // still uses the original master, so a fresh object opens the file with MASTER and sees 2
    // entries.
    EXPECT_EQ(message_of([&] { vault.unlock(QStringLiteral("wrong password")); }), WRONG_PASSWORD);
    EXPECT_TRUE(vault.is_unlocked());
    EXPECT_EQ(vault.entries.size(), 2);
    vault.save(); // still under the original password
    PasswordVault again(path());
    again.unlock(MASTER);
    EXPECT_EQ(again.entries.size(), 2);
}

TEST_F(VaultTest, FilesAreOwnerOnlyAndNoTemporaryIsLeft) {
    PasswordVault vault(path());
    vault.create(MASTER);
    EXPECT_EQ(unix_permissions(path()), owner_only());
    // Group and other read are added deliberately; the following save must bring the file back to
    // 0600.
    QFile::setPermissions(path(), owner_only() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    vault.entries = {entry("a", "b", "c", "d", 1)};
    vault.save(); // a replaced file is owner-only again
    EXPECT_EQ(unix_permissions(path()), owner_only());

    // Backup and CSV export are also 0600, and the CSV bytes equal vault_csv_bytes of the open
    // entries.
    const QString backup = dir.filePath("backup.vault");
    vault.backup_to(backup);
    EXPECT_EQ(unix_permissions(backup), owner_only());
    const QString csv = dir.filePath("out.csv");
    vault.export_csv(csv);
    EXPECT_EQ(unix_permissions(csv), owner_only());
    EXPECT_EQ(read_bytes(csv), vault_csv_bytes(vault.entries));

    // Beside the outputs only the vault's lock file (empty; it carries the advisory lock of every writer).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"backup.vault", "out.csv", "passwords.vault", "passwords.vault.lock"}));
    EXPECT_EQ(QFileInfo(path() + ".lock").size(), 0);
}

TEST_F(VaultTest, FailedSavesKeepThePasswordTheUserWasTold) {
    const QString sub = dir.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString vault_path = sub + "/passwords.vault";
    PasswordVault vault(vault_path);
    vault.create(MASTER);
    const QByteArray saved = read_bytes(vault_path);

    // With the folder gone, change_master must throw the save-failed message yet keep the vault
    // open. A later save fails the same way, while the edited entries stay in memory.
    ASSERT_TRUE(QDir(sub).removeRecursively()); // every write now fails
    const QString message = message_of([&] { vault.change_master(QStringLiteral("another master")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("ذخیره گاوصندوق ممکن نشد: "))) << message.toStdString();
    EXPECT_TRUE(vault.is_unlocked());
    vault.entries = {entry("x", "", "", "", 1)};
    EXPECT_TRUE(message_of([&] { vault.save(); }).startsWith(QStringLiteral("ذخیره گاوصندوق ممکن نشد: ")));
    EXPECT_EQ(vault.entries.size(), 1); // the change waits for the next save

    // With the folder and the earlier file restored, save succeeds. The file then opens only with
    // MASTER, so the master whose change failed was not kept in memory.
    ASSERT_TRUE(QDir().mkpath(sub));
    write_bytes(vault_path, saved);
    vault.save();
    PasswordVault again(vault_path);
    EXPECT_EQ(message_of([&] { again.unlock(QStringLiteral("another master")); }), WRONG_PASSWORD);
    again.unlock(MASTER);
    EXPECT_EQ(again.entries.size(), 1);

    // A create that cannot write leaves the vault locked.
    PasswordVault nowhere(dir.filePath("missing/passwords.vault"));
    EXPECT_TRUE(message_of([&] { nowhere.create(MASTER); }).startsWith(QStringLiteral("ذخیره گاوصندوق ممکن نشد: ")));
    EXPECT_FALSE(nowhere.is_unlocked());
}

TEST_F(VaultTest, BackupAndRestore) {
    PasswordVault vault(path());
    const QString backup = dir.filePath("backup.vault");
    // backup_to before any vault exists throws a message of its own rather than copying nothing.
    EXPECT_EQ(message_of([&] { vault.backup_to(backup); }), QStringLiteral("هنوز گاوصندوقی ساخته نشده است"));

    vault.create(MASTER);
    vault.entries = {entry("one", "", "", "", 1), entry("two", "", "", "", 2), entry("three", "", "", "", 3)};
    vault.save();
    vault.lock(); // a backup needs no open vault
    vault.backup_to(backup);
    // The backup is a byte copy that also carries over the modification time.
    EXPECT_EQ(read_bytes(backup), read_bytes(path()));
    EXPECT_EQ(QFileInfo(backup).lastModified(), QFileInfo(path()).lastModified());

    // The vault moves on under another password with other entries.
    vault.unlock(MASTER);
    vault.entries = {entry("later", "", "", "", 4)};
    vault.change_master(QStringLiteral("newer master"));
    const QByteArray current = read_bytes(path());

    // A wrong password for the backup leaves the current file and a locked vault.
    EXPECT_EQ(message_of([&] { vault.restore_from(backup, QStringLiteral("newer master")); }),
              QStringLiteral("بازگرداندن نشد:\n") + WRONG_PASSWORD);
    // The backup was made under MASTER, so "newer master" is wrong for it. restore_from leaves the
    // vault locked even though it was open before the call, and the current file stays as it was.
    // A missing source fails with the same restore prefix.
    EXPECT_FALSE(vault.is_unlocked());
    EXPECT_EQ(read_bytes(path()), current);
    EXPECT_TRUE(message_of([&] {
                    vault.restore_from(dir.filePath("none.vault"), MASTER);
                }).startsWith(QStringLiteral("بازگرداندن نشد:\n")));
    EXPECT_EQ(read_bytes(path()), current);

    // Success returns the restored entry count (3), unlocks the vault, and makes the vault file a
    // 0600 byte copy of the backup. Later saves then use the backup's master.
    EXPECT_EQ(vault.restore_from(backup, MASTER), 3);
    EXPECT_TRUE(vault.is_unlocked());
    EXPECT_EQ(vault.entries.size(), 3);
    EXPECT_EQ(read_bytes(path()), read_bytes(backup));
    EXPECT_EQ(unix_permissions(path()), owner_only());
    vault.save(); // saves under the backup's password
    PasswordVault again(path());
    again.unlock(MASTER);
    EXPECT_EQ(again.entries.size(), 3);
}

TEST_F(VaultTest, CsvExportNeedsAnOpenVault) {
    PasswordVault vault(path());
    // On a locked vault export_csv gives the not-open message. Once open, a missing target folder
    // gives the export-failed prefix with detail after a newline.
    EXPECT_EQ(message_of([&] { vault.export_csv(dir.filePath("x.csv")); }), NOT_OPEN);
    vault.create(MASTER);
    const QString message = message_of([&] { vault.export_csv(dir.filePath("missing/x.csv")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("خروجی گرفته نشد:\n"))) << message.toStdString();
}

TEST_F(VaultTest, BackupAndExportNeverOverwriteTheVault) {
    PasswordVault vault(path());
    vault.create(MASTER);
    VaultEntry bank;
    bank.title = QStringLiteral("bank");
    bank.username = QStringLiteral("me");
    bank.password = QStringLiteral("hunter2");
    vault.entries.append(bank);
    vault.save();
    // alias.vault is a symlink to the vault. The vault path, the same path through "./", and the
    // link must each be refused with some message by both outputs, so the stored password survives
    // unchanged.
    QFile::link(path(), dir.filePath("alias.vault"));
    for (const QString& target : {path(), dir.filePath("./passwords.vault"), dir.filePath("alias.vault")}) {
        EXPECT_FALSE(message_of([&] { vault.export_csv(target); }).isEmpty()) << target.toStdString();
        EXPECT_FALSE(message_of([&] { vault.backup_to(target); }).isEmpty()) << target.toStdString();
    }
    PasswordVault again(path());
    again.unlock(MASTER);
    ASSERT_EQ(again.entries.size(), 1);
    EXPECT_EQ(again.entries[0].password, QStringLiteral("hunter2"));
}

TEST_F(VaultTest, AbandonedTemporariesAreRemovedFreshOnesKept) {
    // Writes a file and sets its modification time age_seconds into the past.
    auto make = [&](const char* name, qint64 age_seconds) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old ciphertext");
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-age_seconds), QFileDevice::FileModificationTime);
        f.close();
    };
    make(".passwords.vault.tavindo-tmp.aB3xYz", 2 * 3600); // left by a crash long ago
    make(".passwords.vault.tavindo-tmp.Qw12er", 0);        // fresh, but no writer holds the vault's lock
    make(".other.txt.tavindo-tmp.Qw12er", 60);             // another file's: its writer may still use it
    make("passwords.tmp.aB3xYz", 2 * 3600);                 // a user's file that only looks like one
    make("out.tmp.backup", 2 * 3600);
    make("other.tmp.aB3xYz", 2 * 3600);
    // create must remove both temporaries named after this vault, the old one and the fresh one,
    // and keep every other file, including names that only look similar.
    PasswordVault vault(path());
    vault.create(MASTER);
    EXPECT_FALSE(QFile::exists(dir.filePath(".passwords.vault.tavindo-tmp.aB3xYz")));
    EXPECT_FALSE(QFile::exists(dir.filePath(".passwords.vault.tavindo-tmp.Qw12er")));
    for (const char* kept :
         {".other.txt.tavindo-tmp.Qw12er", "passwords.tmp.aB3xYz", "out.tmp.backup", "other.tmp.aB3xYz"})
        EXPECT_TRUE(QFile::exists(dir.filePath(kept))) << kept;
}

TEST_F(VaultTest, SavingThroughALinkKeepsTheLink) {
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("synced.vault");
    {
        PasswordVault vault(real);
        vault.create(MASTER);
    }
    // path() becomes a symlink to a vault in another folder. Saving through it must keep the link
    // in place and write the new entry into the target file.
    ASSERT_TRUE(QFile::link(real, path()));
    PasswordVault vault(path());
    vault.unlock(MASTER);
    VaultEntry mail;
    mail.title = QStringLiteral("mail");
    vault.entries.append(mail);
    vault.save();
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    PasswordVault target(real);
    target.unlock(MASTER);
    EXPECT_EQ(target.entries.size(), 1);
}

TEST(VaultFixture, OpensTheFileWrittenByTheIndependentScript) {
    // Written by tests/security/vault_interop.py make-fixture.
    const QString data = QStringLiteral(TAVINDO_TEST_DATA "/security/");
    // TAVINDO_TEST_DATA is a compile-time path. The unlocked entries must serialize to exactly the
    // fixture's plaintext, which ties vault_entries_json to the independent writer byte for byte.
    PasswordVault vault(data + "python_written.vault");
    vault.unlock(QStringLiteral("گذرواژه اصلی ۱۲۳"));
    const QByteArray expected = read_bytes(data + "python_written.plain.json");
    EXPECT_EQ(vault_entries_json(vault.entries), expected.toStdString());
    ASSERT_EQ(vault.entries.size(), 3);
    EXPECT_EQ(vault.entries[0].title, QStringLiteral("ایمیل کاری"));
    // A temporary PasswordVault is enough to check that a wrong password reads as such on this
    // file too.
    EXPECT_EQ(message_of([&] { PasswordVault(data + "python_written.vault").unlock(QStringLiteral("wrong one")); }),
              WRONG_PASSWORD);
}

TEST(VaultThrottle, WaitingTimeGrowsAfterThreeFailures) {
    // Penalty by failure count: none for 0 to 2 failures, then 1 second at 3, doubling to 2, 4, 8
    // and 16, capped at 30. The cap still holds at 100 failures.
    const int expected[] = {0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30};
    for (int f = 0; f < int(std::size(expected)); ++f)
        EXPECT_EQ(vault_penalty_seconds(f), expected[f]) << f;
    EXPECT_EQ(vault_penalty_seconds(100), 30);

    VaultUnlockThrottle t;
    for (int i = 0; i < 2; ++i)
        t.record_failure(100.0);
    EXPECT_EQ(t.remaining(100.0), 0.0);
    t.record_failure(100.0); // third failure: one second
    // The third failure at time 100 gives a 1 s wait. At 100.25, 0.75 s remain and 1 is shown; at
    // 101 nothing remains.
    EXPECT_DOUBLE_EQ(t.remaining(100.25), 0.75);
    EXPECT_EQ(t.seconds_to_show(100.25), 1);
    EXPECT_EQ(t.remaining(101.0), 0.0);
    t.record_failure(200.0); // fourth: two seconds
    // The fourth failure at 200 gives a 2 s wait. The shown values (1 for 0.75 remaining, 3 for
    // 2.0, 2 for 1.5) all equal the floor of the remaining time plus one.
    EXPECT_EQ(t.seconds_to_show(200.0), 3);
    EXPECT_EQ(t.seconds_to_show(200.5), 2);
    // reset clears the failure count and any wait still running.
    t.reset();
    EXPECT_EQ(t.failures, 0);
    EXPECT_EQ(t.remaining(200.0), 0.0);
}

TEST_F(VaultTest, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
    const QString fifo = dir.filePath("fifo.vault");
    // A FIFO with mode 0600, the fixture folder, and later /dev/null must each be refused as not a
    // regular file. They are tried as unlock source, restore source, and export and backup
    // targets.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PasswordVault reader(fifo);
    EXPECT_TRUE(message_of([&] { reader.unlock(MASTER); }).contains(QStringLiteral("فایل معمولی نیست")));
    PasswordVault restorer(path());
    EXPECT_TRUE(message_of([&] { restorer.restore_from(fifo, MASTER); }).contains(QStringLiteral("فایل معمولی نیست")));
    EXPECT_TRUE(message_of([&] { PasswordVault(dir.path()).unlock(MASTER); }).contains(QStringLiteral("فایل معمولی نیست")));

    PasswordVault vault(path());
    vault.create(MASTER);
    vault.entries = {entry("t", "u", "p", "n", 2.0)};
    vault.save();
    for (const QString& target : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        EXPECT_TRUE(message_of([&] { vault.export_csv(target); }).contains(QStringLiteral("فایل معمولی نیست")))
            << target.toStdString();
        EXPECT_TRUE(message_of([&] { vault.backup_to(target); }).contains(QStringLiteral("فایل معمولی نیست")))
            << target.toStdString();
    }
    QFileInfo null_device(QStringLiteral("/dev/null"));
    // Confirms that /dev/null really is not a regular file here, so the refusals above are checked
    // against a true non-file.
    EXPECT_FALSE(null_device.isFile());
}

TEST(VaultMerge, ThreeWayByEntries) {
    const VaultEntry a = entry("a", "", "1", "", 1), b = entry("b", "", "2", "", 2), c = entry("c", "", "3", "", 3),
                     d = entry("d", "", "4", "", 4), b2 = entry("b", "", "22", "", 2);
    struct Case {
        const char* name;
        QList<VaultEntry> base, mine, theirs, expected;
    };
    // Three-way merge of whole entries, with base as the common ancestor. Every case fits one
    // rule: take theirs, drop what mine removed from base, then append my entries that are in
    // neither base nor theirs. For example, base {a}, mine {a,b} and theirs {a,c} give {a,c,b}. An
    // edited b2 counts as b removed plus b2 added, so it lands after d.
    const Case cases[] = {
        {"both add", {a}, {a, b}, {a, c}, {a, c, b}},
        {"I remove, they add", {a, b}, {a}, {a, b, c}, {a, c}},
        {"they remove, I add", {a, b}, {a, b, c}, {a}, {a, c}},
        {"I edit, they add", {a, b}, {a, b2}, {a, b, d}, {a, d, b2}},
        {"both add the same", {a}, {a, b}, {a, b}, {a, b}},
        {"nothing of mine", {a}, {a}, {a, c}, {a, c}},
        {"both remove", {a, b}, {a}, {a}, {a}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(merge_vault_entries(k.base, k.mine, k.theirs), k.expected) << k.name;
}

TEST_F(VaultTest, SaveKeepsWhatAnotherWriterSavedMeanwhile) {
    PasswordVault first(path());
    first.create(MASTER);
    first.entries = {entry("a", "", "1", "", 1)};
    first.save();

    // second unlocks before first's next save, so its entries become stale.
    PasswordVault second(path());
    second.unlock(MASTER);
    first.entries.append(entry("from first", "", "x", "", 5));
    first.save();
    // first saves onto the file it last wrote, so no merge is reported.
    EXPECT_FALSE(first.last_save_merged());

    second.entries.append(entry("from second", "", "y", "", 6));
    // second's save must merge instead of overwriting. The file ends up with all three titles in
    // that order, second's in-memory list grows to 3, and last_save_merged reports the merge.
    second.save();
    EXPECT_TRUE(second.last_save_merged());
    PasswordVault check(path());
    check.unlock(MASTER);
    QStringList titles;
    for (const VaultEntry& e : check.entries)
        titles << e.title;
    EXPECT_EQ(titles, QStringList({"a", "from first", "from second"}));
    EXPECT_EQ(second.entries.size(), 3);

    // Another writer changed the master password meanwhile: nothing is written, the user is told.
    first.change_master(QStringLiteral("another master"));
    const QByteArray before = read_bytes(path());
    second.entries.append(entry("lost?", "", "z", "", 7));
    // When the file's master no longer matches the open vault's, save throws with the checked
    // phrase in its message, and the file bytes stay exactly as first left them.
    EXPECT_TRUE(message_of([&] { second.save(); }).contains(QStringLiteral("جای دیگری")));
    EXPECT_EQ(read_bytes(path()), before);
}

TEST_F(VaultTest, RestoreFromADamagedBackupOrIntoAFailingReplaceKeepsTheVault) {
    PasswordVault vault(path());
    vault.create(MASTER);
    vault.entries = {entry("kept", "", "", "", 1)};
    vault.save();
    const QString backup = dir.filePath("backup.vault");
    vault.backup_to(backup);
    const QByteArray current = read_bytes(path());

    // An emptied salt makes the backup damaged. The restore must report the restore prefix plus
    // the damaged message, lock the vault and leave the vault file as it was.
    ordered_json m = members(backup);
    m["salt"] = "";
    write_bytes(backup, QByteArray::fromStdString(m.dump()));
    EXPECT_EQ(message_of([&] { vault.restore_from(backup, MASTER); }), QStringLiteral("بازگرداندن نشد:\n") + DAMAGED);
    EXPECT_FALSE(vault.is_unlocked());
    EXPECT_EQ(read_bytes(path()), current);

    // The final replace fails (the vault's path is now a folder): nothing is replaced, the vault stays locked.
    vault.backup_to(dir.filePath("good.vault"));
    const QString folder_path = dir.filePath("folder.vault");
    ASSERT_TRUE(QDir().mkpath(folder_path));
    PasswordVault into_folder(folder_path);
    EXPECT_TRUE(message_of([&] { into_folder.restore_from(dir.filePath("good.vault"), MASTER); })
                    .startsWith(QStringLiteral("بازگرداندن نشد:\n")));
    EXPECT_FALSE(into_folder.is_unlocked());
    // The failed restore must leave the folder standing and the target object locked.
    EXPECT_TRUE(QFileInfo(folder_path).isDir());
}
