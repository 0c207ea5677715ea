#pragma once
// Memory for secrets: libsodium-guarded, locked against swapping and wiped when released.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace tavindo {

// Initialises libsodium once for the process (thread-safe); throws std::runtime_error when it cannot.
void ensure_sodium();

// A fixed-size byte buffer in sodium_malloc memory (guard pages, mlock), zeroed on release.
// Movable, not copyable. A default-constructed buffer is empty.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    SecretBytes(const void* data, std::size_t size);
    ~SecretBytes();

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // The UTF-8 bytes of `text`; the temporary UTF-8 copy is wiped.
    static SecretBytes from_utf8(const QString& text);

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    const char* chars() const { return reinterpret_cast<const char*>(data_); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Number of Unicode code points, counting UTF-8 lead bytes (the buffer is expected to be UTF-8).
    int utf8_code_point_count() const;
    SecretBytes copy() const { return SecretBytes(data_, size_); }
    void clear();

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Overwrites the bytes of a string in place when no other copy shares them (best effort: shared data is
// left alone so that other holders are not changed behind their back).
void wipe_string(QString& text);
void wipe_bytes(QByteArray& bytes);
void wipe_bytes(std::string& bytes);

} // namespace tavindo
