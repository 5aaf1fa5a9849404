/*
 * Keeps an agent program and its backup both present by copying whichever exists over the missing
 * one, and deletes a folder after emptying it.
 */
#include "data/agent_files.h"

#include <QDir>
#include <QFile>

namespace {
// QFile::copy will not overwrite an existing target, so the target is removed first. The copy's
// result is returned, but the callers shown ignore it.
bool CopyReplacing(const QString& from, const QString& to) {
    if (QFile::exists(to))
        QFile::remove(to);
    return QFile::copy(from, to);
}
} // namespace

TAgentRepair RepairAgentProgram(const QString& agentFile, const QString& backupFile) {
    const bool agent = QFile::exists(agentFile);
    const bool backup = QFile::exists(backupFile);
    if (!backup && agent) {
        CopyReplacing(agentFile, backupFile);
        return TAgentRepair::BackupCreated;
    }
    if (!agent && backup) {
        // QFile::copy carries the permissions over, so the restored agent
        // is executable again.
        CopyReplacing(backupFile, agentFile);
        QFile::setPermissions(agentFile, QFile::permissions(agentFile) | QFile::ExeOwner |
                                             QFile::ExeGroup | QFile::ExeOther);
        return TAgentRepair::AgentRestored;
    }
    return agent ? TAgentRepair::None : TAgentRepair::BothMissing;
}

// Only plain files are removed, so a folder that still holds a subfolder stays and rmdir returns
// false.
bool EmptyAndRemoveFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const auto files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        dir.remove(f);
    return QDir().rmdir(folder);
}
