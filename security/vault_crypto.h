#pragma once
// The cryptographic primitives of the vault file, as thin checked wrappers around libsodium:
// scrypt (RFC 7914), ChaCha20 (RFC 8439), HMAC-SHA256 (RFC 2104/4231), a CSPRNG and strict Base64.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavindo {

struct ByteSpan {
    const unsigned char* data;
    std::size_t size;
    ByteSpan(const unsigned char* d, std::size_t n) : data(d), size(n) {}
    ByteSpan(const QByteArray& bytes)
        : data(reinterpret_cast<const unsigned char*>(bytes.constData())), size(std::size_t(bytes.size())) {}
};

// scrypt with cost N, block size r, parallelism p into out[0..out_size). Returns false when the
// parameters are refused or memory is short (the output is then zeroed).
bool scrypt_derive(ByteSpan password, ByteSpan salt, std::uint64_t n, std::uint32_t r, std::uint32_t p,
                   unsigned char* out, std::size_t out_size);

// out = in XOR ChaCha20 key stream (32-byte key, 12-byte nonce, first block counter `counter`).
// `out` may equal `in`.
void chacha20_xor(unsigned char* out, const unsigned char* in, std::size_t size, const unsigned char nonce[12],
                  std::uint32_t counter, const unsigned char key[32]);

// HMAC-SHA256 of the concatenation of `parts` under a key of any length.
void hmac_sha256(ByteSpan key, std::initializer_list<ByteSpan> parts, unsigned char out[32]);

// Equality of two byte strings in time independent of their content (lengths are not secret).
bool constant_time_equal(ByteSpan a, ByteSpan b);

// `size` bytes from the operating system's CSPRNG.
QByteArray random_bytes(std::size_t size);

// Standard Base64 alphabet with padding.
QByteArray base64_encode(ByteSpan bytes);
// Strict decoding: only the standard alphabet, correct padding, no white space, no trailing text,
// unused bits zero. Returns false on any deviation.
bool base64_decode_strict(const std::string& text, QByteArray& out);

} // namespace tavindo
