#pragma once

#include <QString>

namespace tarv {

// Everything a program reads or writes lives next to its program file, so a
// deployment is one folder. The program file defaults to the running
// executable; tests point it at a scratch folder.
QString ProgramFile();
void SetProgramFile(const QString& path);

// Folder of the program file, ending with a separator.
QString ProgramFolder();

// `path` with its extension (from the last dot of the file name) replaced by
// `ext` (which carries its dot); the extension is appended when there is none.
QString ChangeFileExt(const QString& path, const QString& ext);

// File name of `path` without folder and extension.
QString BaseName(const QString& path);

} // namespace tarv
