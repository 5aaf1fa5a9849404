#include "agent.h"

#include "deployment_settings.h"
#include "errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace tarv;

namespace {

QString DateText(double day) {
    return FromTDateTime(day).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The message of an exception as it goes to the journal: for our own
// errors (a backend fault among them) their message alone.
QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

// The result of an operation that answers with an attachment: a backend
// that answered without one gives no result (and the journal says so),
// while an attachment without records is an empty result.
std::optional<QByteArray> AttachmentResult(const QByteArray& items) {
    if (items.isNull())
        return std::nullopt;
    return items;
}

// A parameter read as an integer, `fallback` when it is not one.
int IntParam(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

TAgentData::TAgentData() {
    InitWebServices();
}

void TAgentData::InitWebServices() {
    if (sBaseURL.isEmpty())
        sBaseURL = DeploymentSettings::Get().backendHost() + BackendPath(DEBUG, true);
    Services.InitWebServices(sBaseURL);
    // Every call has its limits (deployment settings; 10 s to connect, 90 s
    // for the long computations to answer by default), so an agent never
    // waits for ever on a backend that stopped answering.
    const DeploymentSettings& s = DeploymentSettings::Get();
    Services.SetTimeouts(s.connectTimeoutMs(), s.answerTimeoutMs(), s.probeTimeoutMs());
}

int TAgentData::OpenSession(const QString& login, const QString& password) {
    int result = -1;
    try {
        result = Services.Login(login, password, Session);
        if (result == 0) {
            TRMSUserData user;
            result = Services.GetUser(Session, Session.FUserId, user);
            User = user;
        }
    } catch (const std::exception&) {
        return -1;
    }
    try {
        Account = Services.GetCurrentAccount(Session);
        aFleets = Services.GetFleetUnitsFromAccount(Session);
    } catch (const std::exception&) {
        Account.reset();
    }
    return result;
}

void TAgentData::TraceInfo(const QString& text) {
    if (OnTrace)
        OnTrace(text);
}

void TAgentData::TraceError(const QString& message) {
    try {
        const QString user = User ? User->FsName : QStringLiteral("usernil");
        Services.AddJournalItem(Session, user, QStringLiteral("THREAD ERROR"), message);
    } catch (...) {
        // the journal is best effort
    }
}

std::optional<QByteArray> TAgentData::Build(const TRequest& r) {
    using T = TTARVELRequestType;
    const int type = int(r.type);
    auto traceDates = [&](const QString& who, double from, double to, const QString& message) {
        TraceInfo(who);
        TraceInfo(QStringLiteral("dtFrom=") + DateText(from));
        TraceInfo(QStringLiteral("dtTo=") + DateText(to));
        TraceInfo(message);
    };
    try {
        switch (r.type) {
        case T::srtGetLocations:
            TraceInfo(QStringLiteral("GetLocations"));
            return EncodeResponse(Services.GetUnitsAndLastLocations(Session));
        case T::srtGetDayWorkingTimes:
        case T::srtGetWeekWorkingTimes:
        case T::srtGetMonthWorkingTimes: {
            TraceInfo(QStringLiteral("GetDayWorkingTimes %1").arg(type));
            const auto totals = Services.TTWGetWorkingTimeFromDrivers(
                Session, ParseRequestNumber(r.Param(2)), ParseRequestNumber(r.Param(3)),
                ParseRequestList(r.Param(1)));
            TraceInfo(QStringLiteral("Length(FDayWorkingTimes)=%1").arg(totals.size()));
            return EncodeResponse(totals);
        }
        case T::srtGetDayWorkingTimesSA:
        case T::srtGetWeekWorkingTimesSA:
        case T::srtGetMonthWorkingTimesSA: {
            TraceInfo(QStringLiteral("GetDayWorkingTimesSA %1").arg(type));
            QByteArray items;
            Services.TTWGetWorkingTimeFromDriversSA(Session, ParseRequestNumber(r.Param(2)),
                                                    ParseRequestNumber(r.Param(3)),
                                                    ParseRequestList(r.Param(1)), items);
            return AttachmentResult(items);
        }
        case T::srtGetDetailWorkingTimes: {
            TraceInfo(QStringLiteral("GetDetailWorkingTimes ") + r.Param(1));
            const double from = ParseRequestNumber(r.Param(2));
            const double to = ParseRequestNumber(r.Param(3));
            TTTWArrayOfWorkingTimes detail;
            try {
                detail = Services.DoTTWGetDetailWorkingTimeFromDrivers(Session, r.Param(1),
                                                                       r.Param(4), from, to);
            } catch (const std::exception& e) {
                traceDates(QStringLiteral("sDriver=") + r.Param(1), from, to, MessageOf(e));
                return std::nullopt;
            }
            TraceInfo(QStringLiteral("Nb detail=%1").arg(detail.size()));
            return EncodeResponse(detail);
        }
        case T::srtGetDetailWorkingTimesSA: {
            TraceInfo(QStringLiteral("GetDetailWorkingTimesSA ") + r.Param(1));
            const double from = ParseRequestNumber(r.Param(2));
            const double to = ParseRequestNumber(r.Param(3));
            QByteArray items;
            try {
                Services.DoTTWGetDetailWorkingTimeFromDriversSA(Session, r.Param(1), r.Param(4),
                                                                from, to, items);
            } catch (const std::exception& e) {
                traceDates(QStringLiteral("sDriver=") + r.Param(1), from, to, MessageOf(e));
                return std::nullopt;
            }
            return AttachmentResult(items);
        }
        case T::srtGetMessages: {
            TraceInfo(QStringLiteral("GetMessages "));
            const int max = IntParam(r.Param(4), 100);
            const double lastChange =
                r.Param(5).trimmed().isEmpty() ? 0 : ParseRequestNumber(r.Param(5));
            return EncodeResponse(Services.GetMessagesFromUnitsEx(
                Session, ParseRequestIds(r.Param(1)), ParseRequestNumber(r.Param(2)),
                ParseRequestNumber(r.Param(3)), max, lastChange, ParseRequestIds(r.Param(6))));
        }
        case T::srtGetAlerts: {
            TraceInfo(QStringLiteral("GetAlerts "));
            TRMSArrayOfAlert alerts;
            try {
                alerts = Services.GetAlertsUnacqByDateEx(Session, ParseRequestNumber(r.Param(1)),
                                                         ParseRequestNumber(r.Param(2)));
            } catch (const ESoapFault& e) {
                TraceInfo(e.message());
                return std::nullopt;
            }
            TraceInfo(QStringLiteral("Nb alerts=%1").arg(alerts.size()));
            return EncodeResponse(alerts);
        }
        case T::srtGetPlanning:
            TraceInfo(QStringLiteral("GetPlanning"));
            return EncodeResponse(Services.GetOperationsWithCriteriaEx(Session, r.Param(1)));
        case T::srtGetEntretien:
            TraceInfo(QStringLiteral("GetEntretien"));
            return EncodeResponse(Services.GetEntretiens(Session));
        case T::srtGetWorkingTimesAlerts: {
            for (int i = 1; i <= 4; ++i)
                TraceInfo(QStringLiteral("GetWorkingTimesALERTS ") + r.Param(i));
            const int account = IntParam(r.Param(2), 0);
            const double from = ParseRequestNumber(r.Param(3));
            const double to = ParseRequestNumber(r.Param(4));
            TTTWArrayOfWorkingTimesAlerts alerts;
            try {
                alerts = Services.TTWGetWorkingTimesAlerts(Session, account,
                                                           ParseRequestList(r.Param(1)), from, to);
            } catch (const ESoapFault& e) {
                traceDates(QStringLiteral("exception sDriver=") + r.Param(1), from, to,
                           e.message());
                return std::nullopt;
            }
            TraceInfo(QStringLiteral("Nb alerts=%1").arg(alerts.size()));
            return EncodeResponse(alerts);
        }
        case T::srtGetWorkingTimesAlertsSA: {
            TraceInfo(QStringLiteral("GetWorkingTimesALERTSSA ") + r.Param(1));
            const int account = IntParam(r.Param(2), 0);
            const double from = ParseRequestNumber(r.Param(3));
            const double to = ParseRequestNumber(r.Param(4));
            QByteArray items;
            try {
                Services.TTWGetWorkingTimesAlertsSA(Session, account, ParseRequestList(r.Param(1)),
                                                    from, to, items);
            } catch (const ESoapFault& e) {
                traceDates(QStringLiteral("sDriver=") + r.Param(1), from, to, e.message());
                return std::nullopt;
            }
            return AttachmentResult(items);
        }
        case T::srtGetStandardPlanning: {
            TraceInfo(QStringLiteral("GetstandardPlanning"));
            QByteArray items;
            const int status = Services.XGetPlanningItems(
                Session, 1, ParseRequestNumber(r.Param(2)), ParseRequestNumber(r.Param(3)),
                ParseRequestIds(r.Param(1)), items);
            if (status != 0)
                TraceError(
                    QStringLiteral("GetAttachmentFromStandardPlanning KO / Result=%1").arg(status));
            return AttachmentResult(items);
        }
        case T::srtGetNoPlannedPlanning:
        case T::srtGetSTTPlanning: {
            TraceInfo(r.type == T::srtGetSTTPlanning ? QStringLiteral("GetSTTPlanning")
                                                     : QStringLiteral("GetnoPlannedPlanning"));
            // The period is read like every other one (dates that do not
            // parse end here, in the journal), though the backend's
            // operations take the group alone.
            ParseRequestNumber(r.Param(2));
            ParseRequestNumber(r.Param(3));
            try {
                bool ok = false;
                const int group = r.Param(1).trimmed().toInt(&ok);
                if (!ok)
                    return std::nullopt;
                QByteArray items;
                if (r.type == T::srtGetSTTPlanning)
                    Services.XGetPlanningItemsSubContractors(Session, group, items);
                else
                    Services.XGetPlanningItemsNoDispatched(Session, group, items);
                return AttachmentResult(items);
            } catch (...) {
                return std::nullopt;
            }
        }
        case T::srtGetDetailTrips: {
            TraceInfo(QStringLiteral("GetDetailTrips ") + r.Param(1));
            const auto ids = ParseRequestIds(r.Param(1));
            const double from = ParseRequestNumber(r.Param(2));
            const double to = ParseRequestNumber(r.Param(3));
            TRMSArrayOfTrip trips;
            try {
                trips = Services.GetDetailTripFromVehicle(Session, ids, from, to);
            } catch (const ESoapFault& e) {
                traceDates(QStringLiteral("unitIds=") + r.Param(1), from, to, e.message());
                return std::nullopt;
            }
            TraceInfo(QStringLiteral("Nb detail=%1").arg(trips.size()));
            return EncodeResponse(trips);
        }
        case T::srtGetDetailTripsSA: {
            TraceInfo(QStringLiteral("GetDetailTripsSA ") + r.Param(1));
            const auto ids = ParseRequestIds(r.Param(1));
            const double from = ParseRequestNumber(r.Param(2));
            const double to = ParseRequestNumber(r.Param(3));
            QByteArray items;
            try {
                Services.GetDetailTripFromVehicleSA(Session, ids, from, to, items);
            } catch (const ESoapFault& e) {
                traceDates(QStringLiteral("unitIds=") + r.Param(1), from, to, e.message());
                return std::nullopt;
            }
            return AttachmentResult(items);
        }
        case T::srtNone:
        case T::srtGetDrivers:
            break;
        }
    } catch (const std::exception& e) {
        TraceError(QStringLiteral("Request type unknown ") + QString::number(type) + MessageOf(e));
    }
    return std::nullopt;
}

namespace {

// Publishes the response: written whole under the temporary name, then
// renamed, so the client never reads a partial file.
void Publish(TAgentData& data, const QString& tmp, const QString& out, const QByteArray& bytes) {
    QFile f(tmp);
    // Flushed before closing, whose own flush would fail unseen: a response
    // cut short by a full disk is never renamed into place, where the
    // client would read its first records as the whole answer. Without a
    // response the client sees the agent end without one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush()) {
        data.TraceError(QStringLiteral("sa.SaveToFile error ") + f.errorString());
        f.close();
        QFile::remove(tmp);
        return;
    }
    f.close();
    for (int i = 0; i <= 10 && !QFileInfo::exists(tmp); ++i) {
        data.TraceInfo(QStringLiteral("Waiting iCount=%1").arg(i));
        QThread::msleep(100);
    }
    if (QFile moved(tmp); !moved.rename(out))
        data.TraceError(QStringLiteral("Error while copying result file ") + moved.errorString());
    else
        data.TraceInfo(QStringLiteral("DoAction RENAME TMPFILE=>OUTFILE OK"));
}

bool NeedsSession(tarv::TTARVELRequestType t) {
    const int v = int(t);
    return (v >= 1 && v <= 10) || (v >= 12 && v <= 21);
}

// The response of one request: the result, or an empty file and the
// journal item saying there was none.
int PublishResult(TAgentData& data, const QString& tmp, const QString& out,
                  const std::optional<QByteArray>& result) {
    QFile::remove(tmp);
    QFile::remove(out);
    if (result) {
        Publish(data, tmp, out, *result);
        return 0;
    }
    data.TraceError(QStringLiteral("DoAction/Result NIL/Génération fichier vide"));
    Publish(data, tmp, out, QByteArray());
    return kAgentExitNoResult;
}

// A request file that was read but is no request (empty, binary, without
// its section or its response path): the client waiting for it still gets
// an empty response, at the path the exchange names after the request,
// and the backend's journal says why. Nothing of it is trusted, so no
// sign-in is attempted.
int AnswerUnusableRequest(TAgentData& data, const QString& requestPath, const QString& fault) {
    data.TraceError(QStringLiteral("DoAction/Fichier de demande inutilisable/") + fault +
                    QStringLiteral(" (") + QFileInfo(requestPath).fileName() + u')');
    // Only a file named as the client names its requests has a known
    // response path; any other file is left alone and gets no answer.
    if (!requestPath.endsWith(QLatin1String(".REQ"), Qt::CaseInsensitive)) {
        data.TraceInfo(QStringLiteral("DoAction FERMETURE"));
        return 1;
    }
    const QString out = ResponsePathOf(requestPath);
    const QString tmp = TemporaryPathOf(out);
    QFile::remove(requestPath);
    data.TraceInfo(QStringLiteral("DoAction sFileOut=") + out);
    const int code = PublishResult(data, tmp, out, std::nullopt);
    data.TraceInfo(QStringLiteral("DoAction FERMETURE"));
    data.TraceInfo(QStringLiteral("DoAction FIN"));
    return code;
}

} // namespace

int DoAction(TAgentData& data, const QString& requestPath) {
    TRequest request;
    QString tmp;
    try {
        data.TraceInfo(QStringLiteral("DoAction Lecture fichier INI/sFileIn=") + requestPath);
        // A request that is not there (another agent took it, or nobody
        // wrote it) gets no answer: an empty response could overtake the
        // real one.
        request = ReadRequestFile(requestPath);
    } catch (const std::exception&) {
        data.TraceInfo(QStringLiteral("DoAction FERMETURE"));
        return 1;
    }
    if (!request.fault.isEmpty())
        return AnswerUnusableRequest(data, requestPath, request.fault);

    tmp = TemporaryPathOf(request.responsePath);
    data.DEBUG = request.debug;
    data.sBaseURL = request.baseUrl;
    if (data.DEBUG || !data.sBaseURL.isEmpty())
        data.InitWebServices();
    data.TraceInfo(QStringLiteral("DoAction FIN Lecture fichier INI"));
    QFile::remove(requestPath);
    data.TraceInfo(QStringLiteral("DoAction Fichier REQ supprimé"));
    data.TraceInfo(QStringLiteral("DoAction sFileIn=") + requestPath);
    data.TraceInfo(QStringLiteral("DoAction sFileOut=") + request.responsePath);
    data.TraceInfo(QStringLiteral("DoAction sTmpFile=") + tmp);

    if (NeedsSession(request.type))
        data.OpenSession(request.user, request.password);
    const std::optional<QByteArray> result = data.Build(request);
    data.TraceInfo(QStringLiteral("DoAction TRAITEMENT REALISE"));
    const int code = PublishResult(data, tmp, request.responsePath, result);
    data.TraceInfo(QStringLiteral("DoAction FERMETURE"));
    data.TraceInfo(QStringLiteral("DoAction FIN"));
    return code;
}
