// The collector's SAP control call layer.
#include "collector/uSAPControlTools.h"

#include "core/DbugIntf.h"
#include "sapcontrol/SAPControl.h"

#include <memory>

namespace uSAPControlTools {

namespace {
// One display status, as the sheets show it.
struct tyDispStatus
{
    const char *Text;
    TColor Color;
};
// The position in the table is the numeric state, so the order must not change: 0 is GRAY, 1
// GREEN, 2 YELLOW, 3 RED.
constexpr tyDispStatus cDispStatus[] = {{"GRAY", clSilver}, {"GREEN", clGreen}, {"YELLOW", clYellow}, {"RED", clRed}};

// Sets text and colour from the same table entry, so they cannot disagree. The text is passed
// separately because the records spell that field differently. A state outside 0 to 3, such as 7
// or -1, becomes GRAY instead of reading past the table.
template <class R> void SetDispStatus(SAPControl::STATE_COLOR pState, QString &pText, R &pRecord)
{
    const int i = int(pState) >= 0 && int(pState) < 4 ? int(pState) : 0;
    pText = QString::fromLatin1(cDispStatus[i].Text);
    pRecord.Color = cDispStatus[i].Color;
}

// Everything a call does around its operation: entry and exit traces, the
// address, the port, the request, and the answer copied by pCopy. A failure of
// the call itself is dropped (false); one while building the port passes on.
template <class Request, class Response>
bool Invoke(const char *pName, const QString &pHost, int pInstNr, bool pSSL, const tySecuredData *pSIDADM,
            const Request &pRequest,
            std::unique_ptr<Response> (SAPControl::SAPControlPortType::*pOperation)(const Request &),
            const std::function<void(const Response &)> &pCopy, long pTransferMs)
{
    const QString name = QString::fromLatin1(pName);
    SendMethodEnter(name);
    const QString address = BuildWSDL(pHost, pInstNr, pSSL);
    // The connect limit is shared by all calls. The transfer limit comes from the caller, because
    // the access check has one of its own.
    SAPControl::TPortTimeouts timeouts;
    timeouts.ConnectMs = SAPControlTimeouts().ConnectMs;
    timeouts.TransferMs = pTransferMs;
    // Declared after the timeouts and therefore destroyed before them, so the pointer handed to
    // the port stays valid for the port's whole life.
    std::unique_ptr<SAPControl::SAPControlPortType> port;
    if (pSIDADM) {
        // Hosts may offer only plain HTTP; the account still goes, but not unnoticed.
        if (!pSSL)
            SendDebugWarning(
                QStringLiteral("%1: protected call over plain HTTP to %2:%3")
                    .arg(name, pHost, address.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0)));
        port = SAPControl::GetSAPControlPortType(pSIDADM->username, pSIDADM->password, address, &timeouts);
    } else {
        port = SAPControl::GetSAPControlPortType(true, address, nullptr, &timeouts);
    }
    // Stays false both when the operation throws and when it returns no answer.
    bool ok = false;
    try {
        // The answer is freed at the end of this block, so pCopy has to take copies. It runs
        // inside the try: if copying throws, the call counts as failed, though records already
        // appended remain in the result.
        std::unique_ptr<Response> answer = ((*port).*pOperation)(pRequest);
        if (answer) {
            pCopy(*answer);
            ok = true;
        }
    } catch (...) {
        // The caller sees an empty answer; the flag beside it tells why.
    }
    // Reached after a failed operation too, since the handler above swallows the exception, and so
    // the entry trace gets its exit.
    SendMethodExit(name);
    return ok;
}
} // namespace

// One object for the whole process, created on first use. It is returned by reference, so a
// changed limit applies from the next call on.
tySAPControlTimeouts &SAPControlTimeouts()
{
    static tySAPControlTimeouts timeouts;
    return timeouts;
}

// Invoke comes through here for each call, which puts the address used into the trace next to the
// call's name.
QString BuildWSDL(const QString &pHost, int pInstNr, bool pSSL)
{
    const QString address = SAPControl::SAPControlAddress(pHost, pInstNr, pSSL);
    SendDebugInformation(QStringLiteral("BuildWSDL = ") + address);
    return address;
}

