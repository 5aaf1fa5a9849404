#pragma once

#include <QString>

#include <functional>

namespace tarv {

enum class TTraceOption { toNil };

// Trace file writer: appends one stamped line per call to Path + LogFile and
// renames the file to BakFile once it grows past MaxSizeFile kilobytes.
class TZuzTrace {
public:
    using TraceEvent = std::function<void(TZuzTrace* sender, const QString& trace, int level)>;

    TZuzTrace();

    QString AppName;
    QString BakFile = QStringLiteral("trace.bak");
    QString FieldSeparator = QStringLiteral("\t");
    QString LevelSeparator = QStringLiteral("\t");
    int MaxLevel = 0;
    QString LogFile = QStringLiteral("trace.log");
    int MaxSizeFile = 0; // kilobytes; 0 never rotates
    QString Path;        // ends with a separator
    TraceEvent OnBasicTrace;
    TraceEvent OnTrace;

    void Add(const QString& trace, int level, unsigned options = 0);

    static QString sConvCharToCode(const QString& s);
    static QString sConvCharToDec(const QString& s);
    static QString sConvCharToVisibleCar(const QString& s);
};

} // namespace tarv
