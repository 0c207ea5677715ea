/*
 * Keeps secrets in libsodium's guarded allocations and wipes the temporary Qt and standard strings
 * that carried them. Every entry point calls ensure_sodium first, so the library is initialised
 * before any sodium call. SecretBytes owns one allocation at a time; clear() releases it, and the
 * destructor and move assignment both call clear() before the buffer is dropped or replaced.
 */
#include "security/secure_memory.h"

#include <cstring>
#include <new>
#include <sodium.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavindo {

void ensure_sodium() {
    // sodium_init is itself thread-safe and idempotent; the static makes later calls free.
    static const int result = sodium_init();
    if (result < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

SecretBytes::SecretBytes(std::size_t size) {
    ensure_sodium();
    // sodium_malloc(0) is valid, but an empty buffer needs no allocation at all.
    if (size == 0)
        return;
    data_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (!data_)
        throw std::bad_alloc();
    size_ = size;
    sodium_memzero(data_, size_);
}

SecretBytes::SecretBytes(const void* data, std::size_t size) : SecretBytes(size) {
    if (size)
        std::memcpy(data_, data, size);
}

SecretBytes::~SecretBytes() {
    clear();
}

// The source is left null and zero-sized, so its destructor frees nothing.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes SecretBytes::from_utf8(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    SecretBytes result(utf8.constData(), std::size_t(utf8.size()));
    wipe_bytes(utf8);
    return result;
}

int SecretBytes::utf8_code_point_count() const {
    int count = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        // Continuation bytes have the form 10xxxxxx and every other byte starts a code point, so
        // "é" (C3 A9) counts as 1.
        if ((data_[i] & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

void SecretBytes::clear() {
    if (data_)
        sodium_free(data_); // zeroes the memory before releasing it
    data_ = nullptr;
    size_ = 0;
}

void wipe_string(QString& text) {
    if (!text.isEmpty() && text.isDetached())
        sodium_memzero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    // The string is cleared even when its data is shared, so this handle drops its reference
    // either way.
    text.clear();
}

void wipe_bytes(QByteArray& bytes) {
    if (!bytes.isEmpty() && bytes.isDetached())
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

void wipe_bytes(std::string& bytes) {
    if (!bytes.empty())
        sodium_memzero(&bytes[0], bytes.size());
    bytes.clear();
}

} // namespace tavindo
