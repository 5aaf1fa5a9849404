#pragma once

#include <QString>

// Version of a program file of this installation: "major.minor.release.build",
// or zero-padded "%3.3d.%3.3d.%3.3d.%5.5d" when `padded` is set. The version
// is compiled into both programs; a file that is not one of them has none
// and gives an empty text.
QString ProgramVersion(const QString& file, bool padded = false);

// The compiled-in version as four numbers.
struct TVersion {
    int major, minor, release, build;
};
TVersion CompiledVersion();
QString FormatVersion(const TVersion& v, bool padded);
