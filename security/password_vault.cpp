/*
 * Keeps the passwords in one encrypted file. The entries become JSON, which is encrypted with
 * ChaCha20 under scrypt-derived keys, sealed with HMAC-SHA256 and written as a one-line JSON
 * object through an atomic owner-only write. PasswordVault holds the master password bytes, the
 * current entries, and the stamp and entry list it last read or wrote. save and change_master take
 * the flock-based lock file, read the file again, three-way merge when another writer changed it,
 * then write and record the new stamp. The lock counts its depth, so the nested guards in save and
 * _write share one descriptor.
 */
#include "security/password_vault.h"
#include "common/system_errors.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/unicode.h"
#include "security/private_file.h"
#include "security/vault_crypto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavindo {

namespace {

const char* const MSG_READ_FAILED = "فایل گاوصندوق خوانده نشد: ";
const char* const MSG_DAMAGED = "فایل گاوصندوق خراب یا ناشناخته است";
const char* const MSG_WRONG_PASSWORD = "رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است";
const char* const MSG_NEWER_VERSION = "این گاوصندوق را نسخهٔ تازه‌تری از برنامه ساخته است؛ برای باز کردنش برنامه را "
                                      "به‌روز کنید.";
const char* const MSG_NOT_REGULAR = "یک فایل معمولی نیست (پوشه، دستگاه یا لوله است).";
const char* const MSG_TOO_LARGE = "فایل بزرگ‌تر از آن است که گاوصندوق باشد.";
const char* const MSG_CHANGED_ELSEWHERE =
    "گاوصندوق در این فاصله جای دیگری با رمز اصلی دیگری ذخیره شده است؛ تغییر شما ذخیره نشد. گاوصندوق را "
    "قفل کنید و دوباره باز کنید.";
const char* const MSG_UNREADABLE_CONTENT = "محتوای گاوصندوق قابل خواندن نیست";
const char* const MSG_NOT_OPEN = "گاوصندوق باز نیست";
const char* const MSG_SAVE_FAILED = "ذخیره گاوصندوق ممکن نشد: ";
const char* const MSG_ALREADY_EXISTS = "گاوصندوق از قبل وجود دارد";
const char* const MSG_NO_VAULT = "هنوز گاوصندوقی ساخته نشده است";
const char* const MSG_BACKUP_FAILED = "پشتیبانگیری نشد:\n";
const char* const MSG_RESTORE_FAILED = "بازگرداندن نشد:\n";
const char* const MSG_EXPORT_FAILED = "خروجی گرفته نشد:\n";
const char* const MSG_KDF_FAILED = "حافظه کافی برای ساختن کلید نبود";

// Turns the UTF-8 message constants of this file into QString.
QString tr_utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The 64 bytes of key material for `master` and `salt`: [0,32) cipher key, [32,64) MAC key.
bool derive_keys(const SecretBytes& master, const QByteArray& salt, SecretBytes& keys) {
    // Sizing `keys` first lets scrypt fill exactly VAULT_KEY_BYTES (64). Callers turn a false
    // return into MSG_KDF_FAILED.
    keys = SecretBytes(VAULT_KEY_BYTES);
    return scrypt_derive(ByteSpan(master.data(), master.size()), salt, _SCRYPT_N, _SCRYPT_R, _SCRYPT_P, keys.data(),
                         keys.size());
}

// The MAC is keyed by bytes 32..63 of the key material and covers salt, nonce and ciphertext
// together, so a change to any of the three fails verification.
QByteArray compute_mac(const SecretBytes& keys, const QByteArray& salt, const QByteArray& nonce,
                       const QByteArray& data) {
    QByteArray mac(int(VAULT_MAC_BYTES), '\0');
    hmac_sha256(ByteSpan(keys.data() + 32, 32), {salt, nonce, data}, reinterpret_cast<unsigned char*>(mac.data()));
    return mac;
}

// The complete file text for `entries` under `master`; throws VaultError with the save message.
QByteArray encrypt_vault(const SecretBytes& master, const QList<VaultEntry>& entries) {
    // The JSON is copied into SecretBytes and the std::string is wiped at once, so the plaintext
    // stays only in the secret buffer.
    std::string json = vault_entries_json(entries);
    SecretBytes plain(json.data(), json.size());
    wipe_bytes(json);

    // Each save draws a new salt and nonce, so the keys and keystream differ every time, even for
    // the same password and entries.
    const QByteArray salt = random_bytes(VAULT_SALT_BYTES);
    const QByteArray nonce = random_bytes(VAULT_NONCE_BYTES);
    SecretBytes keys;
    if (!derive_keys(master, salt, keys))
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + tr_utf8(MSG_KDF_FAILED));

