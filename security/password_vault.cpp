#include "security/password_vault.h"

#include "common/locations.h"
#include "common/unicode.h"
#include "security/private_file.h"
#include "security/vault_crypto.h"
#include "common/digits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <sodium.h>

namespace tavindo {

namespace {

const char* const MSG_READ_FAILED = "فایل گاوصندوق خوانده نشد: ";
const char* const MSG_DAMAGED = "فایل گاوصندوق خراب یا ناشناخته است";
const char* const MSG_WRONG_PASSWORD = "رمز اصلی اشتباه است";
const char* const MSG_UNREADABLE_CONTENT = "محتوای گاوصندوق قابل خواندن نیست";
const char* const MSG_NOT_OPEN = "گاوصندوق باز نیست";
const char* const MSG_SAVE_FAILED = "ذخیره گاوصندوق ممکن نشد: ";
const char* const MSG_ALREADY_EXISTS = "گاوصندوق از قبل وجود دارد";
const char* const MSG_NO_VAULT = "هنوز گاوصندوقی ساخته نشده است";
const char* const MSG_BACKUP_FAILED = "پشتیبانگیری نشد:\n";
const char* const MSG_RESTORE_FAILED = "بازگرداندن نشد:\n";
const char* const MSG_EXPORT_FAILED = "خروجی گرفته نشد:\n";
const char* const MSG_KDF_FAILED = "حافظه کافی برای ساختن کلید نبود";

QString tr_utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The 64 bytes of key material for `master` and `salt`: [0,32) cipher key, [32,64) MAC key.
bool derive_keys(const SecretBytes& master, const QByteArray& salt, SecretBytes& keys) {
    keys = SecretBytes(VAULT_KEY_BYTES);
    return scrypt_derive(ByteSpan(master.data(), master.size()), salt, _SCRYPT_N, _SCRYPT_R, _SCRYPT_P, keys.data(),
                         keys.size());
}

QByteArray compute_mac(const SecretBytes& keys, const QByteArray& salt, const QByteArray& nonce,
                       const QByteArray& data) {
    QByteArray mac(int(VAULT_MAC_BYTES), '\0');
    hmac_sha256(ByteSpan(keys.data() + 32, 32), {salt, nonce, data}, reinterpret_cast<unsigned char*>(mac.data()));
    return mac;
}

// The complete file text for `entries` under `master`; throws VaultError with the save message.
QByteArray encrypt_vault(const SecretBytes& master, const QList<VaultEntry>& entries) {
    std::string json = vault_entries_json(entries);
    SecretBytes plain(json.data(), json.size());
    wipe_bytes(json);

    const QByteArray salt = random_bytes(VAULT_SALT_BYTES);
    const QByteArray nonce = random_bytes(VAULT_NONCE_BYTES);
    SecretBytes keys;
    if (!derive_keys(master, salt, keys))
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + tr_utf8(MSG_KDF_FAILED));

    QByteArray data(int(plain.size()), '\0');
    chacha20_xor(reinterpret_cast<unsigned char*>(data.data()), plain.data(), plain.size(),
                 reinterpret_cast<const unsigned char*>(nonce.constData()), 1, keys.data());
    const QByteArray mac = compute_mac(keys, salt, nonce, data);

