/*
 * Gives the compiled-in version and formats it, and reports it only for files that are one of this
 * installation's program files.
 */
#include "core/version.h"

#include "core/version_info.h"
#include "paths.h"

#include <QFileInfo>

TVersion CompiledVersion() {
    return {TARVELINARO_VERSION_MAJOR, TARVELINARO_VERSION_MINOR, TARVELINARO_VERSION_PATCH,
            TARVELINARO_VERSION_TWEAK};
}

QString FormatVersion(const TVersion& v, bool padded) {
    if (padded)
        return QString::asprintf("%3.3d.%3.3d.%3.3d.%5.5d", v.major, v.minor, v.release, v.build);
    return QString::asprintf("%d.%d.%d.%d", v.major, v.minor, v.release, v.build);
}

QString ProgramVersion(const QString& file, bool padded) {
    const QFileInfo info(file);
    if (!info.exists())
        return QString();
    const QString dir = QFileInfo(tarv::ProgramFile()).absolutePath();
    const QString name = info.fileName();
    // The file must sit in the running program's folder, comparing path text, and carry the
    // program's own file name or "vorpelthread"; any other file gives an empty text.
    if (info.absolutePath() != dir || (name != QFileInfo(tarv::ProgramFile()).fileName() &&
                                       name != QLatin1String("vorpelthread")))
        return QString();
    return FormatVersion(CompiledVersion(), padded);
}
