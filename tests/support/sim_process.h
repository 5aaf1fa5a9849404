#pragma once

// Starts zaze-sim for a test on a free loopback port with its own data
// folder, and stops it when the object goes away.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The hosted gateway's session the simulator accepts (the same three as in
// simulator/src/sim_gateway.h), for tests and benchmarks.
inline constexpr char kSimGatewayAccount[] = "QUOBRANTILE-DEMO";
inline constexpr char kSimGatewayCode[] = "TVL";
inline constexpr char kSimGatewayPassword[] = "pw-passerelle-demo";

class SimProcess {
public:
    // `extraArgs` are passed through (fault switches...).
    explicit SimProcess(const QStringList& extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // False when the simulator did not start; error() says why.
    bool start(int timeoutMs = 60000);
    QString error() const { return m_error; }

    int port() const { return m_port; }
    // The simulator's data folder; its store is "zaze-sim.sqlite" in it.
    QString dataPath() const { return m_data.path(); }
    QString host() const;                      // "http://127.0.0.1:<port>"
    QString baseUrl(bool debug = false) const; // host + the client's backend path
    QString controlUrl() const;
    // GET /admin?<query>; returns the answer body.
    QByteArray admin(const QString& query) const;

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QStringList m_args;
    int m_port = 0;
    QString m_error;
};
