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

// Largest vault (or backup) file that is read: beyond it the file is damaged.
constexpr qint64 VAULT_MAX_FILE_BYTES = 64 * 1024 * 1024;

// <app data>/passwords.vault
QString vault_file_path();

// What identifies the bytes of the vault file as they were read or written.
struct VaultFileStamp {
    bool present = false;
    qint64 size = 0;
    qint64 mtime_ns = 0;
    QByteArray hash; // SHA-256 of the bytes
    bool operator==(const VaultFileStamp& o) const {
        return present == o.present && size == o.size && mtime_ns == o.mtime_ns && hash == o.hash;
    }
    bool operator!=(const VaultFileStamp& o) const { return !(*this == o); }
};

class PasswordVault;

// Holds the advisory lock of a vault (flock on "<vault>.lock") for a whole read-modify-write. Every writer
// of the vault takes it; save() takes it itself, so a guard is needed only to read and write under one lock.
class VaultUpdateLock {
public:
    explicit VaultUpdateLock(PasswordVault& vault); // waits for the lock; throws VaultError
    ~VaultUpdateLock();
    VaultUpdateLock(const VaultUpdateLock&) = delete;
    VaultUpdateLock& operator=(const VaultUpdateLock&) = delete;

private:
    PasswordVault& vault_;
};

// Three-way merge of entry lists: `theirs` without the entries that `mine` removed from `base`, then the
// entries that `mine` added to `base` (entries compare by all their members; counted as a multiset).
QList<VaultEntry> merge_vault_entries(const QList<VaultEntry>& base, const QList<VaultEntry>& mine,
                                      const QList<VaultEntry>& theirs);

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
    // atomically, under the vault's lock. When the file changed since it was unlocked (another program or
    // window saved meanwhile), it is read again and this vault's changes are merged into it
    // (merge_vault_entries) so the other writer's entries are kept; `entries` then holds the merged list and
    // last_save_merged() is true. When the changed file does not open with the held password, nothing is
    // written and a VaultError says so. A failure leaves the previous file as it is.
    void save();
    bool last_save_merged() const { return merged_; }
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
    friend class VaultUpdateLock;
    void _write(const SecretBytes& master, const QList<VaultEntry>& list);
    void _merge_if_changed();
    void _remember_loaded();
    void _acquire_file_lock();
    void _release_file_lock();

    QString path_;
    SecretBytes master_; // UTF-8 bytes of the master password while unlocked
    bool unlocked_ = false;
    bool merged_ = false;
    VaultFileStamp stamp_;      // the file as last read or written by this vault
    QList<VaultEntry> base_;    // the entries as last read or written
    int lock_fd_ = -1;
    int lock_depth_ = 0;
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
