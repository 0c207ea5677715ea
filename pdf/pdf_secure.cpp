// Password protection (AES-256, revision 6) and its removal. Passwords never reach a message or a log; the
// copies made here are wiped after use.
#include "pdf/mupdf_support.h"

#include "common/output_files.h"

#include <QRandomGenerator>
#include <cstring>

namespace tavindo {

namespace {

// UTF-8 bytes of a password, wiped when the holder goes.
class SecretBytes {
public:
    // Takes its own UTF-8 copy of the password; the destructor wipes that buffer, so it is cleared
    // on every way out of the function holding it, thrown errors included.
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { mu::wipe(bytes_.data(), size_t(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The limit counts UTF-8 bytes, not characters, as the message says: a 70-letter Persian password
// is 140 bytes and is refused.
void check_length(const SecretBytes& password) {
    if (password.bytes().size() > PDF_PASSWORD_MAX_BYTES)
        throw UserError(
            QStringLiteral("رمز بیش از ۱۲۷ بایت است (هر حرف فارسی ۲ بایت)؛ رمز کوتاه\u200cتری انتخاب کنید."));
}

// A random owner password nobody sees: 32 random bytes as 64 hexadecimal characters.
QString random_owner_password() {
    // Eight 32-bit words are 32 random bytes; toHex doubles them to 64 ASCII characters, well
    // under the byte limit check_length applies. The words are wiped once the text is made.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString text = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    mu::wipe(words, sizeof words);
    return text;
}

// The path is checked twice: get_unique_path may pick a different name when out_path is taken, and
// that new name must not be the input either.
QString save_unique(fz_context* ctx, pdf_document* doc, const QString& out_path, const QString& input,
                    pdf_write_options* options) {
    ensure_not_input(out_path, {input});
    const QString path = get_unique_path(out_path);
    ensure_not_input(path, {input});
    mu::save_pdf(ctx, doc, path, options);
    return path;
}

} // namespace

QString protect_pdf(const QString& path, const QString& out_path, const QString& user_password,
                    const QString& owner_password, bool allow_printing, bool allow_copy) {
    // A user password is required. An empty owner password is replaced by a random one.
    if (user_password.isEmpty())
        throw UserError(QStringLiteral("رمز باز کردن فایل را وارد کنید"));
    const SecretBytes user(user_password);
    const SecretBytes owner(owner_password.isEmpty() ? random_owner_password() : owner_password);
    check_length(user);
    check_length(owner);
    ensure_not_input(out_path, {path});

    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::refuse_for_edit);
    mu::page_count(ctx, doc.p, path);

    pdf_write_options options = mu::default_save_options();
    options.do_encrypt = PDF_ENCRYPT_AES_256;
    // Accessibility is always granted; printing and copying only when asked for.
    options.permissions =
        PDF_PERM_ACCESSIBILITY | (allow_printing ? PDF_PERM_PRINT : 0) | (allow_copy ? PDF_PERM_COPY : 0);
    // check_length above keeps each copied length within PDF_PASSWORD_MAX_BYTES.
    std::memcpy(options.upwd_utf8, user.bytes().constData(), size_t(user.bytes().size()));
    std::memcpy(options.opwd_utf8, owner.bytes().constData(), size_t(owner.bytes().size()));
    // The destructor clears both password fields on every exit from here on, including when saving
    // throws.
    struct WipeOptions {
        pdf_write_options& o;
        ~WipeOptions() {
            mu::wipe(o.upwd_utf8, sizeof o.upwd_utf8);
            mu::wipe(o.opwd_utf8, sizeof o.opwd_utf8);
        }
    } wipe_options{options};
    return save_unique(ctx, doc.p, out_path, path, &options);
}

QString unprotect_pdf(const QString& path, const QString& out_path, const QString& password) {
    const SecretBytes secret(password);
    check_length(secret);
    ensure_not_input(out_path, {path});
    mu::Context ctx;
    mu::Document doc(ctx);
    mu::open_pdf(doc, path, mu::PasswordPolicy::allow);
    // Volatile because they are set inside MuPDF's error frame and read after it. ok starts at 1
    // so a file that needs no password passes the check below and is simply saved unencrypted.
    volatile int needs = 0, ok = 1;
    const char* pw = secret.bytes().constData();
    mu::guarded(ctx, QStringLiteral("رمز فایل بررسی نشد"), [&] {
        needs = pdf_needs_password(ctx, doc.p);
        if (needs)
            ok = pdf_authenticate_password(ctx, doc.p, pw);
    });
    if (needs && !ok)
        throw UserError(QStringLiteral("رمز این فایل درست نیست"));
    mu::page_count(ctx, doc.p, path);
    pdf_write_options options = mu::default_save_options();
    options.do_encrypt = PDF_ENCRYPT_NONE;
    return save_unique(ctx, doc.p, out_path, path, &options);
}

} // namespace tavindo
