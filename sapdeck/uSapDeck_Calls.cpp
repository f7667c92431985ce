/*
 * Turns a catalogue index and the user's inputs into calls to the SAP start service and writes the
 * answer to a TDeckOutput. RunDeckRoutine finds the row in Routines and runs its function; most
 * rows share RunGrid and differ only in a column description. Grid and memo routines keep one
 * order: open the output, create a TDeckPort, make the guarded Call, report the status, then write
 * until stopped. The access check instead calls once per method and reports at the end. A failed
 * Call leaves an empty answer, so the code after it needs no error branch and the status carries
 * the message.
 */
#include "sapdeck/uSapDeck_Calls.h"

#include "platform/Exceptions.h"
#include "sapcontrol/SAPControl.h"
#include "sapdeck/uSapControl_WebMethods.h"

#include <QUrl>
#include <functional>
#include <vector>

using namespace SAPControl;

namespace {

// ---- cells ---------------------------------------------------------------------

tyDeckCell TextCell(const QString &pText)
{
    tyDeckCell cell;
    cell.Text = pText;
    return cell;
}

// Fills the value in twice, as text to show and as a number to compare by; compared as text, 10
// would come before 9.
tyDeckCell NumberCell(qint64 pValue)
{
    tyDeckCell cell;
    cell.Text = QString::number(pValue);
    cell.IsNumber = true;
    cell.Number = pValue;
    return cell;
}

// Takes the cell by value and returns the changed copy, so it can wrap another cell function in
// one expression. The font colour is derived from the fill, so the two are set together.
tyDeckCell Coloured(tyDeckCell pCell, TColor pColor)
{
    pCell.Coloured = true;
    pCell.Color = pColor;
    pCell.FontColor = GetContrastedColor(pColor);
    return pCell;
}

// Keeps a heading and the function that makes its cells in one object. RunGrid walks the same
// vector for the headings and for each row, so the two cannot get out of step. The std::function
// hides the member's type, which lets text and number columns share a vector.
template <class R> struct tyColumn
{
    QString Header;
    std::function<tyDeckCell(const R &)> Cell;
};

template <class R> tyColumn<R> Col(const char *pHeader, QString R::*pMember)
{
    // Captures the pointer to member and not a record, so one column object serves every row. R is
    // deduced from that pointer, so a member of a different record type does not compile inside a
    // spec's column list.
    return {QString::fromLatin1(pHeader), [pMember](const R &r) { return TextCell(r.*pMember); }};
}

// 64-bit members are shown in full: a value beyond 32 bits is still a number.
template <class R, class N>
requires std::is_integral_v<N> tyColumn<R> Col(const char *pHeader, N R::*pMember)
{
    // Chosen by the member's type: integral members come here, QString members go to the overload
    // above. Enumerations are not integral in this sense and need ColEnum or one of the state
    // columns. A bool does count as integral and would show as 1 or 0.
    return {QString::fromLatin1(pHeader), [pMember](const R &r) { return NumberCell(r.*pMember); }};
}

// A text coloured by the record's STATE_COLOR.
template <class R> tyColumn<R> ColState(const char *pHeader, QString R::*pMember, STATE_COLOR R::*pState)
{
    // Two members feed one cell: pMember supplies the words, pState only the colour.
    return {QString::fromLatin1(pHeader),
            [pMember, pState](const R &r) { return Coloured(TextCell(r.*pMember), DeckStateColor(r.*pState)); }};
}

// A text coloured by a Java process state.
template <class R> tyColumn<R> ColJ2EEState(const char *pHeader, QString R::*pMember, J2EE_PSTATE R::*pState)
{
    // Process states have their own ordinals, so they go through DeckJ2EEStateColor and not
    // straight to DeckStateColor.
    return {QString::fromLatin1(pHeader),
            [pMember, pState](const R &r) { return Coloured(TextCell(r.*pMember), DeckJ2EEStateColor(r.*pState)); }};
}

// An enumeration written as one of its texts (an unknown ordinal as an empty cell).
template <class R, class E> tyColumn<R> ColEnum(const char *pHeader, E R::*pMember, QStringList pTexts)
{
    // The ordinal is used as the list position, so the order of pTexts has to follow the
    // enumeration. With Success, Warning, Error, ordinal 1 shows Warning, while 3 lies outside and
    // value() returns an empty string where at() would assert.
    return {QString::fromLatin1(pHeader),
            [pMember, pTexts](const R &r) { return TextCell(pTexts.value(static_cast<int>(r.*pMember))); }};
}

// Looked up by the ordinal of a STATE_COLOR, so the order has to match that enumeration. Needed
// where a record offers the colour but no text to go with it.
const QStringList StateColorTexts = {QStringLiteral("GRAY"), QStringLiteral("GREEN"), QStringLiteral("YELLOW"),
                                     QStringLiteral("RED")};

// ---- ports -----------------------------------------------------------------------

// The port of one routine. The credential form only ever talks to the host and
// port the user typed: a service description that names another address gets
// its path, not the password.
class TDeckPort
{
public:
    TDeckPort(const tyDeckInputs &pInputs, bool pCredentials) : FWsdl(pInputs.Wsdl), FCredentials(pCredentials)
    {
        if (FCredentials) {
            auto rio = std::make_unique<TMyRIO>();
            rio->MyUsername = pInputs.Username;
            rio->MyPassword = pInputs.Password;
            rio->UserName = pInputs.Username;
            rio->Password = pInputs.Password;
            // The name and password are filled in before this move; afterwards rio is null and
            // FRIO is the owner.
            FRIO = std::move(rio);
        } else {
            // In this branch the user name and password of the inputs are not read, so a routine
            // without credentials sends none even when the user has typed them.
            FRIO = std::make_unique<THTTPRIO>();
        }
        FPort = GetSAPControlPortType(true, FWsdl, FRIO.get());
    }