    QByteArray file;
    file.reserve(64 + (salt.size() + nonce.size() + data.size() + mac.size()) * 4 / 3 + 16);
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

// The entries of a vault file's bytes; throws VaultError with the unlock messages.
QList<VaultEntry> decrypt_vault(const QByteArray& file, const SecretBytes& master) {
    const ordered_json object = ordered_json::parse(file.constData(), file.constData() + file.size(), nullptr, false);
    QByteArray salt, nonce, data, stored_mac;
    if (!object.is_object() || !b64_member(object, "salt", salt) || !b64_member(object, "nonce", nonce) ||
        !b64_member(object, "data", data) || !b64_member(object, "mac", stored_mac) ||
        nonce.size() != int(VAULT_NONCE_BYTES))
        throw VaultError(tr_utf8(MSG_DAMAGED));

    SecretBytes keys;
    if (!derive_keys(master, salt, keys))
        throw VaultError(tr_utf8(MSG_READ_FAILED) + tr_utf8(MSG_KDF_FAILED));
    const QByteArray mac = compute_mac(keys, salt, nonce, data);
    if (!constant_time_equal(mac, stored_mac))
        throw VaultError(tr_utf8(MSG_WRONG_PASSWORD));

    SecretBytes plain(std::size_t(data.size()));
    chacha20_xor(plain.data(), reinterpret_cast<const unsigned char*>(data.constData()), plain.size(),
                 reinterpret_cast<const unsigned char*>(nonce.constData()), 1, keys.data());
    QList<VaultEntry> entries;
    if (!parse_vault_entries(plain.chars(), plain.size(), entries))
        throw VaultError(tr_utf8(MSG_UNREADABLE_CONTENT));
    return entries;
}

// Whole file; throws VaultError(prefix + system error text).
QByteArray read_file(const QString& path, const QString& prefix) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VaultError(prefix + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VaultError(prefix + file.errorString());
    return bytes;
}

void check_master_length(const QString& password) {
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
    lock();
}

bool PasswordVault::exists() const {
    return QFileInfo::exists(path_);
}

void PasswordVault::create(const QString& master_password) {
    check_master_length(master_password);
    if (exists())
        throw VaultError(tr_utf8(MSG_ALREADY_EXISTS));
    SecretBytes master = SecretBytes::from_utf8(master_password);
    _write(master, QList<VaultEntry>());
    wipe_entries(entries);
    master_ = std::move(master);
    unlocked_ = true;
}

void PasswordVault::unlock(const QString& master_password) {
    const QByteArray file = read_file(path_, tr_utf8(MSG_READ_FAILED));
    SecretBytes master = SecretBytes::from_utf8(master_password);
    QList<VaultEntry> opened = decrypt_vault(file, master);
    wipe_entries(entries);
    entries = std::move(opened);
    master_ = std::move(master);
    unlocked_ = true;
}

void PasswordVault::lock() {
    master_.clear();
    unlocked_ = false;
    wipe_entries(entries);
}

void PasswordVault::save() {
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    _write(master_, entries);
}

void PasswordVault::_write(const SecretBytes& master, const QList<VaultEntry>& list) {
    const QByteArray file = encrypt_vault(master, list);
    QString error;
    if (!write_private_file(path_, file.constData(), std::size_t(file.size()), &error))
        throw VaultError(tr_utf8(MSG_SAVE_FAILED) + error);
}

void PasswordVault::change_master(const QString& new_password) {
    check_master_length(new_password);
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    SecretBytes fresh = SecretBytes::from_utf8(new_password);
    _write(fresh, entries); // on failure the old password stays held
    master_ = std::move(fresh);
}

// A backup or export written over the vault itself would destroy it (an export would leave the passwords
// there in plain text).
static bool same_file(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

static const char* const MSG_TARGET_IS_VAULT = "مقصد نمی‌تواند خود فایل گاوصندوق باشد؛ مسیر دیگری انتخاب کنید.";

void PasswordVault::backup_to(const QString& target_path) const {
    if (!exists())
        throw VaultError(tr_utf8(MSG_NO_VAULT));
    if (same_file(target_path, path_))
        throw VaultError(tr_utf8(MSG_BACKUP_FAILED) + tr_utf8(MSG_TARGET_IS_VAULT));
    const QByteArray bytes = read_file(path_, tr_utf8(MSG_BACKUP_FAILED));
    QString error;
    if (!write_private_file(target_path, bytes.constData(), std::size_t(bytes.size()), &error, path_))
        throw VaultError(tr_utf8(MSG_BACKUP_FAILED) + error);
}

int PasswordVault::restore_from(const QString& backup_path, const QString& master_password) {
    lock();
    const QString prefix = tr_utf8(MSG_RESTORE_FAILED);
    const QByteArray bytes = read_file(backup_path, prefix);
    {
        // Never replace the vault with a file that this password does not open.
        SecretBytes master = SecretBytes::from_utf8(master_password);
        try {
            QList<VaultEntry> probe = decrypt_vault(bytes, master);
            wipe_entries(probe);
        } catch (const VaultError& e) {
            throw VaultError(prefix + e.message());
        }
    }
    QString error;
    if (!write_private_file(path_, bytes.constData(), std::size_t(bytes.size()), &error))
        throw VaultError(prefix + error);
    try {
        unlock(master_password);
    } catch (const VaultError& e) {
        throw VaultError(prefix + e.message());
    }
    return entries.size();
}

void PasswordVault::export_csv(const QString& target_path) const {
    if (!unlocked_)
        throw VaultError(tr_utf8(MSG_NOT_OPEN));
    if (same_file(target_path, path_))
        throw VaultError(tr_utf8(MSG_EXPORT_FAILED) + tr_utf8(MSG_TARGET_IS_VAULT));
    QByteArray csv = vault_csv_bytes(entries);
    QString error;
    const bool ok = write_private_file(target_path, csv.constData(), std::size_t(csv.size()), &error);
    wipe_bytes(csv);
    if (!ok)
        throw VaultError(tr_utf8(MSG_EXPORT_FAILED) + error);
}

int vault_penalty_seconds(int failures) {
    if (failures < VAULT_PENALTY_AFTER)
        return 0;
    const int exponent = failures - VAULT_PENALTY_AFTER;
    if (exponent >= 5) // 2^5 = 32 > 30
        return VAULT_PENALTY_MAX_SECONDS;
    return std::min(VAULT_PENALTY_MAX_SECONDS, 1 << exponent);
}

double VaultUnlockThrottle::remaining(double now) const {
    const int wait = vault_penalty_seconds(failures);
    if (wait == 0)
        return 0;
    return std::max(0.0, last_failure + wait - now);
}

int VaultUnlockThrottle::seconds_to_show(double now) const {
    return int(std::floor(remaining(now))) + 1;
}

void VaultUnlockThrottle::record_failure(double now) {
    ++failures;
    last_failure = now;
}

} // namespace tavindo
