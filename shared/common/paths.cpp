/*
 * Locates a program's files: a path set by SetProgramFile wins over the running executable and
 * gives the folder, and two string helpers rework file names.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarv {

namespace {
QString& Override() {
    static QString s;
    return s;
}
} // namespace

QString ProgramFile() {
    if (!Override().isEmpty())
        return Override();
    return QCoreApplication::applicationFilePath();
}

void SetProgramFile(const QString& path) {
    Override() = QDir::cleanPath(path);
}

QString ProgramFolder() {
    QString dir = QFileInfo(ProgramFile()).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot must follow the last slash and not open the name: "C:/app/prog.exe" becomes
    // "C:/app/prog.ini", "dir/.cfg" becomes "dir/.cfg.ini".
    if (dot > slash && dot > slash + 1)
        return path.left(dot) + ext;
    return path + ext;
}

QString BaseName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace tarv
