#pragma once

// Writes made to fail for a test, whatever the user running it: a size cap
// on the files this process (and the programs it starts) may write, as a
// full disk does, and a folder nobody may write into.

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Caps the size of files this process may write (RLIMIT_FSIZE), which makes
// writing fail even when running as root; the programs it starts meanwhile
// inherit the cap. SIGXFSZ is ignored, so the write fails with EFBIG
// instead of killing the process. Restored when leaving the scope.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_saved;
        cap.rlim_cur = bytes;
        m_active = m_active && setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap() {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// Makes `folder` read-only (r-x for everybody) for the calling thread. Root
// passes over permissions through CAP_DAC_OVERRIDE, so that capability is
// also taken out of the calling thread's effective set (capabilities are
// per thread; the client writes its files on the interface thread). Both
// come back when leaving the scope.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder) {
        m_permissions = QFile::permissions(folder);
        m_active =
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (m_active && geteuid() == 0) {
            m_header.version = _LINUX_CAPABILITY_VERSION_3;
            m_header.pid = 0;
            m_dropped = syscall(SYS_capget, &m_header, m_saved) == 0;
            if (m_dropped) {
                __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
                lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
                m_dropped = syscall(SYS_capset, &m_header, lowered) == 0;
            }
            m_active = m_dropped;
        }
    }
    ~ReadOnlyFolder() {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_folder, m_permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool active() const { return m_active; }

private:
    QString m_folder;
    QFile::Permissions m_permissions;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
    bool m_active = false;
};
#endif
