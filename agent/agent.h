#pragma once

// The request agent's work for one request: read and delete the request,
// sign in, call the backend, write the response. Errors go to the backend's
// journal; nothing is shown.

#include "u_request_file.h"
#include "u_rms_services.h"

#include <QByteArray>

#include <functional>
#include <optional>

class TAgentData {
public:
    TAgentData();

    // Informational trace sink (the agent writes no local trace).
    std::function<void(const QString&)> OnTrace;

    tarv::TZazeServices Services{true};
    tarv::TRMSSession Session;
    std::optional<tarv::TRMSAccountData> Account;
    std::optional<tarv::TRMSUserData> User;
    tarv::TRMSArrayOfFleetUnit aFleets;
    bool DEBUG = false;
    QString sBaseURL;

    void InitWebServices();
    int OpenSession(const QString& login, const QString& password);
    void TraceInfo(const QString& text);
    // Sends the message to the backend journal as a "THREAD ERROR".
    void TraceError(const QString& message);

    // The response of one request (null when there is none).
    std::optional<QByteArray> Build(const tarv::TRequest& request);
};

// One run of the agent on a request file; returns the process exit code.
int DoAction(TAgentData& data, const QString& requestPath);
