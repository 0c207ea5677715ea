#pragma once
// Copies secrets to the clipboard so that clipboard managers and the clipboard history leave them out,
// and takes them back after a while unless the user has copied something else since.

#include <QByteArray>
#include <QObject>
#include <QString>

class QMimeData;
class QTimer;

namespace tavindo {

constexpr int CLIPBOARD_CLEAR_SECONDS = 30;

// MIME type read by KDE's clipboard manager (and others following it) to skip a secret.
inline const QString KDE_PASSWORD_HINT_FORMAT = QStringLiteral("x-kde-passwordManagerHint");

class SecretClipboard : public QObject {
    Q_OBJECT
public:
    explicit SecretClipboard(QObject* parent = nullptr);
    // Takes back a secret that is still pending.
    ~SecretClipboard() override;

    // Puts `secret` on the clipboard with the exclusion hints and starts the clearing timer for it; a secret
    // copied earlier is no longer watched.
    void copy(const QString& secret);
    // Clears the clipboard when it still holds the pending secret; forgets the secret either way.
    void clear_pending();
    bool pending() const { return !digest_.isEmpty(); }
    // Null until the first copy.
    QTimer* timer() const { return timer_; }

    // The text plus the hints: "x-kde-passwordManagerHint" = "secret" everywhere, and on Windows the
    // registered formats that keep monitors, the clipboard history and the cloud clipboard away.
    static QMimeData* make_mime_data(const QString& secret);

    // How long a copied secret stays (shortened by tests).
    int clear_after_ms = CLIPBOARD_CLEAR_SECONDS * 1000;

private:
    QByteArray digest_of(const QString& text) const;

    QTimer* timer_ = nullptr;
    QByteArray key_;    // random key of the digest, fixed for the object's life
    QByteArray digest_; // keyed hash of the pending secret (the secret itself is not kept); empty: none
};

} // namespace tavindo
