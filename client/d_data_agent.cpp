// The client's side of the request exchange.
#include "d_data.h"

#include "u_globals.h"
#include "u_request_file.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <iterator>

using namespace tarv;

// Fills one request record with the signed-in user's login and password, the debug flag, the base
// URL and the caller's parameters, then writes it to requestPath. The response path travels inside
// the record, so the agent learns where to write its answer.
void TdmData::WriteRequestFile(TTARVELRequestType type, const QString& requestPath,
                               const QString& responsePath, const QStringList& params) {
    TRequest r;
    r.type = type;
    r.responsePath = responsePath;
    // With no current account, the account name is sent empty.
    r.account = Account ? Account->FsName : QString();
    r.user = User.FsLogin;
    r.password = User.FsPassword;
    r.debug = bDebugMode;
    r.baseUrl = sBaseURL;
    r.params = params;
    tarv::WriteRequestFile(requestPath, r);
}

// Writes the request, starts REQ_EXE detached with the request path as its only argument, then
// waits in a local event loop. The wait ends when the response file appears, when
// bForceTermination is set, or after FiAgentWaitLimitMs. Returns whether the response file exists
// at that moment. Any exception, including one from writing the request, gives false.
bool TdmData::RunAgentRequest(TTARVELRequestType type, const QString& requestPath,
                              const QString& responsePath, const QStringList& params) {
    try {
        WriteRequestFile(type, requestPath, responsePath, params);
        // An argument list, never a command line: the path cannot be
        // mistaken for anything else.
        QProcess::startDetached(REQ_EXE, {requestPath});

        // Wait with the window alive: the folder watcher wakes us as soon as
        // the response is renamed into place, the poll covers what the
        // watcher may miss, and the limit or a shutdown ends the wait.
        QEventLoop loop;
        // The watcher and the poll timer share this check. Each of them ends the wait either when
        // the response has arrived or when the application is shutting down.
        auto check = [&] {
            if (QFileInfo::exists(responsePath) || bForceTermination)
                loop.quit();
        };
        QFileSystemWatcher watcher;
        // Without the folder watcher, only the poll notices the response, so its arrival can be
        // seen up to one FiAgentPollMs interval late.
        if (bWatchExchangeFolder) {
            watcher.addPath(REQ_OUT);
            QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, check);
        }
        QTimer poll;
        poll.setInterval(FiAgentPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        QTimer limit;
        limit.setSingleShot(true);
        // The limit quits with no check of its own. The caller tells a timeout from an arrival by
        // testing the file again afterwards.
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The timers run before the test below. A response that lands between that test and exec
        // is still caught by the next poll tick.
        poll.start();
        limit.start(FiAgentWaitLimitMs);
        // This test skips the loop when the answer is already there or a shutdown is under way. A
        // quit issued before exec starts would not end the loop.
        if (!QFileInfo::exists(responsePath) && !bForceTermination)
            loop.exec();
        // The result depends on the file, not on why the loop ended. A timeout or shutdown with no
        // file gives false.
        return QFileInfo::exists(responsePath);
    } catch (...) {
        return false;
    }
}

namespace {

// Reads a response file a slice of records at a time, so that the file's
// bytes never all sit in memory beside the records made of them: the peak
// is the records plus one slice, not the records plus the whole file (a
// positions response of 100,000 records is 115 MB). As DecodeResponse, only
// whole records are read.
template <class D> std::vector<D> ReadResponse(QFile& f) {
    // Every record of D has a fixed packed size, so byte counts convert directly to record counts.
    constexpr qsizetype kRecordSize = PackedRecordFor<D>::type::kSize;
    constexpr qsizetype kSliceRecords = 1024;
    std::vector<D> items;
    // Reserves one entry per whole record in the file. For example, a 4,096-byte file of 64-byte
    // records reserves 64. The max guards against a negative size.
    items.reserve(size_t(std::max<qint64>(f.size(), 0) / kRecordSize));
    // The buffer is left uninitialised, because only its first filled bytes are ever decoded.
    QByteArray slice(kSliceRecords * kRecordSize, Qt::Uninitialized);
    for (bool end = false; !end;) {
        qsizetype filled = 0;
        // A single read may return fewer bytes than asked. The loop keeps reading until the slice
        // is full or the file ends, so no record is split between two slices.
        while (filled < slice.size()) {
            const qint64 n = f.read(slice.data() + filled, slice.size() - filled);
            if (n < 0)
                throw Error(f.errorString());
            // Zero bytes means end of file. The partly filled slice is still decoded below, and
            // then the outer loop stops.
            if (n == 0) {
                end = true;
                break;
            }
            filled += qsizetype(n);
        }
        // A full slice decodes to exactly 1024 records. At the end, for example 100 bytes with
        // 64-byte records gives one record, and the 36 trailing bytes are dropped. An empty last
        // slice gives none.
        std::vector<D> part = DecodeResponse<D>(QByteArrayView(slice.constData(), filled));
        items.insert(items.end(), std::make_move_iterator(part.begin()),
                     std::make_move_iterator(part.end()));
    }
    return items;
}

} // namespace