    QByteArray data(int(plain.size()), '\0');
    // The first block counter is 1. decrypt_vault must use the same counter to get the plaintext
    // back.
    chacha20_xor(reinterpret_cast<unsigned char*>(data.data()), plain.data(), plain.size(),
                 reinterpret_cast<const unsigned char*>(nonce.constData()), 1, keys.data());
    const QByteArray mac = compute_mac(keys, salt, nonce, data);

    QByteArray file;
    // Estimates the 4/3 growth of Base64 plus room for the member names. It only saves
    // reallocations and need not be exact.
    file.reserve(64 + (salt.size() + nonce.size() + data.size() + mac.size()) * 4 / 3 + 16);
    // Built by hand to keep the member order and the ", " and ": " separators of the file format,
    // with no final line break.
    file += "{\"version\": " + QByteArray::number(VAULT_VERSION);
    file += ", \"salt\": \"" + base64_encode(salt);
    file += "\", \"nonce\": \"" + base64_encode(nonce);
    file += "\", \"data\": \"" + base64_encode(data);
    file += "\", \"mac\": \"" + base64_encode(mac);
    file += "\"}";
    return file;
}

// Takes a Base64 text member of the file object; false when missing, not text or not strict Base64.
bool b64_member(const ordered_json& object, const char* key, QByteArray& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    return base64_decode_strict(it->get_ref<const std::string&>(), out);
}

// The entries of a vault file's bytes; throws VaultError with the unlock messages. A file of the wrong shape
// (members missing, of the wrong type or length, an unknown version) is damaged, never a wrong password.
QList<VaultEntry> decrypt_vault(const QByteArray& file, const SecretBytes& master) {
    // A parse failure gives a discarded value, which is not an object, so it is reported as
    // damaged.
    const ordered_json object = parse_json_or_discarded(file);
    if (!object.is_object())
        throw VaultError(tr_utf8(MSG_DAMAGED));
    const auto version = object.find("version");
    if (version == object.end() || !version->is_number_integer())
        throw VaultError(tr_utf8(MSG_DAMAGED));
    // Each version is compared in its own signedness, so a huge unsigned value is never read as a
    // negative int64. Version 2 asks for an update, while version 0 or -1 passes here and is
    // called damaged on the next check.
    if (version->is_number_unsigned() ? version->get<std::uint64_t>() > std::uint64_t(VAULT_VERSION)
                                      : version->get<std::int64_t>() > VAULT_VERSION)
        throw VaultError(tr_utf8(MSG_NEWER_VERSION));
    if (version->get<std::int64_t>() != VAULT_VERSION)
        throw VaultError(tr_utf8(MSG_DAMAGED));
    QByteArray salt, nonce, data, stored_mac;
    // Every member is checked for presence, type and length before any key is derived. A malformed
    // file therefore never costs an scrypt run and never reports a wrong password. An empty data
    // member also counts as damaged.
    if (!b64_member(object, "salt", salt) || !b64_member(object, "nonce", nonce) || !b64_member(object, "data", data) ||
        !b64_member(object, "mac", stored_mac) || salt.size() != int(VAULT_SALT_BYTES) ||
        nonce.size() != int(VAULT_NONCE_BYTES) || stored_mac.size() != int(VAULT_MAC_BYTES) || data.isEmpty())
        throw VaultError(tr_utf8(MSG_DAMAGED));

    SecretBytes keys;
    // An scrypt failure here takes the read prefix, while encrypt_vault uses the save prefix.
    if (!derive_keys(master, salt, keys))
        throw VaultError(tr_utf8(MSG_READ_FAILED) + tr_utf8(MSG_KDF_FAILED));
    // The MAC is checked in constant time before anything is decrypted. A mismatch cannot tell a
    // wrong password from changed bytes, so one message covers both.
    const QByteArray mac = compute_mac(keys, salt, nonce, data);
    if (!constant_time_equal(mac, stored_mac))
        throw VaultError(tr_utf8(MSG_WRONG_PASSWORD));

    SecretBytes plain(std::size_t(data.size()));
    chacha20_xor(plain.data(), reinterpret_cast<const unsigned char*>(data.constData()), plain.size(),
                 reinterpret_cast<const unsigned char*>(nonce.constData()), 1, keys.data());
    QList<VaultEntry> entries;
    // Plaintext that passed the MAC but does not parse as entries gets its own message, apart from
    // both damaged and wrong password.
    if (!parse_vault_entries(plain.chars(), plain.size(), entries))
        throw VaultError(tr_utf8(MSG_UNREADABLE_CONTENT));
    return entries;
}

