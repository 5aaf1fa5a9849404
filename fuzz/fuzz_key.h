#pragma once

// A fixed password key for the request fuzzing: the target and the seed
// writer both point XDG_CONFIG_HOME at a scratch folder holding this key,
// so a seed's protected password opens during fuzzing and the user's own
// key is never touched.

#include "u_password_protect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <string>

namespace fuzzkey {

inline bool UseFixedKey() {
    char pattern[] = "/tmp/tarv-fuzz-key-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir)
        return false;
    ::setenv("XDG_CONFIG_HOME", dir, 1);
    const QString path = tarv::PasswordKeyFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(QByteArray(32, '\x5a')) == 32;
}

} // namespace fuzzkey
