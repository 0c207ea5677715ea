/*
 * Puts a secret on the system clipboard and clears it after clear_after_ms, but only if the
 * clipboard still holds that same text. Instead of the plaintext, it keeps a keyed libsodium
 * generichash digest, using a random key made for each instance. copy sets the digest and starts a
 * single-shot timer, and clear_pending compares digests and forgets the digest. The destructor
 * also runs clear_pending while the application still exists.
 */
#include "security/pages/secret_clipboard.h"

#include "security/secure_memory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <sodium.h>

namespace tavindo {

SecretClipboard::SecretClipboard(QObject* parent) : QObject(parent) {
    // libsodium must be set up before randombytes_buf and crypto_generichash can be used.
    ensure_sodium();
    key_.resize(crypto_generichash_KEYBYTES);
    randombytes_buf(key_.data(), std::size_t(key_.size()));
}

SecretClipboard::~SecretClipboard() {
    // Without an application object there is no clipboard to check, so the pending clear is
    // skipped.
    if (QGuiApplication::instance())
        clear_pending();
    sodium_memzero(key_.data(), std::size_t(key_.size()));
}

QByteArray SecretClipboard::digest_of(const QString& text) const {
    // The UTF-8 copy of the text is wiped after hashing. Only the digest leaves this method.
    QByteArray utf8 = text.toUtf8();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), std::size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(utf8.constData()), std::size_t(utf8.size()),
                       reinterpret_cast<const unsigned char*>(key_.constData()), std::size_t(key_.size()));
    wipe_bytes(utf8);
    return out;
}

QMimeData* SecretClipboard::make_mime_data(const QString& secret) {
    auto* mime = new QMimeData;
    mime->setText(secret);
    // Marks the data as a password through KDE_PASSWORD_HINT_FORMAT.
    mime->setData(KDE_PASSWORD_HINT_FORMAT, QByteArrayLiteral("secret"));
#ifdef Q_OS_WIN
    const QByteArray zero(4, '\0'); // a 32-bit zero: "do not"
    // Each of these three Windows clipboard formats gets the four zero bytes as its value.
    for (const char* name :
         {"ExcludeClipboardContentFromMonitorProcessing", "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"})
        mime->setData(QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name)), zero);
#endif
    return mime;
}

void SecretClipboard::copy(const QString& secret) {
    // Made on first copy and owned by this object.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, &SecretClipboard::clear_pending);
    }
    // A new copy replaces any pending one, and its countdown starts again from the full delay.
    timer_->stop();
    QGuiApplication::clipboard()->setMimeData(make_mime_data(secret));
    // An empty text would match any clipboard content without text (an image, files): nothing to guard.
    digest_ = secret.isEmpty() ? QByteArray() : digest_of(secret);
    if (!digest_.isEmpty())
        timer_->start(clear_after_ms);
}

void SecretClipboard::clear_pending() {
    if (timer_)
        timer_->stop();
    // With no digest stored, there is nothing to compare against.
    if (digest_.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString current = clipboard->text();
    // If the clipboard has no text now, it cannot hold the secret, so only the digest is dropped.
    if (current.isEmpty()) {
        digest_.clear();
        return;
    }
    const QByteArray now = digest_of(current);
    wipe_string(current);
    // The clipboard is cleared only if its text still matches the stored digest, so anything
    // copied since is left alone. sodium_memcmp compares the bytes in constant time.
    if (sodium_memcmp(now.constData(), digest_.constData(), std::size_t(digest_.size())) == 0)
        clipboard->clear();
    digest_.clear();
}

} // namespace tavindo