QString quoted(const QString& path) {
    // Wraps the path, passed through ltr_isolate, in « and », to name the file inside a message.
    return QStringLiteral("«") + ltr_isolate(path) + QStringLiteral("»");
}

// Whole file with its stamp; throws VaultError(prefix + reason). Only a regular file is read (a FIFO or a
// device is refused at once, never waited on), and at most VAULT_MAX_FILE_BYTES of it. A missing file gives
// an absent stamp and no bytes when `missing_ok`.
QByteArray read_file(const QString& path, const QString& prefix, VaultFileStamp* stamp = nullptr,
                     bool missing_ok = false) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, so the S_ISREG check below
    // can refuse it. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // Only ENOENT is forgiven, and only with missing_ok. Every other open error throws.
        if (code == ENOENT && missing_ok) {
            if (stamp)
                *stamp = VaultFileStamp();
            return QByteArray();
        }
        throw VaultError(prefix + system_error_text(code));
    }
    // Closes the descriptor on every exit, including each throw below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw VaultError(prefix + system_error_text(errno));
    if (!S_ISREG(st.st_mode))
        throw VaultError(prefix + quoted(path) + QLatin1Char(' ') + tr_utf8(MSG_NOT_REGULAR));
    if (st.st_size > VAULT_MAX_FILE_BYTES)
        throw VaultError(prefix + tr_utf8(MSG_TOO_LARGE));
    QByteArray bytes;
    // The fstat size is only a first guess. The loop reads to end of file and grows a full buffer
    // by 4096 bytes, capped at VAULT_MAX_FILE_BYTES + 1 so a file that grew past the limit is
    // caught. Example: fstat says 10 but the file holds 5000 bytes. The buffer grows 10 → 4106 →
    // 8202 and the reads stop at done = 5000.
    bytes.resize(int(st.st_size));
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() >= VAULT_MAX_FILE_BYTES)
                break;
            bytes.resize(int(std::min<qint64>(VAULT_MAX_FILE_BYTES + 1, bytes.size() + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            throw VaultError(prefix + system_error_text(errno));
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > VAULT_MAX_FILE_BYTES)
        throw VaultError(prefix + tr_utf8(MSG_TOO_LARGE));
    bytes.resize(int(done));
    if (stamp) {
        stamp->present = true;
        stamp->size = done;
        // The stamp keeps the byte count actually read, the nanosecond mtime from the fstat before
        // reading, and the SHA-256 of the bytes.
        stamp->mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp->hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    return bytes;
}

void check_master_length(const QString& password) {
    // Counts code points, not UTF-16 units, so a character outside the BMP counts once.
    if (code_point_count(password) < VAULT_MIN_MASTER_LENGTH)
        throw VaultError(vault_min_length_message());
}

} // namespace

QString vault_file_path() {
    return QDir(app_data_dir()).filePath(QStringLiteral("passwords.vault"));
}

QString vault_min_length_message() {
    return persianize_digits(QStringLiteral("رمز اصلی باید حداقل %1 نویسه باشد").arg(VAULT_MIN_MASTER_LENGTH));
}

PasswordVault::PasswordVault(const QString& path) : path_(path) {
    ensure_sodium();
}

PasswordVault::~PasswordVault() {
    // lock() wipes the secrets first. A descriptor is closed only when a file lock is still held,
    // since lock_fd_ is -1 otherwise.
    lock();
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}

bool PasswordVault::exists() const {
    // A dangling symlink fails QFileInfo::exists, yet it counts as existing here, so create
    // refuses it.
    return QFileInfo::exists(path_) || QFileInfo(path_).isSymLink();
}

VaultUpdateLock::VaultUpdateLock(PasswordVault& vault) : vault_(vault) {
    vault_._acquire_file_lock();
}

VaultUpdateLock::~VaultUpdateLock() {
    vault_._release_file_lock();
}

void PasswordVault::_acquire_file_lock() {
    // The depth counter makes the lock reentrant. Only the outermost acquire opens and flocks the
    // file, and nested guards such as save → _write just count.
    if (lock_depth_++ > 0)
        return;
    const QByteArray name = QFile::encodeName(path_ + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a symlink at the lock path, and a new lock file is created readable and
    // writable by the owner only.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int code = errno;
        // The depth is rolled back on failure, so the next guard tries the open again.
        --lock_depth_;
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + system_error_text(code));
    }
    // Blocks until any other holder lets go, and retries when interrupted by a signal.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int code = errno;
        ::close(fd);
        --lock_depth_;
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + system_error_text(code));
    }
    lock_fd_ = fd;
}

