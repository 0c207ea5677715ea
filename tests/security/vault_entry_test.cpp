/*
 * Pins down the vault's text formats. python_float_repr must render doubles the way Python's repr
 * does, and vault_entries_json must produce exact JSON text: ", " and ": " separators, and
 * non-ASCII left as raw UTF-8. parse_vault_entries must read that text back as equal entries and
 * refuse every other shape. The CSV export and password masking are held to fixed output.
 */
#include "security/vault_entry.h"

#include <gtest/gtest.h>

using namespace tavindo;

// The cases sit on both sides of the switch to exponent notation. 0.0001 stays fixed but 1e-05
// uses an exponent, and the 16-digit 1234567890123456.0 stays fixed while 1e16 becomes 1e+16.
// Whole numbers keep a trailing .0, and each value uses the fewest digits that read back to the
// same double.
TEST(VaultEntry, FloatTextMatchesPythonRepr) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {1700000000.123456, "1700000000.123456"},
        {1712345678.9, "1712345678.9"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {1e16, "1e+16"},
        {1e22, "1e+22"},
        {12345678901234567890.0, "1.2345678901234567e+19"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(python_float_repr(value), text);
}

TEST(VaultEntry, JsonIsWhatPythonJsonDumpsWrites) {
    EXPECT_EQ(vault_entries_json({}), "[]");

    VaultEntry a;
    a.title = QStringLiteral("a\"b\\c\n\r\t\b\f") + QChar(0x01) + QChar(0x1f) + QChar(0x7f);
    a.username = QStringLiteral("کاربر");
    a.note = QStringLiteral("x");
    a.created_at = 1.5;
    VaultEntry b;
    b.title = QStringLiteral("بانک");
    b.password = QStringLiteral("p") + QChar(0x200C) + QStringLiteral("😀");
    // A zero time must print as 0.0, following python_float_repr, not as 0.
    b.created_at = 0;
    const std::string expected =
        "[{\"title\": \"a\\\"b\\\\c\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\", \"username\": \"کاربر\", \"password\": \"\", "
        "\"note\": \"x\", \"created_at\": 1.5}, "
        "{\"title\": \"بانک\", \"username\": \"\", \"password\": \"p\u200c😀\", \"note\": \"\", \"created_at\": 0.0}]";
    EXPECT_EQ(vault_entries_json({a, b}), expected);

    QList<VaultEntry> back;
    // Parses the expected text itself, so what the writer produces is exactly what the parser
    // accepts.
    ASSERT_TRUE(parse_vault_entries(expected.data(), expected.size(), back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], a);
    EXPECT_EQ(back[1], b);
}

// from_dict keeps a field only when its JSON type matches: a numeric title becomes empty, and a
// string created_at gives 0.0. A non-object gives an entry with time 0.0, and an integer time is
// widened to double. A default-constructed entry, by contrast, takes the current time.
TEST(VaultEntry, FromDictIsDefensive) {
    const auto e = VaultEntry::from_dict(ordered_json::parse(R"({"title": 5, "username": "u", "created_at": "12"})"));
    EXPECT_EQ(e.title, QString());
    EXPECT_EQ(e.username, QStringLiteral("u"));
    EXPECT_EQ(e.password, QString());
    EXPECT_EQ(e.created_at, 0.0);
    EXPECT_EQ(VaultEntry::from_dict(ordered_json::parse("[]")).created_at, 0.0);
    EXPECT_EQ(VaultEntry::from_dict(ordered_json::parse(R"({"created_at": 17})")).created_at, 17.0);

    VaultEntry fresh;
    EXPECT_GT(fresh.created_at, 1.6e9); // the current time by default
    // ordered_json keeps insertion order, so to_dict must insert the keys in the order the JSON
    // text above lists them.
    const ordered_json d = fresh.to_dict();
    std::vector<std::string> keys;
    for (auto it = d.begin(); it != d.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "username", "password", "note", "created_at"}));
}

// Each text must fail and leave out empty. The rows cover empty input, a non-array, non-object
// elements, an unclosed array, a truncated literal, and the invalid UTF-8 byte 0xff inside a
// string.
TEST(VaultEntry, ParseRefusesOtherShapes) {
    for (const char* text :
         {"", "{}", "[1]", "[{}, []]", "[{\"title\": \"a\"}", "nul", "[\"x\"]", "[{\"t\": \"\xff\"}]"}) {
        QList<VaultEntry> out;
        EXPECT_FALSE(parse_vault_entries(text, std::strlen(text), out)) << text;
        EXPECT_TRUE(out.isEmpty());
    }
    QList<VaultEntry> out;
    // An empty object is accepted, and every missing field takes from_dict's default, time 0.0
    // included.
    EXPECT_TRUE(parse_vault_entries("[{}]", 4, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].created_at, 0.0);
}

// A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled, so
// p"w becomes "p""w". Output starts with the UTF-8 byte order mark and ends every row with CRLF,
// even with no entries. Line breaks inside a quoted field are kept as they are, and created_at is
// not exported.
TEST(VaultEntry, CsvQuotesOnlyWhereNeeded) {
    VaultEntry a;
    a.title = QStringLiteral("ایمیل");
    a.username = QStringLiteral("me@example.com");
    a.password = QStringLiteral("p\"w");
    a.note = QStringLiteral("one, two");
    VaultEntry b;
    b.title = QStringLiteral("line\nbreak");
    b.note = QStringLiteral("cr\r");
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "title,username,password,note\r\n"
                                                             "ایمیل,me@example.com,\"p\"\"w\",\"one, two\"\r\n"
                                                             "\"line\nbreak\",,,\"cr\r\"\r\n";
    EXPECT_EQ(vault_csv_bytes({a, b}), expected);
    EXPECT_EQ(vault_csv_bytes({}), QByteArray("\xEF\xBB\xBFtitle,username,password,note\r\n"));
}

// Every non-empty password maps to the same 8 dots, from 1 to 36 characters and including three
// surrogate-pair emoji, so the mask carries no length. Only an empty password shows as empty.
TEST(VaultEntry, MaskedPasswordDoesNotTellTheLength) {
    const QString mask(8, QChar(0x25CF));
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("a"), mask},
        {QStringLiteral("abcdefg"), mask},
        {QStringLiteral("abcdefghijklm"), mask},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"), mask},
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(3), mask},
    };
    for (const auto& [password, shown] : cases)
        EXPECT_EQ(vault_masked_password(password), shown) << password.toStdString();
}
