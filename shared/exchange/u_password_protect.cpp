/*
 * Keeps the password of a request file readable only with a per-user key file at
 * PasswordKeyFile(). ProtectPassword loads the key, creating it on first use through
 * LoadOrCreateKey, and encrypts; UnprotectPassword only reads an existing key and never creates
 * one. The output is Base64 of the nonce followed by the ciphertext and its tag. The additional
 * data kContext is passed on both sides and must match.
 */
#include "u_password_protect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

namespace tarv {

namespace {

constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// Binds the ciphertext to its use, so a key reused elsewhere cannot be fooled.
const char kContext[] = "tarvelinaro-request-password";

bool InitSodium() {
    // The sodium_init result is kept in a function-local static, so initialisation runs once; a
    // failure makes both public functions return an empty string.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray ReadKey(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reading one byte beyond the key size rejects a longer file instead of cutting it: only a
    // file of exactly kKeySize bytes is a key, and a missing or wrongly sized file gives empty.
    const QByteArray key = f.read(kKeySize + 1);
    return key.size() == qsizetype(kKeySize) ? key : QByteArray();
}

// The key file is created with O_EXCL so that two programs starting at once
// cannot each write a different key.
QByteArray LoadOrCreateKey() {
    const QString path = PasswordKeyFile();
    QByteArray key = ReadKey(path);
    if (!key.isEmpty())
        return key;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // An existing key file of the wrong size makes this open fail on O_EXCL and the reread below
    // return empty, so ProtectPassword then yields an empty string.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        key.resize(kKeySize);
        randombytes_buf(key.data(), kKeySize);
        const bool written = ::write(fd, key.constData(), kKeySize) == ssize_t(kKeySize);
        ::close(fd);
        // After a short write the file is removed, so a later call can try to create the key
        // again.
        if (written)
            return key;
        ::unlink(native.constData());
        return QByteArray();
    }
    // Someone else created it meanwhile: use theirs.
    return ReadKey(path);
}

} // namespace

QString PasswordKeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quobrantile/request.key");
}

QString ProtectPassword(const QString& password) {
    if (!InitSodium())
        return QString();
    const QByteArray key = LoadOrCreateKey();
    if (key.isEmpty())
        return QString();
    const QByteArray plain(reinterpret_cast<const char*>(password.utf16()),
                           password.size() * 2); // UTF-16LE on every platform we build for
    // Room for the nonce, the plaintext and the tag: a 5-character password is 10 bytes, so 24 +
    // 10 + 16 = 50 bytes before Base64.
    QByteArray out(qsizetype(kNonceSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, kNonceSize);
    unsigned long long cipherLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceSize, &cipherLen, reinterpret_cast<const unsigned char*>(plain.constData()),
        plain.size(), reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1,
        nullptr, nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    out.resize(qsizetype(kNonceSize + cipherLen));
    return QString::fromLatin1(out.toBase64());
}

QString UnprotectPassword(const QString& protectedText) {
    if (!InitSodium() || protectedText.isEmpty())
        return QString();
    const QByteArray key = ReadKey(PasswordKeyFile());
    const QByteArray in = QByteArray::fromBase64(protectedText.toLatin1());
    // Anything shorter than a nonce plus a tag cannot be valid ciphertext.
    if (key.isEmpty() ||
        in.size() < qsizetype(kNonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES))
        return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    QByteArray plain(in.size(), Qt::Uninitialized);
    unsigned long long plainLen = 0;
    // Decryption fails, giving empty, when the key differs, any byte was altered or the additional
    // data does not match.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainLen, nullptr, nonce + kNonceSize,
            in.size() - qsizetype(kNonceSize), reinterpret_cast<const unsigned char*>(kContext),
            sizeof kContext - 1, nonce,
            reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return QString();
    // plainLen / 2 UTF-16 units are copied; an odd trailing byte would be dropped.
    QString password(qsizetype(plainLen / 2), Qt::Uninitialized);
    memcpy(password.data(), plain.constData(), size_t(plainLen / 2) * 2);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return password;
}

} // namespace tarv
