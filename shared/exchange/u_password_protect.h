#pragma once

#include <QString>

namespace tarv {

// Protection of the password a request file carries: only the same user on
// the same machine can read it back. A random key kept in a file readable by
// its owner alone (mode 0600, created on first use) encrypts the password's
// UTF-16LE bytes with XChaCha20-Poly1305; the nonce and the ciphertext travel
// as Base64.
QString ProtectPassword(const QString& password);
// Empty when the text was not protected with this user's key or was altered.
QString UnprotectPassword(const QString& protectedText);

// Where the key lives: "Quobrantile/request.key" in the user's configuration
// folder.
QString PasswordKeyFile();

} // namespace tarv