// Only the arrival of an answer matters, so the copy step is empty and the content is ignored.
bool CallAccessCheck(const QString &pHost, int pInstNr, bool pSSL)
{
    SAPControl::AccessCheck request; // the function to test stays empty
    // The two types are spelled out because a lambda cannot be deduced into the std::function
    // parameter.
    return Invoke<SAPControl::AccessCheck, SAPControl::AccessCheckResponse>(
        "CallAccessCheck", pHost, pInstNr, pSSL, nullptr, request, &SAPControl::SAPControlPortType::AccessCheck,
        [](const SAPControl::AccessCheckResponse &) {}, SAPControlTimeouts().AccessCheckTransferMs);
}

// Pattern shared by the calls below: the lambda fills the result while Invoke is still running,
// then Ok is set from its return value. An empty list with Ok true means the host had nothing to
// report; with Ok false the call failed.
tyInstanceProperties CallGetInstanceProperties(const QString &pHost, int pInstNr, bool pSSL)
{
    tyInstanceProperties result;
    SAPControl::GetInstanceProperties request;
    result.Ok = Invoke<SAPControl::GetInstanceProperties, SAPControl::GetInstancePropertiesResponse>(
        "CallGetInstanceProperties", pHost, pInstNr, pSSL, nullptr, request,
        &SAPControl::SAPControlPortType::GetInstanceProperties,
        [&](const SAPControl::GetInstancePropertiesResponse &pAnswer) {
            // Trimming matters because the collector compares names and values exactly, for
            // instance "CentralServices" with "YES". A stray blank would break the match.
            for (const auto &p : pAnswer.properties)
                result.append({p->property_.trimmed(), p->propertytype.trimmed(), p->value.trimmed()});
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

tyGetSystemInstanceList CallGetSystemInstanceList(const QString &pHost, int pInstNr, bool pSSL)
{
    tyGetSystemInstanceList result;
    SAPControl::GetSystemInstanceList request; // no timeout sent
    result.Ok = Invoke<SAPControl::GetSystemInstanceList, SAPControl::GetSystemInstanceListResponse>(
        "CallGetSystemInstanceList", pHost, pInstNr, pSSL, nullptr, request,
        &SAPControl::SAPControlPortType::GetSystemInstanceList,
        [&](const SAPControl::GetSystemInstanceListResponse &pAnswer) {
            for (const auto &i : pAnswer.instance) {
                tySAPInstance r;
                r.hostname = i->hostname;
                r.instanceNr = i->instanceNr;
                r.httpPort = i->httpPort;
                r.httpsPort = i->httpsPort;
                r.startPriority = i->startPriority;
                // Taken over as one text; the collector searches it for "ABAP" and "J2EE" to
                // decide which further calls a system gets.
                r.features = i->features;
                // Fills the status text and the record's colour in one step.
                SetDispStatus(i->dispstatus, r.Dispstatus, r);
                result.append(r);
            }
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

// Needs no account, so the collector can fetch it before it looks at the credentials. Times and
// status texts are copied as delivered, without conversion.
tyGetProcessLists CallGetProcessList(const QString &pHost, int pInstNr, bool pSSL)
{
    tyGetProcessLists result;
    SAPControl::GetProcessList request;
    result.Ok = Invoke<SAPControl::GetProcessList, SAPControl::GetProcessListResponse>(
        "CallGetProcessList", pHost, pInstNr, pSSL, nullptr, request, &SAPControl::SAPControlPortType::GetProcessList,
        [&](const SAPControl::GetProcessListResponse &pAnswer) {
            for (const auto &p : pAnswer.process) {
                tyGetProcessList r;
                r.Name = p->name_;
                r.Description = p->description;
                r.TextStatus = p->textstatus;
                SetDispStatus(p->dispstatus, r.Dispstatus, r);
                r.StartTime = p->starttime;
                r.ElapsedTime = p->elapsedtime;
                r.PID = p->pid;
                result.append(r);
            }
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

// Passing the account's address makes Invoke open an authenticated port. The account is not
// examined here; AnalyseInstance has ruled out an empty user name or password beforehand.
tyGetVersionInfo CallGetVersionInfo(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM)
{
    tyGetVersionInfo result;
    SAPControl::GetVersionInfo request;
    result.Ok = Invoke<SAPControl::GetVersionInfo, SAPControl::GetVersionInfoResponse>(
        "CallGetVersionInfo", pHost, pInstNr, pSSL, &pSIDADM, request, &SAPControl::SAPControlPortType::GetVersionInfo,
        [&](const SAPControl::GetVersionInfoResponse &pAnswer) {
            // The values go in by position, so their order must follow the fields of the record.
            // Swapping two of the same type would still compile and fill the wrong columns.
            for (const auto &v : pAnswer.version)
                result.append({v->Filename, v->VersionInfo, v->Time});
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

tyGetAccessPointList CallGetAccessPointList(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM)
{
    tyGetAccessPointList result;
    SAPControl::GetAccessPointList request;
    result.Ok = Invoke<SAPControl::GetAccessPointList, SAPControl::GetAccessPointListResponse>(
        "CallGetAccessPointList", pHost, pInstNr, pSSL, &pSIDADM, request,
        &SAPControl::SAPControlPortType::GetAccessPointList,
        [&](const SAPControl::GetAccessPointListResponse &pAnswer) {
            // Filled by position as well: address, port, protocol, process name, active.
            for (const auto &a : pAnswer.accesspoint)
                result.append({a->address, a->port, a->protocol, a->processname, a->active});
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

tyABAPGetSystemWPTable CallABAPGetSystemWPTable(const QString &pHost, int pInstNr, bool pSSL,
                                                const tySecuredData &pSIDADM)
{
    tyABAPGetSystemWPTable result;
    SAPControl::ABAPGetSystemWPTable request; // activeonly not sent
    result.Ok = Invoke<SAPControl::ABAPGetSystemWPTable, SAPControl::ABAPGetSystemWPTableResponse>(
        "CallABAPGetSystemWPTable", pHost, pInstNr, pSSL, &pSIDADM, request,
        &SAPControl::SAPControlPortType::ABAPGetSystemWPTable,
        [&](const SAPControl::ABAPGetSystemWPTableResponse &pAnswer) {
            // Sixteen values by position. A field added to the record or moved there has to be
            // matched here at the same place.
            for (const auto &w : pAnswer.workprocess)
                result.append({w->Instance, w->No, w->Typ, w->Pid, w->Status, w->Reason, w->Start, w->Err, w->Sem,
                               w->Cpu, w->Time, w->Program_, w->Client, w->User, w->Action, w->Table});
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

tyJ2EEGetComponentList CallJ2EEGetComponentList(const QString &pHost, int pInstNr, bool pSSL,
                                                const tySecuredData &pSIDADM)
{
    tyJ2EEGetComponentList result;
    SAPControl::J2EEGetComponentList request;
    result.Ok = Invoke<SAPControl::J2EEGetComponentList, SAPControl::J2EEGetComponentListResponse>(
        "CallJ2EEGetComponentList", pHost, pInstNr, pSSL, &pSIDADM, request,
        &SAPControl::SAPControlPortType::J2EEGetComponentList,
        [&](const SAPControl::J2EEGetComponentListResponse &pAnswer) {
            for (const auto &c : pAnswer.component) {
                // Filled field by field rather than in one list, because the display status has to
                // be translated into text and colour.
                tyJ2EEComponentInfo r;
                r.type_ = c->type_;
                r.name_ = c->name_;
                r.startupmode = c->startupmode;
                r.status = c->status;
                r.expectedstatus = c->expectedstatus;
                r.details = c->details;
                SetDispStatus(c->dispstatus, r.dispstatus, r);
                result.append(r);
            }
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

// Runs a command on the host under the given account. With Ok false, exit code and pid were not
// necessarily delivered by the host, so callers have to test Ok before they rely on them.
tyOSExecute CallOsExecute(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM,
                          const QString &pCommand, bool pAsync, int pTimeout)
{
    tyOSExecute result;
    SAPControl::OSExecute request;
    request.command = pCommand;
    request.async = pAsync ? 1 : 0;
    // This limit travels with the request. The port's own transfer limit applies besides it,
    // whatever value is passed here.
    request.timeout = pTimeout; // protocolfile not sent
    result.Ok = Invoke<SAPControl::OSExecute, SAPControl::OSExecuteResponse>(
        "CallOsExecute", pHost, pInstNr, pSSL, &pSIDADM, request, &SAPControl::SAPControlPortType::OSExecute,
        [&](const SAPControl::OSExecuteResponse &pAnswer) {
            result.exitcode = pAnswer.exitcode;
            result.pid = pAnswer.pid;
            // The order of the output is kept; the version probe takes the first line as the
            // current folder.
            for (const QString &line : pAnswer.lines)
                result.lines.append(line);
        },
        SAPControlTimeouts().TransferMs);
    return result;
}

} // namespace uSAPControlTools
