#pragma once

#include <QByteArray>
#include <QString>

namespace tarv {

// Windows-1252, the code page of the files the programs exchange with
// Windows peers (language files, request files, packed records).
QString DecodeWin1252(QByteArrayView bytes);

// Characters outside the code page become `replacement`.
QByteArray EncodeWin1252(QStringView text, char replacement = '?');

// True when every character of `text` has a Windows-1252 byte.
bool IsWin1252Representable(QStringView text);

} // namespace tarv
