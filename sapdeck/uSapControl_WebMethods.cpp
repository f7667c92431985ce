/*
 * Builds the fixed list of SAP control web methods that other code reads as gWM. The category
 * tables give the names and, through their order, the index of each entry; three further tables
 * are then joined to the list by name and set the flags or add help text. A new method therefore
 * needs a name in its category and, where wanted, a row in the others. WebMethodIndex goes the
 * other way, from a name to its position. Inserting a name shifts the index of each entry behind
 * it, so numbers kept elsewhere have to move with it.
 */
#include "sapdeck/uSapControl_WebMethods.h"

#include <QStringList>

namespace {
// The help pane's markup keeps the CR LF breaks of the texts.
QString Lines(std::initializer_list<const char16_t *> pLines)
{
    // The char16_t literals carry the typographic quotes of some texts intact. Called without a
    // length, fromUtf16 reads up to the terminating zero, so each element has to be
    // zero-terminated.
    QStringList lines;
    for (const char16_t *line : pLines)
        lines.append(QString::fromUtf16(line));
    // The break goes between lines only: two lines a and b give a, CR LF, b, with nothing after b.
    // A one-line text contains no break at all.
    return lines.join(QStringLiteral("\r\n"));
}

// One heading with its methods. Names is only a view of an array; that array lives as long as the
// table because the rows are initialised in place at namespace scope. A row built inside a
// function and returned would leave Names dangling.
struct tyCategory
{
    const char *Text;
    // The position here plus the sizes of the categories before it gives the catalogue index.
    // ABAPGetWPTable is third in the second category and General has 64 names, so its index is 64
    // + 2 = 66.
    std::initializer_list<const char *> Names;
};

// The categories in catalogue order, each with its entries in index order.
const tyCategory Categories[] = {
    {"General",
     {"Start",
      "Stop",
      "RestartInstance",
      "Shutdown",
      "StartBypassHA",
      "StopBypassHA",
      "InstanceStart",
      "InstanceStop",
      "Bootstrap",
      "RestartService",
      "StopService",
      "ParameterValue",
      "GetProcessList",
      "StartSystem",
      "StopSystem",
      "RestartSystem",
      "GetStartProfile",
      "GetTraceFile",
      "ListDeveloperTraces",
      "ReadDeveloperTrace",
      "GetEnvironment",
      "GetAlertTree",
      "GetAlerts",
      "SendSignal",
      "GetVersionInfo",
      "GetQueueStatistic",
      "OSExecute",
      "GetInstanceProperties",
      "ReadLogFile",
      "ListLogFiles",
      "AnalyseLogFiles",
      "ConfigureLogFileList",
      "GetLogFileList",
      "GetAccessPointList",
      "GetSystemInstanceList",
      "AccessCheck",
      "GetProcessParameter",
      "SetProcessParameter",
      "SetProcessParameter2",
      "ActivateSystemDBSuspendMode",
      "DeactivateSystemDBSuspendMode",
      "CheckParameter",
      "CreateSnapshot",
      "ReadSnapshot",
      "ListSnapshots",
      "DeleteSnapshots",
      "RequestLogonFile",
      "GetNetworkId",
      "GetSecNetworkId",
      "UpdateSystemPKI",
      "UpdateInstancePSE",
      "HACheckConfig",
      "HACheckFailoverConfig",
      "HAGetFailoverConfig",
      "HAFailoverToNode",
      "HASetMaintenanceMode",
      "HACheckMaintenanceMode",
      "GetCallstack",
      "StorePSE",
      "DeletePSE",
      "CheckPSE",
      "CreatePSECredential",
      "ListConfigFiles",
      "ReadConfigFile"}},
    {"ABAP Specific",
     {"ABAPReadSyslog", "ABAPReadRawSyslog", "ABAPGetWPTable", "ABAPGetSystemWPTable", "ABAPAcknowledgeAlerts",
      "UpdateSystem", "CheckUpdateSystem", "GetSystemUpdateList", "UpdateSCSInstance", "ABAPGetComponentList",
      "ABAPCheckRFCDestinations", "ABAPSetServerInactive"}},
    {"AS Java (J2EE Specific)",
     {"J2EEGetProcessList",     "J2EEGetProcessList2",    "J2EEControlProcess",     "J2EEControlCluster",
      "J2EEGetThreadList",      "J2EEGetThreadList2",     "J2EEGetSessionList",     "J2EEGetWebSessionList",
      "J2EEGetWebSessionList2", "J2EEGetCacheStatistic",  "J2EEGetCacheStatistic2", "J2EEGetApplicationAliasList",
      "J2EEGetComponentList",   "J2EEControlComponents",  "J2EEGetEJBSessionList",  "J2EEGetRemoteObjectList",
      "J2EEGetClusterMsgList",  "J2EEGetSharedTableInfo", "J2EEEnableDbgSession",   "J2EEDisableDbgSession",
      "J2EEGetThreadCallStack", "J2EEGetThreadTaskStack", "J2EEGetVMGCHistory",     "J2EEGetVMGCHistory2",
      "J2EEGetVMHeapInfo"}},
    {"ICM Specific", {"ICMGetThreadList", "ICMGetConnectionList", "ICMGetCacheEntries", "ICMGetProxyConnectionList"}},
    {"Web Dispatcher Specific",
     {"WebDispGetServerList", "WebDispGetUrlPrefixList", "WebDispGetVirtHostList", "WebDispGetGroupList"}},
    {"Enqueue Specific",
     {"EnqGetLockTable", "EnqRemoveLocks", "EnqRemoveUserLocks", "EnqGetStatistic", "EnqGetStatistic2"}},
    {"Gateway Specific",
     {"GWGetConnectionList", "GWGetClientList", "GWDeleteClients", "GWDeleteConnections", "GWCancelConnections"}},
};

// The methods the console has a call routine for, and whether each needs credentials.
struct tyCoded
{
    // Has to be spelled exactly as in Categories, because BuildCatalogue joins the rows by this
    // text.
    const char *Name;
    // Has to agree with the Credentials flag of the routine of the same name in the call table,
    // since that flag decides which kind of port is opened.
    bool Secure;
};
// Each of the 23 rows has a partner in the call table, which is keyed by catalogue index instead
// of name. Nothing here ties the two together, so a routine is added or removed in both places.
const tyCoded CodedMethods[] = {
    {"GetProcessList", false},        {"GetVersionInfo", true},       {"OSExecute", true},
    {"GetInstanceProperties", false}, {"ReadLogFile", true},          {"ListLogFiles", true},
    {"GetLogFileList", true},         {"GetAccessPointList", true},   {"GetSystemInstanceList", false},
    {"AccessCheck", false},           {"HACheckConfig", true},        {"HACheckFailoverConfig", true},
    {"ABAPGetWPTable", true},         {"ABAPGetSystemWPTable", true}, {"J2EEGetProcessList2", true},
    {"J2EEGetThreadList2", true},     {"J2EEGetSessionList", true},   {"J2EEGetWebSessionList2", true},
    {"J2EEGetCacheStatistic2", true}, {"J2EEGetComponentList", true}, {"ICMGetThreadList", true},
    {"ICMGetConnectionList", true},   {"GWGetConnectionList", true},
};
// Listed as protected although the console cannot call them.
const char *const SecureUncoded[] = {"HACheckMaintenanceMode", "ABAPGetComponentList"};

// One text serves both J2EEGetSessionList and J2EEGetWebSessionList2, so a change of wording
// reaches both entries.
QString HttpSessionHelp()
{
    return Lines({u"Lists the HTTP sessions currently held by the server processes of the Java instance."});
}

struct tyHelp
{
    const char *Name;
    // Markup, not plain text: a literal angle bracket has to be written as an entity, as the
    // format example of ReadLogFile does, or it would be taken for a tag.
    QString Text;
};

// Row order is free because the join goes by name; if a name stood here twice, the later text
// would win. Callable methods may be left out, as ICMGetThreadList is, and then keep an empty
// Help. The reverse occurs too: ABAPGetComponentList has a text but no routine.
std::vector<tyHelp> HelpTexts()
{
    return {
        {"GetProcessList",
         Lines({u"Lists the operating system processes started by this instance, with their state, start",
                u"time, run time and process id."})},
        {"GetVersionInfo", Lines({u"Returns the version, patch level and build time of the instance's executables."})},
        {"OSExecute",
         Lines({u"Runs an operating system command on the host, as the user of the start service.<br>",
                u"<b>command</b>: the command line to run.<br>",
                u"<b>async</b>: \u201C0\u201D waits for the command to end and returns its output; \u201C1\u201D "
                u"starts it",
                u"in the background and returns at once.<br>",
                u"<b>timeout</b>: how many seconds to wait for a synchronous command; \u201C0\u201D waits without",
                u"limit. When the time is up the command is ended and the output read so far is returned.<br>",
                u"<b>protocolfile</b>: name of a file in the instance's work directory that receives the",
                u"output of an asynchronous command. Protocol files are kept until they are deleted by hand,",
                u"so give them names that do not collide with the files of the instance."})},
        {"GetInstanceProperties",
         Lines({u"Returns the properties of this instance, each as a property name, a type and a value.",
                u"<br>A monitoring client reads them to learn what the instance is and how to reach it:",
                u"its system id, instance number, host names, start priority, the web addresses of its",
                u"administration pages and the features it offers.<br>",
                u"<b>propertytype</b> tells how to read the value: \u201CAttribute\u201D values are plain",
                u"text, \u201CNodeURL\u201D and \u201CNodeWebmethod\u201D values are addresses or method names",
                u"that a client can open or call for more detail. Use the property as the caption and the",
                u"value as the content."})},
        {"ReadLogFile",
         Lines({u"Reads entries from a log file or trace file of the instance.", u"<ul>",
                u"<li><b>filter</b>: only entries containing this text are returned; leave it empty to",
                u"     read every entry.</li>",
                u"<li><b>statecookie</b>: the cookie returned by a previous call; reading then continues",
                u"     after the last entry that call returned.</li>",
                u"<li><b>maxentries</b>: the largest number of entries returned; \u201C0\u201D for no limit. A "
                u"negative",
                u"     number reads that many entries backwards from the end of the file.</li>",
                u"<li><b>format</b>: the layout of the returned fields, for example",
                u"     \u201C&lt;time&gt;;&lt;severity&gt;;&lt;text&gt;\u201D.</li>",
                u"<li><b>startcookie</b> and <b>endcookie</b>: positions of the first and the last returned",
                u"     entry, to be passed back to read on from there.</li>",
                u"<li><b>fields</b>: one text per entry.</li>", u"</ul>",
                u"Within one entry the columns named by <b>format</b> are separated by semicolons; a",
                u"semicolon inside a column is written twice."})},
        {"ListLogFiles",
         Lines({u"Lists the log files of the instance with size, modification time and format",
                u"(\u201CLogFile\u201D, \u201CTraceFile\u201D, \u201CSingleLine\u201D or \u201CMultiLine\u201D). "
                u"Read one with <b>ReadLogFile</b>."})},
        {"GetLogFileList",
         Lines({u"Returns the names of the log files that the instance offers for reading. Read a file",
                u"with <b>ReadLogFile</b>; <b>ListLogFiles</b> gives size, time and format as well.<br>",
                u"The list is configured with the profile parameters <b>service/logfile_000</b>,",
                u"<b>service/logfile_001</b> and so on."})},
        {"GetAccessPointList", Lines({u"Lists the network addresses and ports the instance listens on."})},
        {"GetSystemInstanceList",
         Lines({u"Lists every instance of the system with host, number, ports, start priority and",
                u"features: \u201CABAP\u201D, \u201CGATEWAY\u201D, \u201CICMAN\u201D, \u201CJ2EE\u201D, "
                u"\u201CMESSAGESERVER\u201D, \u201CENQUE\u201D."})},
        {"AccessCheck", Lines({u"Tells whether the caller may call the named web method."})},
        {"HACheckConfig",
         Lines({u"Runs the checks of the <b>H</b>igh <b>A</b>vailability setup of the whole system: the",
                u"SAP configuration, the state of the instances, the configuration of the cluster software",
                u"and its current state.<br>",
                u"Each check returns a state (success, warning or error), its category, a description and",
                u"a comment that says what to look at when it did not succeed. Run it after every change",
                u"to the cluster or the profiles."})},
        {"HACheckFailoverConfig", Lines({u"Checks the failover configuration of the high-availability setup."})},
        {"ABAPGetWPTable", Lines({u"Same content as <b>SM50</b>."})},
        {"ABAPGetSystemWPTable", Lines({u"Same content as <b>SM66</b>."})},
        {"ABAPGetComponentList", Lines({u"Content of table <b>CVERS</b>."})},
        {"J2EEGetProcessList2",
         Lines({u"Lists the processes of the Java instance with their state, run time and counters."})},
        {"J2EEGetThreadList2", Lines({u"Lists the threads of the Java server processes."})},
        {"J2EEGetSessionList", HttpSessionHelp()},
        {"J2EEGetWebSessionList2", HttpSessionHelp()},
        {"J2EEGetCacheStatistic2", Lines({u"Returns usage figures of the caches of the Java instance."})},
        {"J2EEGetComponentList",
         Lines({u"Lists the services, libraries, interfaces and applications of the Java instance."})},
    };
}

// Works in passes: first all names are appended, then flags and help are set on entries looked up
// by name. The first pass has to be complete before the first lookup, because an append could move
// the entries to which find returns references.
tyWebMethods BuildCatalogue()
{
    tyWebMethods list;
    // This nested walk fixes the indexes: Start becomes 0, ReadConfigFile 63 and ABAPReadSyslog
    // 64.
    for (const tyCategory &category : Categories)
        for (const char *name : category.Names) {
            // Coded and Secure start false and Help empty, so a method named in no other table is
            // still listed, but with no routine, no protection mark and no help.
            tyWebMethod entry;
            entry.Name = QString::fromLatin1(name);
            entry.Category = QString::fromLatin1(category.Text);
            list.append(entry);
        }
    // Returns a reference into list so that the assignments below change the entry itself and not
    // a copy.
    auto find = [&list](const char *pName) -> tyWebMethod & {
        for (tyWebMethod &entry : list)
            if (entry.Name == QLatin1String(pName))
                return entry;
        // Precondition of find: the name occurs in Categories. Q_UNREACHABLE promises this to the
        // compiler and reports nothing, so a misspelt table row means undefined behaviour during
        // start-up instead of an error message.
        Q_UNREACHABLE();
    };
    for (const tyCoded &coded : CodedMethods) {
        find(coded.Name).Coded = true;
        // Assigned, not or-ed: the pass over SecureUncoded comes later and would have the last
        // word if a name stood in both tables.
        find(coded.Name).Secure = coded.Secure;
    }
    for (const char *name : SecureUncoded)
        find(name).Secure = true;
    // The range-for keeps the returned vector alive until the loop ends, so help stays valid
    // throughout.
    for (const tyHelp &help : HelpTexts())
        find(help.Name).Help = help.Text;
    return list;
}
} // namespace

// The extern declaration in the header gives this const object external linkage. It is defined
// below the tables it is built from, and objects in one source file are initialised from top to
// bottom. Static initialisers in other source files cannot rely on it being filled yet.
const tyWebMethods gWM = BuildCatalogue();

// Scans all 119 entries without leaving early, so a repeated name would give its last index,
// whereas find in BuildCatalogue takes the first. The names are unique at present, so both agree.
// OSExecute gives 26, osexecute gives -1.
int WebMethodIndex(const QString &pName)
{
    int found = -1;
    for (int i = 0; i < gWM.size(); ++i)
        if (gWM.at(i).Name == pName)
            found = i;
    return found;
}