    // Inside the guarded call: reads the description once.
    SAPControlPortType &Connect()
    {
        // Pins the address only for credential calls, and only while URL is empty, so later calls
        // on the same port keep the first result. Without credentials the endpoint is left as the
        // library finds it. Call invokes this inside its try block, so a failure to read the
        // description ends up as status text.
        if (FCredentials && FRIO->URL.isEmpty())
            FRIO->URL = PinnedEndpoint(FWsdl, FRIO->Endpoint());
        return *FPort;
    }

    // Tests the typed address, which is enough because PinnedEndpoint copies its scheme to the
    // endpoint. Each scheme other than https counts as unencrypted, an empty one included; upper
    // or lower case does not matter.
    bool Unencrypted() const
    {
        return FCredentials && QUrl(FWsdl).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    }

    // Keeps the path and query of pEndpoint and replaces the rest. With host A and port 50013
    // typed, and a description naming host B, port 8000 and some path, the result is host A, port
    // 50013 and that path.
    static QString PinnedEndpoint(const QString &pWsdl, const QString &pEndpoint)
    {
        const QUrl typed(pWsdl);
        QUrl endpoint(pEndpoint);
        endpoint.setScheme(typed.scheme());
        endpoint.setHost(typed.host());
        // When no port was typed, port() is -1, and setting -1 removes the port. The default of
        // the scheme then applies and not the port named by the description.
        endpoint.setPort(typed.port());
        // Drops a user name or password that the described address may carry itself.
        endpoint.setUserInfo(QString());
        return endpoint.toString();
    }

private:
    QString FWsdl;
    bool FCredentials;
    // Declared before FPort so that it is destroyed after it: the port was created with a raw
    // pointer to this object, and FRIO stays its owner.
    std::unique_ptr<THTTPRIO> FRIO;
    std::unique_ptr<SAPControlPortType> FPort;
};

// The prefix makes the text non-empty even when pMessage is empty. Callers depend on this, because
// they take an empty Error as success.
QString FailureText(const tyDeckRoutine &pRoutine, const QString &pMessage)
{
    return pRoutine.Operation + QStringLiteral(" failed: ") + pMessage;
}

const QString UnencryptedText =
    QStringLiteral("The call went unencrypted (HTTP): user name and password crossed the network in clear text.");

// Makes the call; a failure of any kind leaves the empty answer and its text.
template <class Resp> struct tyCallResult
{
    // Starts as a default-constructed response and not as null, so callers may dereference it
    // without a check. After a failure its record lists are empty.
    std::unique_ptr<Resp> Answer = std::make_unique<Resp>();
    QString Error;
};

template <class Req, class Resp>
tyCallResult<Resp> Call(const tyDeckRoutine &pRoutine, TDeckPort &pPort,
                        std::unique_ptr<Resp> (SAPControlPortType::*pOperation)(const Req &), const Req &pRequest)
{
    tyCallResult<Resp> result;
    // Connect stands inside the try block with the operation, so trouble with the description and
    // trouble with the call itself are reported in the same form.
    try {
        SAPControlPortType &port = pPort.Connect();
        std::unique_ptr<Resp> answer = (port.*pOperation)(pRequest);
        // A null answer without an exception counts as success with nothing in it. The default
        // object stays in place, which keeps Answer from being null.
        if (answer)
            result.Answer = std::move(answer);
    } catch (const EZdkError &e) {
        result.Error = FailureText(pRoutine, e.message());
    } catch (const std::exception &e) {
        // EZdkError is handled first because it delivers its message as a QString. Here what()
        // gives plain bytes, which are decoded in the local 8-bit encoding.
        result.Error = FailureText(pRoutine, QString::fromLocal8Bit(e.what()));
    }
    return result;
}

// Sets the status exactly once, from up to two sentences joined by a blank. The clear-text note
// depends on the port alone, so it also appears after a success. With neither sentence an empty
// text is passed on.
void ReportCall(const QString &pError, const TDeckPort &pPort, TDeckOutput &pOutput)
{
    QStringList status;
    if (!pError.isEmpty())
        status.append(pError);
    if (pPort.Unencrypted())
        status.append(UnencryptedText);
    pOutput.SetStatus(status.join(QLatin1Char(' ')));
}

// The grid's end steps run also when writing a row fails.
struct TGridEnd
{
    TDeckOutput &Output;
    // Runs on each way out of the routine: the normal end, a stop, or an exception while a row is
    // written. Destructors are noexcept by default, so a GridEnd that throws here would end the
    // program.
    ~TGridEnd() { Output.GridEnd(); }
};
// The same guard for memo routines. It is created directly after MemoBegin, so nothing that can
// fail lies between opening the memo and arranging for its end.
struct TMemoEnd
{
    TDeckOutput &Output;
    ~TMemoEnd() { Output.MemoEnd(); }
};

// ---- the grid routine ----------------------------------------------------------------

template <class Req, class Resp, class R> struct tyGridSpec
{
    std::unique_ptr<Resp> (SAPControlPortType::*Operation)(const Req &);
    // Names the member of the response that holds the records. Elements may be null; RunGrid skips
    // those.
    std::vector<std::unique_ptr<R>> Resp::*List;
    std::vector<tyColumn<R>> Columns;
    // Copies user inputs into the request before the call. Null where the request needs none; of
    // the specs below, only SpecABAPGetSystemWPTable sets it.
    void (*Prepare)(Req &, const tyDeckInputs &) = nullptr;
};

// Makes one call and writes one row per record. The grid is opened with its headings before the
// call, so a failed call still leaves a grid with headings and no rows.
template <class Req, class Resp, class R>
void RunGrid(const tyGridSpec<Req, Resp, R> &pSpec, const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs,
             TDeckOutput &pOutput)
{
    QStringList headers;
    for (const tyColumn<R> &column : pSpec.Columns)
        headers.append(column.Header);
    pOutput.GridBegin(headers);
    TGridEnd end{pOutput};
    TDeckPort port(pInputs, pRoutine.Credentials);
    Req request;
    if (pSpec.Prepare)
        pSpec.Prepare(request, pInputs);
    const tyCallResult<Resp> result = Call(pRoutine, port, pSpec.Operation, request);
    // Reported before the rows are written, so the message is set even if the fill is stopped or
    // fails halfway.
    ReportCall(result.Error, port, pOutput);
    for (const std::unique_ptr<R> &item : (*result.Answer).*pSpec.List) {
        // Asked anew for each record, because the stop flag can change while Pump lets events in.
        // Rows already added stay; a call still under way is not interrupted by this flag.
        if (pOutput.Stopped())
            break;
        if (item) {
            tyDeckRow row;
            row.reserve(int(pSpec.Columns.size()));
            for (const tyColumn<R> &column : pSpec.Columns)
                row.append(column.Cell(*item));
            pOutput.GridAddRow(row);
        }
        // Runs for skipped null records too, so a stop request can still get through during a
        // stretch of them.
        pOutput.Pump();
    }
}

// Each grid routine is its description; the runner is shared.
template <auto MakeGrid>
void GridRoutine(const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    // Built on the first run of this routine and then kept. Each MakeGrid gives its own
    // instantiation with its own static object, and all instantiations share one signature, which
    // is what lets them stand as plain function pointers in Routines.
    static const auto grid = MakeGrid();
    RunGrid(grid, pRoutine, pInputs, pOutput);
}

// Shared by both high-availability checks. The text lists are indexed by ordinal: state 0 shows
// Success and category 3 shows HA State, so reordering the texts would mislabel the results.
template <class R> std::vector<tyColumn<R>> HAColumns()
{
    return {
        ColEnum("State", &R::state, {QStringLiteral("Success"), QStringLiteral("Warning"), QStringLiteral("Error")}),
        ColEnum("Category", &R::category,
                {QStringLiteral("SAP Configuration"), QStringLiteral("SAP State"), QStringLiteral("HA Configuration"),
                 QStringLiteral("HA State")}),
        Col("Description", &R::description), Col("Comment", &R::comment)};
}

// The pattern for the specs that follow: operation, list member of the response, columns in
// display order. The three types named in tyGridSpec make the compiler reject an operation, list
// or member that does not belong together. Headings are free text and need not match the member
// names.
auto SpecGetProcessList()
{
    return tyGridSpec<GetProcessList, GetProcessListResponse, OSProcess>{
        &SAPControlPortType::GetProcessList,
        &GetProcessListResponse::process,
        {Col("Name", &OSProcess::name_), Col("Description", &OSProcess::description),
         ColState("Textstatus", &OSProcess::textstatus, &OSProcess::dispstatus),
         Col("Start time", &OSProcess::starttime), Col("Elapsed time", &OSProcess::elapsedtime),
         Col("PID", &OSProcess::pid)}};
}

auto SpecGetVersionInfo()
{
    using R = InstanceVersionInfo;
    return tyGridSpec<GetVersionInfo, GetVersionInfoResponse, R>{
        &SAPControlPortType::GetVersionInfo,
        &GetVersionInfoResponse::version,
        {Col("Filename", &R::Filename), Col("VersionInfo", &R::VersionInfo), Col("Time", &R::Time)}};
}

auto SpecGetInstanceProperties()
{
    using R = InstanceProperty;
    return tyGridSpec<GetInstanceProperties, GetInstancePropertiesResponse, R>{
        &SAPControlPortType::GetInstanceProperties,
        &GetInstancePropertiesResponse::properties,
        {Col("Property", &R::property_), Col("Type", &R::propertytype), Col("Value", &R::value)}};
}

auto SpecListLogFiles()
{
    using R = LogFile;
    return tyGridSpec<ListLogFiles, ListLogFilesResponse, R>{
        &SAPControlPortType::ListLogFiles,
        &ListLogFilesResponse::file_,
        {Col("Filename", &R::filename), Col("Size", &R::size), Col("Modtime", &R::modtime), Col("Format", &R::format)}};
}

auto SpecGetAccessPointList()
{
    using R = AccessPoint;
    return tyGridSpec<GetAccessPointList, GetAccessPointListResponse, R>{
        &SAPControlPortType::GetAccessPointList,
        &GetAccessPointListResponse::accesspoint,
        {Col("Address", &R::address), Col("Port", &R::port), Col("Protocol", &R::protocol),
         Col("Process Name", &R::processname), Col("Active", &R::active)}};
}

// The instance's dispstatus has no column of its own; it shows only as the colour of Features.
auto SpecGetSystemInstanceList()
{
    using R = SAPInstance;
    return tyGridSpec<GetSystemInstanceList, GetSystemInstanceListResponse, R>{
        &SAPControlPortType::GetSystemInstanceList,
        &GetSystemInstanceListResponse::instance,
        {Col("Hostname", &R::hostname), Col("Instance Nr", &R::instanceNr), Col("Http port", &R::httpPort),
         Col("Https port", &R::httpsPort), Col("Start priority", &R::startPriority),
         ColState("Features", &R::features, &R::dispstatus)}};
}

// HACheck has to be named explicitly for HAColumns, as the function has no argument from which to
// deduce it.
auto SpecHACheckConfig()
{
    return tyGridSpec<HACheckConfig, HACheckConfigResponse, HACheck>{
        &SAPControlPortType::HACheckConfig, &HACheckConfigResponse::check, HAColumns<HACheck>()};
}

auto SpecHACheckFailoverConfig()
{
    return tyGridSpec<HACheckFailoverConfig, HACheckFailoverConfigResponse, HACheck>{
        &SAPControlPortType::HACheckFailoverConfig, &HACheckFailoverConfigResponse::check, HAColumns<HACheck>()};
}

// All columns are plain Col columns, so nothing is coloured here; whether a cell is a number
// follows from the type of its member.
auto SpecABAPGetWPTable()
{
    using R = WorkProcess;
    return tyGridSpec<ABAPGetWPTable, ABAPGetWPTableResponse, R>{
        &SAPControlPortType::ABAPGetWPTable,
        &ABAPGetWPTableResponse::workprocess,
        {Col("No", &R::No), Col("Typ", &R::Typ), Col("Pid", &R::Pid), Col("Status", &R::Status),
         Col("Reason", &R::Reason), Col("Start", &R::Start), Col("Err", &R::Err), Col("Sem", &R::Sem),
         Col("Cpu", &R::Cpu), Col("Time", &R::Time), Col("Program", &R::Program_), Col("Client", &R::Client),
         Col("User", &R::User), Col("Action", &R::Action), Col("Table", &R::Table)}};
}

// Has the columns of SpecABAPGetWPTable with Instance in front, since a work process number alone
// does not tell which instance a row belongs to.
auto SpecABAPGetSystemWPTable()
{
    using R = SystemWorkProcess;
    return tyGridSpec<ABAPGetSystemWPTable, ABAPGetSystemWPTableResponse, R>{
        &SAPControlPortType::ABAPGetSystemWPTable,
        &ABAPGetSystemWPTableResponse::workprocess,
        {Col("Instance", &R::Instance), Col("No", &R::No), Col("Type", &R::Typ), Col("Pid", &R::Pid),
         Col("Status", &R::Status), Col("Reason", &R::Reason), Col("Start", &R::Start), Col("Err", &R::Err),
         Col("Sem", &R::Sem), Col("Cpu", &R::Cpu), Col("Time", &R::Time), Col("Program", &R::Program_),
         Col("Client", &R::Client), Col("User", &R::User), Col("Action", &R::Action), Col("Table", &R::Table)},
        [](ABAPGetSystemWPTable &pRequest, const tyDeckInputs &pInputs) {
            // The spec is built once, but this runs for each call, so the current choice of the
            // user is sent. The lambda captures nothing, because only then does it convert to the
            // plain function pointer of Prepare; the inputs have to come in as an argument.
            pRequest.Setactiveonly(pInputs.ABAPGetSystemWPTableActiveOnly);
        }};
}

// The state column shows statetext, while its colour comes from the separate ordinal in state.
auto SpecJ2EEGetProcessList2()
{
    using R = J2EEProcess2;
    return tyGridSpec<J2EEGetProcessList2, J2EEGetProcessList2Response, R>{
        &SAPControlPortType::J2EEGetProcessList2,
        &J2EEGetProcessList2Response::process,
        {Col("Telnet Port", &R::telnetPort), Col("Name", &R::name_), Col("Pid", &R::pid), Col("Type", &R::type_),
         Col("Restart", &R::restart), Col("Exit code", &R::exitCode), ColJ2EEState("state", &R::statetext, &R::state),
         Col("Start time", &R::startTime), Col("Elapsed time", &R::elapsedTime), Col("Restart count", &R::restartCount),
         Col("Error count", &R::errorCount), Col("CPU", &R::cpu), Col("Debug", &R::debug),
         Col("Cluster Id", &R::clusterId)}};
}

// The State column takes its words from state and its colour from dispstatus.
auto SpecJ2EEGetThreadList2()
{
    using R = J2EEThread2;
    return tyGridSpec<J2EEGetThreadList2, J2EEGetThreadList2Response, R>{
        &SAPControlPortType::J2EEGetThreadList2,
        &J2EEGetThreadList2Response::thread,
        {Col("Process name", &R::processname), Col("Start time", &R::startTime), Col("Update time", &R::updateTime),
         Col("Taskupdate time", &R::taskupdateTime), Col("Subtaskupdate time", &R::subtaskupdateTime),
         Col("Task", &R::task), Col("Subtask", &R::subtask), Col("Name", &R::name_), Col("Classname", &R::classname),
         Col("User", &R::user), Col("Pool", &R::pool), ColState("State", &R::state, &R::dispstatus),
         Col("Index", &R::index_)}};
}

auto SpecJ2EEGetSessionList()
{
    using R = J2EESession;
    return tyGridSpec<J2EEGetSessionList, J2EEGetSessionListResponse, R>{
        &SAPControlPortType::J2EEGetSessionList,
        &J2EEGetSessionListResponse::session,
        {Col("Process name", &R::processname), Col("Id Hash", &R::IdHash), Col("Size", &R::size),
         Col("Timeout", &R::timeout), Col("Active requests", &R::activeRequests), Col("Start time", &R::startTime),
         Col("Update time", &R::updateTime), Col("Sticky", &R::sticky), Col("Corrupt", &R::corrupt),
         Col("Backing store", &R::backingStore)}};
}

// Differs from SpecJ2EEGetSessionList in its later columns: State, User and App name appear here,
// Sticky and Corrupt do not.
auto SpecJ2EEGetWebSessionList2()
{
    using R = J2EEWebSession2;
    return tyGridSpec<J2EEGetWebSessionList2, J2EEGetWebSessionList2Response, R>{
        &SAPControlPortType::J2EEGetWebSessionList2,
        &J2EEGetWebSessionList2Response::session,
        {Col("Process name", &R::processname), Col("Id hash", &R::IdHash), Col("Size", &R::size),
         Col("Timeout", &R::timeout), Col("Active requests", &R::activeRequests), Col("Start time", &R::startTime),
         Col("Update time", &R::updateTime), Col("State", &R::state), Col("Backing store", &R::backingStore),
         Col("User", &R::user), Col("App name", &R::AppName)}};
}

auto SpecJ2EEGetCacheStatistic2()
{
    using R = J2EECache2;
    return tyGridSpec<J2EEGetCacheStatistic2, J2EEGetCacheStatistic2Response, R>{
        &SAPControlPortType::J2EEGetCacheStatistic2,
        &J2EEGetCacheStatistic2Response::cache,
        {Col("Description", &R::description),
         Col("Owner", &R::owner),
         Col("Process name", &R::processname),
         Col("Type", &R::type_),
         Col("Size", &R::size),
         Col("Attr size", &R::attrSize),
         Col("Keys size", &R::keysSize),
         Col("Cached objects", &R::cachedObjects),
         Col("Used objects", &R::usedObjects),
         Col("Puts", &R::puts),
         Col("Gets", &R::gets),
         Col("Hits", &R::hits),
         Col("Changes", &R::changes),
         Col("Removes", &R::removes),
         Col("Evictions", &R::evictions),
         Col("Instance invalidations", &R::instanceInvalidations),
         Col("Cluster invalidations", &R::clusterInvalidations),
         Col("UpdateTime", &R::updateTime),
         {QStringLiteral("Status"), [](const R &r) {
              // One member gives both the word and the colour, which none of the column helpers
              // does, so this column is written out. An ordinal outside the list shows as an empty
              // gray cell.
              return Coloured(TextCell(StateColorTexts.value(int(r.dispstatus))), DeckStateColor(r.dispstatus));
          }}}};
}

// Only the actual status is coloured; the expected status stands beside it as plain text for
// comparison.
auto SpecJ2EEGetComponentList()
{
    using R = J2EEComponentInfo;
    return tyGridSpec<J2EEGetComponentList, J2EEGetComponentListResponse, R>{
        &SAPControlPortType::J2EEGetComponentList,
        &J2EEGetComponentListResponse::component,
        {Col("Type", &R::type_), Col("Name", &R::name_), Col("Startup mode", &R::startupmode),
         ColState("Status", &R::status, &R::dispstatus), Col("Expected status", &R::expectedstatus),
         Col("Details", &R::details)}};
}

auto SpecICMGetThreadList()
{
    using R = ICMThread;
    return tyGridSpec<ICMGetThreadList, ICMGetThreadListResponse, R>{
        &SAPControlPortType::ICMGetThreadList,
        &ICMGetThreadListResponse::thread,
        {Col("Name", &R::name_), Col("Id", &R::id), Col("Requests", &R::requests), Col("Status", &R::status),
         Col("Request type", &R::requesttype)}};
}

auto SpecICMGetConnectionList()
{
    using R = ICMConnection;
    return tyGridSpec<ICMGetConnectionList, ICMGetConnectionListResponse, R>{
        &SAPControlPortType::ICMGetConnectionList,
        &ICMGetConnectionListResponse::connection,
        {Col("Con id", &R::conid), Col("Protocol", &R::protocol), Col("Role", &R::role),
         Col("Request type", &R::requesttype), Col("Peer address", &R::peer_address), Col("Peer port", &R::peer_port),
         Col("Local address", &R::local_address), Col("Local port", &R::local_port),
         Col("Proc timeout", &R::proc_timeout), Col("Keepalive timeout", &R::keepalive_timeout),
         Col("Connection time", &R::connection_time), Col("nihdl", &R::nihdl)}};
}

auto SpecGWGetConnectionList()
{
    using R = GWConnection;
    return tyGridSpec<GWGetConnectionList, GWGetConnectionListResponse, R>{
        &SAPControlPortType::GWGetConnectionList,
        &GWGetConnectionListResponse::connection,
        {Col("Index", &R::index_), Col("Local luname", &R::local_luname), Col("Local tpname", &R::local_tpname),
         Col("Remote luname", &R::remote_luname), Col("Remote tpname", &R::remote_tpname), Col("User", &R::user),
         Col("State", &R::state), Col("Destination", &R::destination), Col("Convid", &R::convid),
         Col("Protocol", &R::protocol), Col("Last request", &R::lastrequest), Col("Error code", &R::errorcode),
         Col("Local address", &R::local_address), Col("Remote address", &R::remote_address)}};
}

// ---- memo routines ---------------------------------------------------------------------

void AddLines(const QStringList &pLines, TDeckOutput &pOutput)
{
    // Applies the stop check of RunGrid to text. The fixed lines that routines write before
    // calling this are not subject to it, so they appear even after an early stop.
    for (const QString &line : pLines) {
        if (pOutput.Stopped())
            break;
        pOutput.MemoAddLine(line);
        pOutput.Pump();
    }
}

void Call_OSExecute(const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    pOutput.MemoBegin();
    TMemoEnd end{pOutput};
    TDeckPort port(pInputs, pRoutine.Credentials);
    OSExecute request;
    // Sent exactly as typed, outer blanks included, unlike the file name and filter fields, which
    // are trimmed.
    request.command = pInputs.OSExecuteCommand;
    request.async = pInputs.OSExecuteAsync ? 1 : 0;
    // An empty or unreadable field gives 0, which the help text describes as waiting without
    // limit.
    request.timeout = DeckNumber(pInputs.OSExecuteTimeout);
    request.Setprotocolfile(pInputs.OSExecuteProtocolfile.trimmed());
    const auto result = Call(pRoutine, port, &SAPControlPortType::OSExecute, request);
    ReportCall(result.Error, port, pOutput);
    // After a failed call these lines show whatever a default response holds, so the status text
    // has to be read along with them.
    pOutput.MemoAddLine(QStringLiteral("ExitCode:") + QString::number(result.Answer->exitcode));
    pOutput.MemoAddLine(QStringLiteral("PID:") + QString::number(result.Answer->pid));
    pOutput.MemoAddLine(QString());
    AddLines(result.Answer->lines, pOutput);
}

void Call_ReadLogFile(const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    pOutput.MemoBegin();
    TMemoEnd end{pOutput};
    TDeckPort port(pInputs, pRoutine.Credentials);
    ReadLogFile request;
    request.filename = pInputs.ReadLogFileFilename.trimmed();
    // A filter made of blanks becomes empty after trimming, and an empty filter means every entry
    // according to the help text.
    request.Setfilter(pInputs.ReadLogFileFilter.trimmed());
    request.Setstatecookie(pInputs.ReadLogFileStateCookie.trimmed());
    // The sign survives the conversion: -50 stays -50 and asks for entries backwards from the end
    // of the file, while an empty field gives 0, meaning no limit.
    request.maxentries = DeckNumber(pInputs.ReadLogFileMaxEntries);
    const auto result = Call(pRoutine, port, &SAPControlPortType::ReadLogFile, request);
    ReportCall(result.Error, port, pOutput);
    pOutput.MemoAddLine(QStringLiteral("Format: ") + result.Answer->format);
    pOutput.MemoAddLine(QString());
    // The cookies are written out because a later call can take one as its state cookie and read
    // on from there.
    pOutput.MemoAddLine(QStringLiteral("Start cookie: ") + result.Answer->startcookie);
    pOutput.MemoAddLine(QStringLiteral("END cookie: ") + result.Answer->endcookie);
    pOutput.MemoAddLine(QString());
    AddLines(result.Answer->fields, pOutput);
}

void Call_GetLogFileList(const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    pOutput.MemoBegin();
    TMemoEnd end{pOutput};
    TDeckPort port(pInputs, pRoutine.Credentials);
    // The operation takes no user input, so the request is sent as constructed.
    GetLogFileList request;
    const auto result = Call(pRoutine, port, &SAPControlPortType::GetLogFileList, request);
    ReportCall(result.Error, port, pOutput);
    AddLines(result.Answer->logfiles, pOutput);
}

// ---- the access check -------------------------------------------------------------------

tyDeckCell AccessCell(bool pGranted)
{
    return TextCell(pGranted ? QStringLiteral("True") : QStringLiteral("False"));
}

// Asks about one method or about the whole catalogue, over a single port and with a single request
// object whose function name changes from call to call. The Access column comes from the outcome
// of the call: True when it returned without an error, False otherwise.
void Call_AccessCheck(const tyDeckRoutine &pRoutine, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    pOutput.GridBegin({QStringLiteral("WebMethod"), QStringLiteral("Access")});
    TGridEnd end{pOutput};
    TDeckPort port(pInputs, pRoutine.Credentials);
    AccessCheck request;
    // The last failure that was no refusal by the service: no answer at all.
    QString error;
    auto check = [&](const QString &pName) {
        // The row is added with an empty second cell before the call, so the name is already in
        // the grid while the answer is awaited. The returned row index is what GridSetCell needs
        // afterwards.
        const int row = pOutput.GridAddRow({TextCell(pName), TextCell(QString())});
        request.function_ = pName;
        const auto result = Call(pRoutine, port, &SAPControlPortType::AccessCheck, request);
        pOutput.GridSetCell(row, 1, AccessCell(result.Error.isEmpty()));
        return result.Error;
    };
    if (!pInputs.AccessCheckAll) {
        error = check(pInputs.AccessCheckFunction.trimmed());
    } else {
        // Runs through all catalogue entries, including those without a call routine, since only
        // their names are sent. A stop takes effect between two calls.
        for (const tyWebMethod &method : gWM) {
            if (pOutput.Stopped())
                break;
            const QString failure = check(method.Name);
            if (!failure.isEmpty())
                error = failure;
            pOutput.Pump();
        }
    }
    // Reported once after the last check, so a full run does not set the status again for each
    // method.
    ReportCall(error, port, pOutput);
}

// The number is the position of the name in gWM: GetProcessList is 12 because twelve names stand
// before it. Inserting a name into the catalogue means raising the numbers behind it here, and
// Credentials has to agree with the Secure flag there. The order of the rows is free, because
// DeckRoutine searches by number.
const QList<tyDeckRoutine> Routines = {
    {12, QStringLiteral("GetProcessList"), false, tyDeckResult::Grid, &GridRoutine<SpecGetProcessList>},
    {24, QStringLiteral("GetVersionInfo"), true, tyDeckResult::Grid, &GridRoutine<SpecGetVersionInfo>},
    {26, QStringLiteral("OSExecute"), true, tyDeckResult::Memo, &Call_OSExecute},
    {27, QStringLiteral("GetInstanceProperties"), false, tyDeckResult::Grid, &GridRoutine<SpecGetInstanceProperties>},
    {28, QStringLiteral("ReadLogFile"), true, tyDeckResult::Memo, &Call_ReadLogFile},
    {29, QStringLiteral("ListLogFiles"), true, tyDeckResult::Grid, &GridRoutine<SpecListLogFiles>},
    {32, QStringLiteral("GetLogFileList"), true, tyDeckResult::Memo, &Call_GetLogFileList},
    {33, QStringLiteral("GetAccessPointList"), true, tyDeckResult::Grid, &GridRoutine<SpecGetAccessPointList>},
    {34, QStringLiteral("GetSystemInstanceList"), false, tyDeckResult::Grid, &GridRoutine<SpecGetSystemInstanceList>},
    {35, QStringLiteral("AccessCheck"), false, tyDeckResult::Grid, &Call_AccessCheck},
    {51, QStringLiteral("HACheckConfig"), true, tyDeckResult::Grid, &GridRoutine<SpecHACheckConfig>},
    {52, QStringLiteral("HACheckFailoverConfig"), true, tyDeckResult::Grid, &GridRoutine<SpecHACheckFailoverConfig>},
    {66, QStringLiteral("ABAPGetWPTable"), true, tyDeckResult::Grid, &GridRoutine<SpecABAPGetWPTable>},
    {67, QStringLiteral("ABAPGetSystemWPTable"), true, tyDeckResult::Grid, &GridRoutine<SpecABAPGetSystemWPTable>},
    {77, QStringLiteral("J2EEGetProcessList2"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetProcessList2>},
    {81, QStringLiteral("J2EEGetThreadList2"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetThreadList2>},
    {82, QStringLiteral("J2EEGetSessionList"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetSessionList>},
    {84, QStringLiteral("J2EEGetWebSessionList2"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetWebSessionList2>},
    {86, QStringLiteral("J2EEGetCacheStatistic2"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetCacheStatistic2>},
    {88, QStringLiteral("J2EEGetComponentList"), true, tyDeckResult::Grid, &GridRoutine<SpecJ2EEGetComponentList>},
    {101, QStringLiteral("ICMGetThreadList"), true, tyDeckResult::Grid, &GridRoutine<SpecICMGetThreadList>},
    {102, QStringLiteral("ICMGetConnectionList"), true, tyDeckResult::Grid, &GridRoutine<SpecICMGetConnectionList>},
    {114, QStringLiteral("GWGetConnectionList"), true, tyDeckResult::Grid, &GridRoutine<SpecGWGetConnectionList>},
};

} // namespace

TColor DeckStateColor(int pStateColor)
{
    switch (pStateColor) {
    case SAPControl_GREEN:
        return RGB(0, 128, 0);
    case SAPControl_YELLOW:
        return RGB(255, 255, 0);
    case SAPControl_RED:
        return RGB(255, 0, 0);
    // The gray state has no case of its own; it shares this branch with ordinals that are not
    // known.
    default:
        return RGB(128, 128, 128);
    }
}

// Reduces the process states to the four display colours and fetches them from DeckStateColor, so
// a changed shade applies to both kinds of state.
TColor DeckJ2EEStateColor(int pState)
{
    switch (pState) {
    case SAPControl_J2EE_STOPPED:
    // A process going down is already shown in red, like one that has stopped.
    case SAPControl_J2EE_STOPPING:
        return DeckStateColor(SAPControl_RED);
    case SAPControl_J2EE_STARTING:
        return DeckStateColor(SAPControl_YELLOW);
    // Counts as running although only the core is up, so it gets the same green as the full state.
    case SAPControl_J2EE_CORE_RUNNING:
    case SAPControl_J2EE_RUNNING:
        return DeckStateColor(SAPControl_GREEN);
    default:
        return DeckStateColor(SAPControl_GRAY);
    }
}

// Reads a decimal number with an optional sign and outer blanks. Text that is no number, such as
// 12a, and values beyond 32 bits, such as 3000000000, give 0, so callers cannot tell a typed 0
// from a rejected entry.
qint32 DeckNumber(const QString &pText)
{
    bool ok = false;
    const qint32 value = pText.trimmed().toInt(&ok);
    return ok ? value : 0;
}

const QList<tyDeckRoutine> &DeckRoutines()
{
    return Routines;
}

// Returns a pointer into the constant table, valid for the life of the program and not owned by
// the caller. Null is a normal result: -1 gives it, and so does 0, as Start has no routine.
const tyDeckRoutine *DeckRoutine(int pIndex)
{
    for (const tyDeckRoutine &routine : Routines)
        if (routine.Index == pIndex)
            return &routine;
    return nullptr;
}

tyDeckResult RunDeckRoutine(int pIndex, const tyDeckInputs &pInputs, TDeckOutput &pOutput)
{
    const tyDeckRoutine *routine = DeckRoutine(pIndex);
    // Leaves before pOutput is touched, so None tells the caller that nothing was opened or
    // written.
    if (!routine)
        return tyDeckResult::None;
    // The row is handed to its own function because the shared code learns the operation name and
    // the need for credentials only from it.
    routine->Run(*routine, pInputs, pOutput);
    // Tells which kind of view was filled. It is the same after a failed or stopped call, since
    // Call turns failures into status text.
    return routine->Result;
}