void PasswordVault::_release_file_lock() {
    // A release at depth 0 does nothing. Only the release that brings the depth to 0 unlocks and
    // closes.
    if (lock_depth_ <= 0 || --lock_depth_ > 0)
        return;
    if (lock_fd_ >= 0) {
        ::flock(lock_fd_, LOCK_UN);
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

void PasswordVault::create(const QString& master_password) {
    // The length is checked before the lock is taken, so a short password costs no file access.
    check_master_length(master_password);
    VaultUpdateLock guard(*this);
    // Checked under the lock, so two creators cannot both write a new file.
    if (exists())
        throw VaultError(tr_utf8(MSG_ALREADY_EXISTS));
    SecretBytes master = SecretBytes::from_utf8(master_password);
    wipe_entries(entries);
    _write(master, QList<VaultEntry>());
    // The password is held and the vault marked open only after _write returns.
    master_ = std::move(master);
    unlocked_ = true;
}

void PasswordVault::unlock(const QString& master_password) {
    VaultFileStamp stamp;
    // Every step that can throw comes before the first assignment below, so a failed unlock leaves
    // the earlier state. The stamp taken here is what a later save compares against.
    const QByteArray file = read_file(path_, tr_utf8(MSG_READ_FAILED), &stamp);
    SecretBytes master = SecretBytes::from_utf8(master_password);
    QList<VaultEntry> opened = decrypt_vault(file, master);
    wipe_entries(entries);
    entries = std::move(opened);
    master_ = std::move(master);
    unlocked_ = true;
    stamp_ = stamp;
    _remember_loaded();
}

void PasswordVault::_remember_loaded() {
    // base_ is a copy of the loaded entries and serves as the merge base for the next save.
    wipe_entries(base_);
    base_ = entries;
}

void PasswordVault::lock() {
    master_.clear();
    unlocked_ = false;
    merged_ = false;
    wipe_entries(entries);
    wipe_entries(base_);
    // Clearing the stamp means the next save compares against whatever a later unlock reads.
    stamp_ = VaultFileStamp();
}

void PasswordVault::save() {
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    // The lock is taken before the merge, so the read and the write happen under one lock. The
    // guard inside _write only nests.
    VaultUpdateLock guard(*this);
    _merge_if_changed();
    _write(master_, entries);
}

// Under the lock: when the file is no longer the one this vault read or wrote, takes the other writer's
// entries and puts this vault's changes on top of them.
void PasswordVault::_merge_if_changed() {
    // Reset on every call, so last_save_merged() reports only this save.
    merged_ = false;
    VaultFileStamp now;
    // With missing_ok, a deleted file gives an absent stamp, and the save simply writes the file
    // again.
    const QByteArray current = read_file(path_, tr_utf8(MSG_SAVE_FAILED), &now, true);
    if (!now.present || now == stamp_)
        return;
    // The same hash means the same bytes, even when the mtime differs.
    if (stamp_.present && now.hash == stamp_.hash)
        return; // touched, not changed
    QList<VaultEntry> theirs;
    try {
        // Any failure to open the other writer's file, whether a different password or damage,
        // becomes MSG_CHANGED_ELSEWHERE, and save writes nothing.
        theirs = decrypt_vault(current, master_);
    } catch (const VaultError&) {
        throw VaultError(tr_utf8(MSG_CHANGED_ELSEWHERE));
    }
    // base_ is not updated here. _write replaces it once the merged list is on disk.
    QList<VaultEntry> merged = merge_vault_entries(base_, entries, theirs);
    wipe_entries(theirs);
    wipe_entries(entries);
    entries = std::move(merged);
    merged_ = true;
}

void PasswordVault::_write(const SecretBytes& master, const QList<VaultEntry>& list) {
    VaultUpdateLock guard(*this);
    remove_temporaries_of(path_); // under the lock no other writer of this vault is using one
    const QByteArray file = encrypt_vault(master, list);
    QString error;
    if (!write_private_file(path_, file.constData(), std::size_t(file.size()), &error))
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + error);
    // Still under the lock: what is on disk now is exactly what was written.
    VaultFileStamp stamp;
    try {
        // A failed re-read leaves an absent stamp. The next save then treats any file it finds as
        // changed and merges with it.
        read_file(path_, QString(), &stamp);
    } catch (const VaultError&) {
        stamp = VaultFileStamp();
    }
    stamp_ = stamp;
    // The test is by address. When `list` is the entries member, _remember_loaded copies it;
    // otherwise, as with create's empty list, base_ takes `list`.
    if (&list == &entries) {
        _remember_loaded();
    } else {
        wipe_entries(base_);
        base_ = list;
    }
}

void PasswordVault::change_master(const QString& new_password) {
    check_master_length(new_password);
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    VaultUpdateLock guard(*this);
    // The other writer's file is merged under the old password before it is rewritten under the
    // new one.
    _merge_if_changed();
    SecretBytes fresh = SecretBytes::from_utf8(new_password);
    _write(fresh, entries); // on failure the old password stays held
    master_ = std::move(fresh);
}

QList<VaultEntry> merge_vault_entries(const QList<VaultEntry>& base, const QList<VaultEntry>& mine,
                                      const QList<VaultEntry>& theirs) {
    // `removed` starts as all of `base`, and each entry of `mine` found there is crossed out once.
    // `removed` ends as what mine deleted and `added` as what mine brought in. Example: base
    // {A,B}, mine {A,C}, theirs {A,B,D}. Removed is {B} and added is {C}. The theirs pass keeps A,
    // drops B and keeps D, giving [A,D,C].
    QList<VaultEntry> removed = base, added;
    for (const VaultEntry& e : mine) {
        const int at = removed.indexOf(e);
        if (at >= 0)
            removed.removeAt(at); // kept from base
        else
            added.append(e);
    }
    QList<VaultEntry> result;
    for (const VaultEntry& e : theirs) {
        const int at = removed.indexOf(e);
        if (at >= 0)
            removed.removeAt(at); // removed (or replaced) here
        else
            result.append(e);
    }
    for (const VaultEntry& e : added) {
        // An added entry that `theirs` already holds is not appended twice.
        if (!result.contains(e))
            result.append(e);
    }
    return result;
}

// A backup or export written over the vault itself would destroy it (an export would leave the passwords
// there in plain text).
static bool same_target(const QString& a, const QString& b) {
    // A canonical path resolves symlinks and "..", so an alias of the vault is caught. A target
    // that does not exist yet falls back to its absolute path.
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

static const char* const MSG_TARGET_IS_VAULT = "مقصد نمی‌تواند خود فایل گاوصندوق باشد؛ مسیر دیگری انتخاب "
                                               "کنید.";

void PasswordVault::backup_to(const QString& target_path) const {
    if (!exists())
        throw VaultError(tr_utf8(MSG_NO_VAULT));
    if (same_target(target_path, path_))
        throw VaultError(tr_utf8(MSG_BACKUP_FAILED) + tr_utf8(MSG_TARGET_IS_VAULT));
    // Reads under the same regular-file and size rules as unlock. Passing path_ as times_from
    // gives the copy the vault's times.
    const QByteArray bytes = read_file(path_, tr_utf8(MSG_BACKUP_FAILED));
    QString error;
    if (!write_private_file(target_path, bytes.constData(), std::size_t(bytes.size()), &error, path_))
        throw VaultError(tr_utf8(MSG_BACKUP_FAILED) + error);
}

int PasswordVault::restore_from(const QString& backup_path, const QString& master_password) {
    // Locks first, so the vault is closed whatever happens after.
    lock();
    const QString prefix = tr_utf8(MSG_RESTORE_FAILED);
    const QByteArray bytes = read_file(backup_path, prefix);
    {
        // Never replace the vault with a file that this password does not open.
        SecretBytes master = SecretBytes::from_utf8(master_password);
        try {
            // The probe's entries are wiped at once. The probe only proves the password opens the
            // backup.
            QList<VaultEntry> probe = decrypt_vault(bytes, master);
            wipe_entries(probe);
        } catch (const VaultError& e) {
            throw VaultError(prefix + e.message());
        }
    }
    // Only the replace and the unlock that follows run under the update lock.
    VaultUpdateLock guard(*this);
    QString error;
    if (!write_private_file(path_, bytes.constData(), std::size_t(bytes.size()), &error))
        throw VaultError(prefix + error);
    try {
        // unlock reads the file just written and sets the entries, stamp and merge base from it.
        unlock(master_password);
    } catch (const VaultError& e) {
        throw VaultError(prefix + e.message());
    }
    return entries.size();
}

void PasswordVault::export_csv(const QString& target_path) const {
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    if (same_target(target_path, path_))
        throw VaultError(tr_utf8(MSG_EXPORT_FAILED) + tr_utf8(MSG_TARGET_IS_VAULT));
    QByteArray csv = vault_csv_bytes(entries);
    QString error;
    const bool ok = write_private_file(target_path, csv.constData(), std::size_t(csv.size()), &error);
    // The plaintext CSV is wiped whether the write succeeded or not.
    wipe_bytes(csv);
    if (!ok)
        throw VaultError(tr_utf8(MSG_EXPORT_FAILED) + error);
}

int vault_penalty_seconds(int failures) {
    if (failures < VAULT_PENALTY_AFTER)
        return 0;
    // Example: 3 failures give 1 s, 4 give 2 s, 7 give 16 s. From 8 failures on, the early return
    // gives 30 s and keeps the shift small.
    const int exponent = failures - VAULT_PENALTY_AFTER;
    if (exponent >= 5) // 2^5 = 32 > 30
        return VAULT_PENALTY_MAX_SECONDS;
    return std::min(VAULT_PENALTY_MAX_SECONDS, 1 << exponent);
}

double VaultUnlockThrottle::remaining(double now) const {
    const int wait = vault_penalty_seconds(failures);
    if (wait == 0)
        return 0;
    // Counted from the last failure, and never negative.
    return std::max(0.0, last_failure + wait - now);
}

int VaultUnlockThrottle::seconds_to_show(double now) const {
    // Example: 2.3 s remaining shows 3, and exactly 2.0 s also shows 3.
    return int(std::floor(remaining(now))) + 1;
}

void VaultUnlockThrottle::record_failure(double now) {
    ++failures;
    last_failure = now;
}

} // namespace tavindo
