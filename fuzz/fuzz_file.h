#pragma once

// The readers that take a file path read the fuzz input from one scratch
// file per process, rewritten for every input and removed at exit.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzfile {

inline const std::string& ScratchPath(const char* target) {
    static const std::string path = [target] {
        std::string p =
            "/tmp/tarv-" + std::string(target) + "-" + std::to_string(::getpid()) + ".txt";
        return p;
    }();
    static const bool registered = [] {
        std::atexit([] { std::remove(path.c_str()); });
        return true;
    }();
    (void)registered;
    return path;
}

// Writes the input to the scratch file and returns its path.
inline QString WriteInput(const char* target, const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchPath(target);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return QString::fromStdString(path);
}

} // namespace fuzzfile
