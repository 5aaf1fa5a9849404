#pragma once

#include <QString>

// Keeps the request agent and its backup copy in step: a missing backup is
// made from the agent, a missing agent is restored from the backup (an
// existing target is replaced in both cases). Returns what it did.
enum class TAgentRepair { None, BackupCreated, AgentRestored, BothMissing };
TAgentRepair RepairAgentProgram(const QString& agentFile, const QString& backupFile);

// Deletes every file of `folder`, ignoring the ones that resist, then the
// folder itself. Returns true when the folder is gone.
bool EmptyAndRemoveFolder(const QString& folder);
