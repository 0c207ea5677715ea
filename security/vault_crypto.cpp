/*
 * Wraps the libsodium calls the vault format needs behind byte-span interfaces, and each one calls
 * ensure_sodium before it touches the library. Empty inputs are dealt with before libsodium sees
 * them: they are replaced by a one-byte dummy pointer, skipped, or answered without a call.
 * Failures come back as a false return, and scrypt also zeroes its output, rather than as
 * exceptions.
 */
#include "security/vault_crypto.h"

#include "security/secure_memory.h"

#include <sodium.h>

namespace tavindo {

bool scrypt_derive(ByteSpan password, ByteSpan salt, std::uint64_t n, std::uint32_t r, std::uint32_t p,
                   unsigned char* out, std::size_t out_size) {
    ensure_sodium();
    // libsodium reads no byte of an empty input, but it wants valid pointers.
    static const unsigned char empty = 0;
    const int rc =
        crypto_pwhash_scryptsalsa208sha256_ll(password.size ? password.data : &empty, password.size,
                                              salt.size ? salt.data : &empty, salt.size, n, r, p, out, out_size);
    // A refused parameter set must not leave a partial key behind, so the whole output is zeroed
    // before failure is reported.
    if (rc != 0) {
        sodium_memzero(out, out_size);
        return false;
    }
    return true;
}

void chacha20_xor(unsigned char* out, const unsigned char* in, std::size_t size, const unsigned char nonce[12],
                  std::uint32_t counter, const unsigned char key[32]) {
    static_assert(crypto_stream_chacha20_ietf_NONCEBYTES == 12 && crypto_stream_chacha20_ietf_KEYBYTES == 32);
    ensure_sodium();
    if (size == 0)
        return;
    crypto_stream_chacha20_ietf_xor_ic(out, in, size, nonce, counter, key);
}

void hmac_sha256(ByteSpan key, std::initializer_list<ByteSpan> parts, unsigned char out[32]) {
    static_assert(crypto_auth_hmacsha256_BYTES == 32);
    ensure_sodium();
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data, key.size);
    for (const ByteSpan& part : parts) {
        if (part.size)
            crypto_auth_hmacsha256_update(&state, part.data, part.size);
    }
    crypto_auth_hmacsha256_final(&state, out);
    // The HMAC state holds material derived from the key, so it is wiped before the stack frame is
    // reused.
    sodium_memzero(&state, sizeof state);
}

bool constant_time_equal(ByteSpan a, ByteSpan b) {
    ensure_sodium();
    // Lengths are compared in ordinary time first, so sodium_memcmp only ever runs over inputs of
    // equal length.
    if (a.size != b.size)
        return false;
    if (a.size == 0)
        return true;
    return sodium_memcmp(a.data, b.data, a.size) == 0;
}

QByteArray random_bytes(std::size_t size) {
    ensure_sodium();
    QByteArray out(int(size), '\0');
    if (size)
        randombytes_buf(out.data(), size);
    return out;
}

QByteArray base64_encode(ByteSpan bytes) {
    ensure_sodium();
    const std::size_t encoded = sodium_base64_ENCODED_LEN(bytes.size, sodium_base64_VARIANT_ORIGINAL);
    // ENCODED_LEN counts the trailing NUL: 3 bytes give 4 characters plus 1, so chop(1) leaves
    // exactly the Base64 text.
    QByteArray out(int(encoded), '\0'); // includes the terminating zero
    sodium_bin2base64(out.data(), encoded, bytes.data, bytes.size, sodium_base64_VARIANT_ORIGINAL);
    out.chop(1);
    return out;
}

bool base64_decode_strict(const std::string& text, QByteArray& out) {
    ensure_sodium();
    out.clear();
    // Padded Base64 is always a multiple of 4 characters, and an empty text decodes to no bytes.
    if (text.size() % 4 != 0)
        return false;
    if (text.empty())
        return true;
    // Every 4 characters carry at most 3 bytes: "QQ==" gets a 3-byte buffer, writes 1 byte and is
    // truncated to 1.
    QByteArray buffer(int(text.size() / 4 * 3), '\0');
    std::size_t written = 0;
    const char* end = nullptr;
    const int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(buffer.data()), std::size_t(buffer.size()),
                                     text.data(), text.size(), nullptr, &written, &end, sodium_base64_VARIANT_ORIGINAL);
    // Anything libsodium did not consume counts as trailing text and fails the decode.
    if (rc != 0 || end != text.data() + text.size())
        return false;
    buffer.truncate(int(written));
    out = buffer;
    return true;
}

} // namespace tavindo
