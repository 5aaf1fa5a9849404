/*
 * Writes trace lines: Add stamps a message, passes it to the two optional callbacks and, when its
 * level passes MaxLevel, appends it to Path + LogFile, first moving an oversized file to BakFile.
 * The static helpers render a string's characters as codes for tracing.
 */
#include "ZuzTrace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tarv {

TZuzTrace::TZuzTrace() = default;

void TZuzTrace::Add(const QString& trace, int level, unsigned /*options*/) {
    QString full = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    if (!AppName.isEmpty())
        full += QStringLiteral(" (") + AppName + u')';
    // Level 2 puts three LevelSeparator copies before the text; a negative level puts none.
    if (level >= 0)
        full += LevelSeparator.repeated(level + 1);
    full += trace;

    // Both callbacks run before the MaxLevel filter, so they see every trace; the basic one gets
    // the text without stamp or prefix.
    if (OnBasicTrace)
        OnBasicTrace(this, trace, level);
    if (OnTrace)
        OnTrace(this, full, level);

    if (MaxLevel < level)
        return;
    const QString file = Path + LogFile;
    const QFileInfo info(file);
    // Whole kilobytes: with MaxSizeFile 100, a 103423-byte file (100 KB) stays and a 103424-byte
    // one (101 KB) is rotated.
    if (info.exists() && MaxSizeFile != 0 && info.size() / 1024 > MaxSizeFile) {
        QFile::remove(Path + BakFile);
        QFile::rename(file, Path + BakFile);
    }
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write(full.toUtf8());
        f.write("\n");
    }
}

static QChar Visible(QChar c) {
    return c.unicode() < 32 ? QChar(164) : c;
}

// Only the low byte of each code is shown, and codes below 32 print as a substitute character.
QString TZuzTrace::sConvCharToCode(const QString& s) {
    QString r;
    for (QChar c : s)
        r += u'[' + QString::number(c.unicode() & 0xFF) + u',' + Visible(c) + u']';
    return r;
}

QString TZuzTrace::sConvCharToDec(const QString& s) {
    QStringList codes;
    for (QChar c : s)
        codes.append(QString::number(c.unicode() & 0xFF));
    return u'[' + codes.join(u',') + u']';
}

QString TZuzTrace::sConvCharToVisibleCar(const QString& s) {
    QString r;
    for (QChar c : s)
        r += Visible(c);
    return u'[' + r + u']';
}

} // namespace tarv
