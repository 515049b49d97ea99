/*
 * Hashes and checks log-in passwords in libsodium's crypto_pwhash string format, starting the
 * library once on first use. A stored value without an Argon2id or Argon2i prefix is compared as
 * plain text after trimming both sides.
 */
#include "data/Passwords.h"

#include <sodium.h>

#include "util/Errors.h"

namespace {
void InitSodium() {
    // The static runs sodium_init once; a failure is remembered and thrown on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw AppError(QStringLiteral("The password library could not be started."));
}
}  // namespace

QString HashPassword(const QString& Password) {
    InitSodium();
    const QByteArray utf8 = Password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("Not enough memory to protect the password."));
    // crypto_pwhash_str writes a NUL-terminated ASCII string, so reading it as Latin-1 keeps it
    // unchanged.
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& Stored) {
    return Stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) ||
           Stored.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

bool PasswordMatches(const QString& Stored, const QString& Password) {
    if (!IsPasswordHash(Stored)) return Stored.trimmed() == Password.trimmed();
    InitSodium();
    // Converted back the same way HashPassword made it.
    const QByteArray hash = Stored.toLatin1();
    const QByteArray utf8 = Password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
