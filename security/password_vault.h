#pragma once
// The encrypted password vault: one file, opened with a master password that is never stored.
//
// File: one line of UTF-8 JSON, no final line break, ", " and ": " as separators:
//   {"version": 1, "salt": B64(16 bytes), "nonce": B64(12 bytes), "data": B64(ciphertext), "mac": B64(32 bytes)}
// scrypt(master UTF-8, salt, N 16384, r 8, p 1) -> 64 bytes: [0,32) ChaCha20 key, [32,64) HMAC key.
// data = plaintext XOR ChaCha20 (RFC 8439, 12-byte nonce, first block counter 1);
// mac = HMAC-SHA256(mac key, salt || nonce || data). The plaintext is vault_entries_json(entries).

#include "common/user_error.h"
#include "security/secure_memory.h"
#include "security/vault_entry.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace tavindo {

constexpr int VAULT_VERSION = 1;
constexpr int VAULT_MIN_MASTER_LENGTH = 8; // code points
constexpr std::uint64_t _SCRYPT_N = 16384;
constexpr std::uint32_t _SCRYPT_R = 8;
constexpr std::uint32_t _SCRYPT_P = 1;
constexpr std::size_t _SCRYPT_MAX_MEMORY = 67108864; // 64 MiB ceiling; these parameters use 16 MiB
constexpr std::size_t VAULT_SALT_BYTES = 16;
constexpr std::size_t VAULT_NONCE_BYTES = 12;
constexpr std::size_t VAULT_KEY_BYTES = 64;
constexpr std::size_t VAULT_MAC_BYTES = 32;
static_assert(128 * _SCRYPT_N * _SCRYPT_R * _SCRYPT_P <= _SCRYPT_MAX_MEMORY);

// The single error kind of the vault; the message is shown to the user unchanged. It never holds a secret.
class VaultError : public UserError {
public:
    using UserError::UserError;
};

// <app data>/passwords.vault
QString vault_file_path();

// "رمز اصلی باید حداقل ۸ نویسه باشد"
QString vault_min_length_message();

class PasswordVault {
public:
    explicit PasswordVault(const QString& path = vault_file_path());
    ~PasswordVault(); // locks (wipes the master password and, where unshared, the entry texts)
    PasswordVault(const PasswordVault&) = delete;
    PasswordVault& operator=(const PasswordVault&) = delete;

    // While unlocked: the entries in file order; the caller adds, replaces and removes elements and then
    // calls save(). Always empty while locked.
    QList<VaultEntry> entries;

    const QString& path() const { return path_; }
    bool exists() const;
    bool is_unlocked() const { return unlocked_; }

    // Refuses a master password shorter than VAULT_MIN_MASTER_LENGTH code points and an existing vault
    // file; otherwise holds the password, empties the entries and saves. On failure nothing changes.
    void create(const QString& master_password);
    // Reads and verifies the file; on success holds the password and replaces the entries. On failure
    // nothing changes.
    void unlock(const QString& master_password);
    // Forgets the master password and empties the entries; touches no file.
    void lock();
    // Encrypts the entries under the held password with a fresh salt and nonce and replaces the file
    // atomically. A failure leaves the previous file and the in-memory entries as they are.
    void save();
    // Holds the new password and saves; when the save fails the previous password is held again.
    void change_master(const QString& new_password);

    // Copies the vault file byte for byte (with its times) to `target_path` through an atomic owner-only
    // write. The vault need not be open.
    void backup_to(const QString& target_path) const;
    // Locks, replaces the vault file atomically with the backup's bytes and unlocks it with
    // `master_password` (the backup's). Returns the number of entries. On failure the vault stays locked,
    // and when the replace itself failed the previous file is intact.
    int restore_from(const QString& backup_path, const QString& master_password);
    // Writes vault_csv_bytes(entries) to `target_path` (owner-only, atomic). Needs the vault open.
    void export_csv(const QString& target_path) const;

private:
    void _write(const SecretBytes& master, const QList<VaultEntry>& list);

    QString path_;
    SecretBytes master_; // UTF-8 bytes of the master password while unlocked
    bool unlocked_ = false;
};

// Waiting time after failed unlocks, kept by the vault page for the run.
constexpr int VAULT_PENALTY_AFTER = 3;
constexpr int VAULT_PENALTY_MAX_SECONDS = 30;

// 0 below VAULT_PENALTY_AFTER failures, then min(30, 2^(failures - 3)) seconds.
int vault_penalty_seconds(int failures);

struct VaultUnlockThrottle {
    int failures = 0;
    double last_failure = 0; // monotonic seconds

    // Seconds still to wait at monotonic time `now`; 0 when an attempt is allowed.
    double remaining(double now) const;
    // The number named in the waiting message: the whole seconds remaining plus one.
    int seconds_to_show(double now) const;
    void record_failure(double now);
    void reset() { failures = 0; }
};

} // namespace tavindo
