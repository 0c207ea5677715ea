/*
 * Checks the vault's primitives against fixed vectors: scrypt key derivation, the ChaCha20 stream
 * cipher, HMAC-SHA256, constant-time comparison, random bytes and strict Base64. Each test calls
 * the free functions from vault_crypto.h directly. There is no fixture or shared state, so the
 * tests can run in any order. Byte results are compared as lowercase hex through the two helpers
 * below, so a failure prints readable digits instead of raw bytes.
 */
#include "security/vault_crypto.h"

#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// QByteArray::fromHex skips characters that are not hex digits instead of failing, so a typo in a
// vector only shows up later as a wrong comparison.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Wraps a raw output buffer and renders it as lowercase hex so it compares directly with the
// expected strings; the size is narrowed to int, and every buffer passed here is 32 or 64 bytes.
QByteArray to_hex(const unsigned char* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), int(size)).toHex();
}

// One scrypt vector: password and salt as C strings, cost n, block size r, parallelism p, and the
// expected 64-byte key as 128 hex digits.
struct ScryptCase {
    const char* password;
    const char* salt;
    std::uint64_t n;
    std::uint32_t r, p;
    const char* expected_hex;
};

// RFC 7914 section 12 (the 1 GiB case is left out).
const ScryptCase SCRYPT_CASES[] = {
    {"", "", 16, 1, 1,
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"password", "NaCl", 1024, 8, 16,
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
     "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    {"pleaseletmein", "SodiumChloride", 16384, 8, 1, // the vault's own parameters
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
     "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887"},
};

} // namespace

// Derives 64 bytes for each vector. ASSERT stops the test at the first case whose derivation
// reports failure, while a wrong key only marks that case and moves on. Streaming the password
// into the message names the failing case.
TEST(VaultCrypto, ScryptMatchesRfc7914) {
    for (const ScryptCase& c : SCRYPT_CASES) {
        unsigned char out[64];
        ASSERT_TRUE(scrypt_derive(QByteArray(c.password), QByteArray(c.salt), c.n, c.r, c.p, out, sizeof out))
            << c.password;
        EXPECT_EQ(to_hex(out, sizeof out), QByteArray(c.expected_hex)) << c.password;
    }
}

// The test requires a plain false return for a cost that is not a power of two: 1000 lies between
// 2^9 = 512 and 2^10 = 1024.
TEST(VaultCrypto, ScryptRefusesInvalidCost) {
    unsigned char out[64];
    EXPECT_FALSE(scrypt_derive(QByteArray("pw"), QByteArray("salt"), 1000, 8, 1, out, sizeof out)); // not 2^k
}

// Encrypts the sample text once and compares it with the vector. It then runs the cipher over its
// own output with the same key and nonce: XOR with the same keystream must restore the plaintext.
TEST(VaultCrypto, ChaCha20MatchesRfc8439Section242) {
    // The key bytes run 0x00, 0x01, and so on up to 0x1f, in order.
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i)
        key[i] = char(i);
    const QByteArray nonce = hex("000000000000004a00000000");
    const QByteArray plain("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                           "future, sunscreen would be it.");
    const QByteArray expected = hex("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
                                    "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
                                    "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
                                    "5af90bbf74a35be6b40b8eedf2785e42874d");
    // Views a QByteArray's bytes as unsigned char for the pointer-based cipher interface; the
    // pointer stays valid only while that array is alive and unmodified.
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };

    QByteArray out(plain.size(), '\0');
    chacha20_xor(reinterpret_cast<unsigned char*>(out.data()), u(plain), std::size_t(plain.size()), u(nonce), 1,
                 u(key));
    EXPECT_EQ(out.toHex(), expected.toHex());

    // In place, and back again.
    chacha20_xor(reinterpret_cast<unsigned char*>(out.data()), u(out), std::size_t(out.size()), u(nonce), 1, u(key));
    EXPECT_EQ(out, plain);
}

// Four keyed-MAC vectors. The last has a 131-byte key, longer than the 64-byte SHA-256 block, so
// the key is hashed first. Each case also checks that the list argument is treated as one
// concatenated message.
TEST(VaultCrypto, HmacSha256MatchesRfc4231) {
    struct Case {
        QByteArray key, data;
        const char* expected;
    };
    const Case cases[] = {
        {QByteArray(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        unsigned char out[32];
        hmac_sha256(c.key, {c.data}, out);
        EXPECT_EQ(to_hex(out, 32), QByteArray(c.expected)) << c.data.toStdString();
        // The MAC of a message given in pieces equals the MAC of the whole.
        unsigned char split[32];
        // Splits after the third byte and puts an empty piece between the halves: "Hi There"
        // becomes "Hi ", "" and "There", and for the 50-byte message the halves are 3 and 47
        // bytes. The empty piece must add nothing.
        hmac_sha256(c.key, {c.data.left(3), QByteArray(), c.data.mid(3)}, split);
        EXPECT_EQ(to_hex(split, 32), QByteArray(c.expected));
    }
}

// Besides equal and differing content, arrays of different length must compare unequal even when
// one is a prefix of the other, as with abc and abcd, and two empty arrays must compare equal.
TEST(VaultCrypto, ConstantTimeEqual) {
    EXPECT_TRUE(constant_time_equal(QByteArray("abc"), QByteArray("abc")));
    EXPECT_FALSE(constant_time_equal(QByteArray("abc"), QByteArray("abd")));
    EXPECT_FALSE(constant_time_equal(QByteArray("abc"), QByteArray("abcd")));
    EXPECT_TRUE(constant_time_equal(QByteArray(), QByteArray()));
}

// This is a probabilistic check: two honest 16-byte draws collide with chance 2^-128, so a failure
// points at the byte source, not at chance.
TEST(VaultCrypto, RandomBytesDiffer) {
    const QByteArray a = random_bytes(16), b = random_bytes(16);
    EXPECT_EQ(a.size(), 16);
    EXPECT_NE(a, b);
}

// Accepts only canonical padded text in the standard alphabet. The rows give the valid forms for 0
// to 3 bytes and the + and / characters, then each kind of deviation that must be refused.
TEST(VaultCrypto, Base64StrictDecoding) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {
        {"", true, ""},
        {"YQ==", true, "a"},
        {"YWI=", true, "ab"},
        {"YWJj", true, "abc"},
        {"+/+/", true, "\xfb\xff\xbf"},
        {"YQ", false, ""},       // padding missing
        {"YQ=", false, ""},      // length not a multiple of 4
        {"YR==", false, ""},     // unused bits set
        {"Y Q==", false, ""},    // white space
        {"YQ==\n", false, ""},   // trailing line break
        {"YQ==YQ==", false, ""}, // text after the padding
        {"-_-_", false, ""},     // URL-safe alphabet
        {"YWJ@", false, ""},     // foreign character
        {"Y===", false, ""},     // too much padding
    };
    for (const Case& c : cases) {
        QByteArray out;
        EXPECT_EQ(base64_decode_strict(c.text, out), c.ok) << c.text;
        // out is only compared on success; for refused inputs the test makes no demand on what out
        // holds.
        if (c.ok) {
            EXPECT_EQ(out, QByteArray(c.bytes)) << c.text;
        }
    }
    EXPECT_EQ(base64_encode(QByteArray("ab")), QByteArray("YWI="));
    // 33 bytes is a multiple of 3, so the encoding is 44 characters with no padding; the round
    // trip goes through the std::string form the decoder also accepts.
    const QByteArray sample = random_bytes(33);
    QByteArray back;
    ASSERT_TRUE(base64_decode_strict(base64_encode(sample).toStdString(), back));
    EXPECT_EQ(back, sample);
}
