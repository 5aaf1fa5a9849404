#pragma once

#include <QString>

// A self-signed certificate for 127.0.0.1 and its key, written by openssl
// as <stem>.crt and <stem>.key: for loopback servers that speak TLS to the
// programs under test. Returns why it failed, or an empty text.
QString MakeCertificate(const QString& stem);