// Runs one exchange with the agent and returns its records. FbLastAgentQueryOk is cleared first
// and is set only after the response has been read and removed. Because of this, callers can tell
// an empty answer from a failure. No sign-in, a timeout, an unreadable file or a caught exception
// all leave the flag false and the result empty.
template <class D>
std::vector<D> TdmData::AgentQuery(const char* operation, TTARVELRequestType type,
                                   const QStringList& params) {
    std::vector<D> result;
    FbLastAgentQueryOk = false;
    try {
        if (User.FsLogin.isEmpty())
            return result; // not signed in: nothing to ask
        // The request and the response share a name built from the type and the current time. They
        // live in REQ_IN and REQ_OUT respectively.
        const QString name = NewRequestFileName(type, QDateTime::currentDateTime());
        const QString requestPath = REQ_IN + name;
        const QString responsePath = ResponsePathOf(REQ_OUT + name);
        QElapsedTimer elapsed;
        elapsed.start();
        const bool arrived = RunAgentRequest(type, requestPath, responsePath, params);
        // For day working-time requests, the wait is traced as seconds within the minute plus
        // milliseconds. For example, 65,432 ms gives "daywt:05:432", because the % 60 drops the
        // whole minute.
        if (type == TTARVELRequestType::srtGetDayWorkingTimes ||
            type == TTARVELRequestType::srtGetDayWorkingTimesSA) {
            const qint64 ms = elapsed.elapsed();
            DoTrace(QStringLiteral("daywt"), QStringLiteral("daywt:%1:%2")
                                                 .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                                                 .arg(ms % 1000, 3, 10, QChar(u'0')));
        }
        // A timeout returns empty, with the flag still false and no trace written.
        if (!arrived)
            return result;
        QFile f(responsePath);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(f.errorString());
        result = ReadResponse<D>(f);
        f.close();
        // The response is removed only after a complete read. A failed read throws before this
        // line and leaves the file where it is.
        QFile::remove(responsePath);
        FbLastAgentQueryOk = true;
    } catch (const std::exception& e) {
        DoTrace(QString::fromLatin1(operation),
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        // Cleared so that records decoded before an error never reach the caller.
        result.clear();
    }
    return result;
}

TRMSArrayOfUnitLocation TdmData::GetMULTITHREADUnitsAndLastLocations() {
    return AgentQuery<TRMSUnitLocationData>("GetMULTITHREADUnitsAndLastLocations",
                                            TTARVELRequestType::srtGetLocations, {});
}

TTTWArrayOfTotalWorkingTime TdmData::GetMULTITHREADWorkingTime(const QStringList& drivers,
                                                               TDateTime dtDay) {
    // With a day given, the range is that whole day. For example, 45000.75 gives 45000 to 45001.
    // With 0, the range runs from the start of FdtDriverFrom to the start of the day after
    // FdtDriverTo.
    const double from = dtDay != 0 ? std::trunc(dtDay) : std::trunc(FdtDriverFrom);
    const double to = dtDay != 0 ? std::trunc(dtDay) + 1 : std::trunc(FdtDriverTo) + 1;
    return AgentQuery<TTWTotalWorkingTime>(
        "GetMULTITHREADWorkingTime",
        bSoapAttachment ? TTARVELRequestType::srtGetDayWorkingTimesSA
                        : TTARVELRequestType::srtGetDayWorkingTimes,
        {FormatRequestList(drivers), FormatRequestNumber(from), FormatRequestNumber(to)});
}

TTTWArrayOfWorkingTimes TdmData::GetMULTITHREADDetailWorkingTime(const QString& sDriver,
                                                                 const QString& sLikeDriver,
                                                                 TDateTime dtFrom, TDateTime dtTo) {
    // The detail request always uses the SA variant. The like-driver filter is sent last, after
    // the two dates.
    return AgentQuery<TTTWWorkingTimes>(
        "GetMULTITHREADDetailWorkingTime", TTARVELRequestType::srtGetDetailWorkingTimesSA,
        {sDriver, FormatRequestNumber(dtFrom), FormatRequestNumber(dtTo), sLikeDriver});
}

TRMSArrayOfMessages TdmData::GetMULTITHREADMessages(const std::vector<int>& unitIds, int iNbMax,
                                                    const std::vector<int>& statusIds,
                                                    TDateTime dtLastChange, TDateTime dtTo,
                                                    TDateTime dtFrom) {
    // The parameters do not follow the argument order. The agent receives the units, from, to, the
    // maximum count, the last-change date and then the statuses.
    return AgentQuery<TRMSMessageData>(
        "GetMULTITHREADMessages", TTARVELRequestType::srtGetMessages,
        {FormatRequestIds(unitIds), FormatRequestNumber(dtFrom), FormatRequestNumber(dtTo),
         QString::number(iNbMax), FormatRequestNumber(dtLastChange), FormatRequestIds(statusIds)});
}

TRMSArrayOfAlert TdmData::GetMULTITHREADAlerts(TDateTime dtFrom, TDateTime dtTo) {
    return AgentQuery<TRMSAlertData>("GetMULTITHREADAlerts", TTARVELRequestType::srtGetAlerts,
                                     {FormatRequestNumber(dtFrom), FormatRequestNumber(dtTo)});
}

TRMSArrayOfEntretien TdmData::GetMULTITHREADEntretiens() {
    return AgentQuery<TRMSUnitEntretienData>("GetMULTITHREADEntretiens",
                                             TTARVELRequestType::srtGetEntretien, {});
}

TTTWArrayOfWorkingTimesAlerts TdmData::GetMULTITHREADWorkingTimesAlerts(int accountId,
                                                                        const QString& sDriversNo,
                                                                        TDateTime dtFrom,
                                                                        TDateTime dtTo) {
    // The drivers string goes before the account id, which is the reverse of the argument order.
    return AgentQuery<TTWWorkingTimesAlert>(
        "GetMULTITHREADWorkingTimesAlerts", TTARVELRequestType::srtGetWorkingTimesAlerts,
        {sDriversNo, QString::number(accountId), FormatRequestNumber(dtFrom),
         FormatRequestNumber(dtTo)});
}

TRMSArrayOfOperation TdmData::GetMULTITHREADPlanning(const QString& sCriteria) {
    return AgentQuery<TRMSOperationData>("GetMULTITHREADPlanning",
                                         TTARVELRequestType::srtGetPlanning, {sCriteria});
}
