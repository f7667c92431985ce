// The console's catalogue and call routines: the routines run against the fake
// SAP start service and write into a recorder instead of the window.
#include "DeckRecorder.h"
#include "FakeSapControl.h"
#include "sapcontrol/SAPControl.h"
#include "sapdeck/uSapControl_WebMethods.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The login that InputsFor puts into the inputs. The fake server has to accept it for the
// protected operations, or gridRoutines finds "failed" in the status; failedCalls swaps the
// password to get a refusal.
const QString User = QStringLiteral("tstadm");
const QString Password = QStringLiteral("Secret1!");

// Lets the data rows name an operation although RunDeckRoutine dispatches by position. A name the
// catalogue lacks gives -1, so a misspelt row does not reach another routine by accident.
int IndexOf(const QString &pName)
{
    return WebMethodIndex(pName);
}

// Fills in the connection only; the fields for the single operations keep their defaults, so an
// access check built from this has an empty function name. The server must stay alive as long as
// the inputs are used, since the address points at it.
tyDeckInputs InputsFor(const TFakeSapControlServer &pServer)
{
    tyDeckInputs inputs;
    inputs.Wsdl = pServer.wsdlAddress();
    inputs.Username = User;
    inputs.Password = Password;
    return inputs;
}

// The members of the request element, name -> text, as they went on the wire.
QMap<QString, QString> SentMembers(const QByteArray &pBody)
{
    QMap<QString, QString> members;
    QXmlStreamReader reader(pBody);
    // Counts the open elements. Members are found by nesting alone, not by the names of the
    // elements around them, so the request must keep the envelope's usual shape.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 4) { // Envelope, Body, operation, member
                // readElementText reads on to the member's own end tag. The name is the same on
                // the start tag and the end tag, so it does not matter which argument is evaluated
                // first. Members must be flat: a nested element is a reader error and ends the
                // loop. If a name comes twice, the later text wins.
                members.insert(reader.name().toString(), reader.readElementText());
                // The end tag was consumed by readElementText and never reaches the branch below,
                // so the level is taken back here. Without this the second member would be counted
                // at depth 5 and missed.
                --depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // A body that is not well-formed also ends the loop, because atEnd turns true on an error; the
    // members read up to that point are returned.
    return members;
}

// Builds a process list of any length, with items p0 to p(pCount - 1) whose pid equals their
// number. The name in a row therefore tells which item it came from: row 9 must show p9.
QByteArray ProcessListOf(int pCount)
{
    QByteArray xml = "<SAPControl:GetProcessListResponse xmlns:SAPControl=\"urn:SAPControl\"><process>";
    for (int i = 0; i < pCount; ++i)
        xml += "<item><name>p" + QByteArray::number(i) + "</name><dispstatus>SAPControl-GREEN</dispstatus><pid>" +
               QByteArray::number(i) + "</pid></item>";
    return xml + "</process></SAPControl:GetProcessListResponse>";
}

// Takes the literals as UTF-8, which the accented word in the OSExecute memo needs. It also serves
// for texts that contain semicolons, which Separated would cut apart.
QStringList Texts(std::initializer_list<const char *> pTexts)
{
    QStringList list;
    for (const char *text : pTexts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Empty parts are kept, so two semicolons in a row stand for an empty cell: "Run;;yes" gives
// "Run", "" and "yes". A cell that contains a semicolon cannot be written this way.
const QStringList Separated(const char *pText)
{
    return QString::fromUtf8(pText).split(QLatin1Char(';'));
}
} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the table for the test of the same name. The class has no fields: a test that makes
// calls builds its own fake server and recorder, so no answer, fault or stop flag carries over to
// the next test or data row.
class TestSapDeckCalls : public QObject
{
    Q_OBJECT

private slots:
    void catalogueNames();
    void categories_data();
    void categories();
    void flags();
    void helpMarkup();
    void lookup_data();
    void lookup();
    void routineTable();

    void gridRoutines_data();
    void gridRoutines();
    void colours_data();
    void colours();
    void wideNumbers_data();
    void wideNumbers();
    void membersOnTheWire_data();
    void membersOnTheWire();
    void credentials_data();
    void credentials();
    void passwordStaysWithTheTypedHost();
    void failedCalls_data();
    void failedCalls();
    void memoLayouts_data();
    void memoLayouts();
    void stopMidList();
    void accessCheckSingle_data();
    void accessCheckSingle();
    void accessCheckAll();
};

// ---- catalogue ---------------------------------------------------------------------

void TestSapDeckCalls::catalogueNames()
{
    // The size together with the size of the name set below shows that no name occurs twice.
    // Adding or removing an entry changes both numbers and shifts the positions used throughout
    // these tests.
    QCOMPARE(gWM.size(), 119);
    QSet<QString> names;
    for (const tyWebMethod &m : gWM) {
        // Ties the catalogue to the client library: a name the registry does not know could be
        // listed but not called.
        QVERIFY2(SAPControl::Registry().findOperation(m.Name), qPrintable(m.Name));
        names.insert(m.Name);
    }
    QCOMPARE(names.size(), 119);
    // These operations are deliberately kept out of the catalogue, so looking them up must give -1
    // like any unknown name.
    for (const char *missing : {"ActivateInstanceDBSuspendMode", "DeactivateInstanceDBSuspendMode", "ShmDetach",
                                "RequestTicket", "SendTicket"})
        QCOMPARE(IndexOf(QString::fromLatin1(missing)), -1);
    // Positions are the dispatch key.
    QCOMPARE(gWM.at(0).Name, QStringLiteral("Start"));
    // Samples from the middle and the end catch an entry that was inserted or moved while the
    // total stayed the same. Position 56 is also one of the special cases in flags.
    QCOMPARE(gWM.at(56).Name, QStringLiteral("HACheckMaintenanceMode"));
    QCOMPARE(gWM.at(69).Name, QStringLiteral("UpdateSystem"));
    QCOMPARE(gWM.at(118).Name, QStringLiteral("GWCancelConnections"));
}

// Both bounds are inclusive and each range starts right after the one before: General ends at 63,
// ABAP starts at 64. Together they cover 0 to 118. The coded counts add up to 23, the length of
// the coded list in flags, so a newly coded entry has to be entered in both places.
void TestSapDeckCalls::categories_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("coded");
    QTest::newRow("General") << "General" << 0 << 63 << 12;
    QTest::newRow("ABAP") << "ABAP Specific" << 64 << 75 << 2;
    QTest::newRow("J2EE") << "AS Java (J2EE Specific)" << 76 << 100 << 6;
    QTest::newRow("ICM") << "ICM Specific" << 101 << 104 << 2;
    QTest::newRow("WebDisp") << "Web Dispatcher Specific" << 105 << 108 << 0;
    QTest::newRow("Enqueue") << "Enqueue Specific" << 109 << 113 << 0;
    QTest::newRow("Gateway") << "Gateway Specific" << 114 << 118 << 1;
}

void TestSapDeckCalls::categories()
{
    QFETCH(QString, category);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, coded);
    int count = 0;
    for (int i = 0; i < gWM.size(); ++i) {
        const bool inside = i >= first && i <= last;
        // Compares in both directions: an entry inside the range must have the category and an
        // entry outside must not. If entry 64 were labelled General, the General row would fail
        // even though 64 lies beyond its range.
        QCOMPARE(gWM.at(i).Category == category, inside);
        if (inside && gWM.at(i).Coded)
            ++count;
    }
    QCOMPARE(count, coded);
}

void TestSapDeckCalls::flags()
{
    // Positions of the entries that have a routine. routineTable checks the same flag against the
    // table of routines, so the two tests together fix which operations can be run.
    const QList<int> coded = {12, 24, 26, 27, 28, 29, 32, 33, 34,  35,  51, 52,
                              66, 67, 77, 81, 82, 84, 86, 88, 101, 102, 114};
    // Coded entries that work without a login. The credentials test shows the effect for two of
    // them: no Authorization header is sent.
    const QList<int> open = {12, 27, 34, 35};
    const QList<int> noHelp = {101, 102, 114};
    for (int i = 0; i < gWM.size(); ++i) {
        const tyWebMethod &m = gWM.at(i);
        QVERIFY2(m.Coded == coded.contains(i), qPrintable(m.Name));
        // Coded entries need a login unless they are open; 56 and 73 need one although they are
        // not coded. So 24 is secure, 12 is not because it is open, and 56 is secure by exception.
        const bool secure = (coded.contains(i) && !open.contains(i)) || i == 56 || i == 73;
        QVERIFY2(m.Secure == secure, qPrintable(m.Name));
        // Follows the same pattern for the help text: 101 is coded but has none, while 73 has one
        // without being coded.
        const bool help = (coded.contains(i) && !noHelp.contains(i)) || i == 73;
        // The flag is true when a text is expected, so this fails both for a missing text and for
        // one that should not be there. For 56 the text must be empty.
        QVERIFY2(m.Help.isEmpty() != help, qPrintable(m.Name));
    }
}

void TestSapDeckCalls::helpMarkup()
{
    for (const tyWebMethod &m : gWM) {
        if (m.Help.isEmpty())
            continue;
        // Help texts break their lines with CR LF. After the split, any CR or LF still in a line
        // is a stray one, which the second check in the loop rejects.
        const QStringList lines = m.Help.split(QStringLiteral("\r\n"));
        for (const QString &line : lines) {
            // The limit counts the raw characters, tags and entities included, not the width as
            // displayed.
            QVERIFY2(line.size() <= 91, qPrintable(m.Name + QStringLiteral(": ") + line));
            QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), qPrintable(m.Name));
        }
        // Literal values stand in typographic quotes, never in straight ones.
        QVERIFY2(!m.Help.contains(QLatin1Char('"')), qPrintable(m.Name));
        // Only the numbers of opening and closing quotes are compared, not their order or nesting;
        // the bold tags are treated the same way.
        QCOMPARE(m.Help.count(QChar(0x201C)), m.Help.count(QChar(0x201D)));
        QCOMPARE(m.Help.count(QStringLiteral("<b>")), m.Help.count(QStringLiteral("</b>")));
        // Holds in both directions: ReadLogFile must have a list and no other entry may have one.
        QCOMPARE(m.Help.contains(QStringLiteral("<ul>")), m.Name == QLatin1String("ReadLogFile"));
    }
    const QString log = gWM.at(IndexOf(QStringLiteral("ReadLogFile"))).Help;
    // The help is markup, so literal angle brackets must be written as entities or they would be
    // read as tags. The next check wants at least one line that starts with a run of blanks.
    QVERIFY(log.contains(QStringLiteral("&lt;")) && log.contains(QStringLiteral("&gt;")));
    QVERIFY(log.contains(QStringLiteral("\r\n     ")));
    // The two session operations share one text, so an edit to one has to be made to the other as
    // well.
    QCOMPARE(gWM.at(IndexOf(QStringLiteral("J2EEGetSessionList"))).Help,
             gWM.at(IndexOf(QStringLiteral("J2EEGetWebSessionList2"))).Help);
}

// The lookup respects case, also finds entries that are not coded, and does not accept a category
// as a name. 0 is a valid result, for Start, so callers must compare with -1 and not test for
// zero.
void TestSapDeckCalls::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("coded") << "GetProcessList" << 12;
    QTest::newRow("lower case") << "getprocesslist" << -1;
    QTest::newRow("not coded") << "Start" << 0;
    QTest::newRow("last") << "GWCancelConnections" << 118;
    QTest::newRow("category") << "General" << -1;
    QTest::newRow("no entry") << "ShmDetach" << -1;
}

void TestSapDeckCalls::lookup()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(WebMethodIndex(name), index);
}

void TestSapDeckCalls::routineTable()
{
    QSet<int> routines;
    for (const tyDeckRoutine &r : DeckRoutines()) {
        routines.insert(r.Index);
        // The table repeats the operation's name next to its position. If entries in the catalogue
        // move, the two no longer agree and the test fails before a position can run the wrong
        // operation.
        QCOMPARE(gWM.at(r.Index).Name, r.Operation);
        QCOMPARE(r.Credentials, gWM.at(r.Index).Secure);
        // Compares addresses: DeckRoutine must return the table's own element and not a copy. This
        // also catches two rows with the same index, which the set would hide, since DeckRoutine
        // can return only one of the two.
        QCOMPARE(DeckRoutine(r.Index), &r);
    }
    QSet<int> coded;
    for (int i = 0; i < gWM.size(); ++i)
        if (gWM.at(i).Coded)
            coded.insert(i);
    // Equal sets mean that each coded entry has a routine and that no routine belongs to an entry
    // without the flag.
    QCOMPARE(routines, coded);
    QVERIFY(!DeckRoutine(0));
    TDeckRecorder out;
    // Position 0 is Start, which is not coded. Running it must report None and open no output, so
    // the recorder's counters stay at zero. Empty inputs are enough because no call is expected.
    QCOMPARE(RunDeckRoutine(0, tyDeckInputs(), out), tyDeckResult::None);
    QCOMPARE(out.GridEnds + out.MemoEnds, 0);
}

// ---- grid routines -----------------------------------------------------------------

void TestSapDeckCalls::gridRoutines_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("headers");
    // Index into the recorder's rows, where 0 is the first data row; the header row is not
    // counted.
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("GetProcessList") << "GetProcessList"
                                    << Separated("Name;Description;Textstatus;Start time;Elapsed time;PID") << 0
                                    << Separated("msg_server;MessageServer;Running;2026 12 01 08:00:03;392:11:20;4242");
    QTest::newRow("GetVersionInfo") << "GetVersionInfo" << Separated("Filename;VersionInfo;Time") << 0
                                    << Separated("/usr/sap/TST/D00/exe/disp+work;789, patch 52, changelist "
                                                 "2123456, linuxx86_64;2026 06 02 10:11:12");
    // The value keeps its leading and trailing blanks, so texts from the server must reach the
    // grid untrimmed.
    QTest::newRow("GetInstanceProperties") << "GetInstanceProperties" << Separated("Property;Type;Value") << 0
                                           << Separated("SAPSYSTEMNAME;Attribute;  TST ");
    QTest::newRow("ListLogFiles") << "ListLogFiles" << Separated("Filename;Size;Modtime;Format") << 1
                                  << Separated("available.log;5368709120;2026 12 17 09:01:00;LOG");
    QTest::newRow("GetAccessPointList") << "GetAccessPointList"
                                        << Separated("Address;Port;Protocol;Process Name;Active") << 0
                                        << Separated("10.0.0.5;3200;DIAG;disp+work;Yes");
    QTest::newRow("GetSystemInstanceList")
        << "GetSystemInstanceList" << Separated("Hostname;Instance Nr;Http port;Https port;Start priority;Features")
        << 1 << Separated("sapapp1;0;50013;50014;3;ABAP|GATEWAY|ICMAN|IGS");
    QTest::newRow("HACheckConfig") << "HACheckConfig" << Separated("State;Category;Description;Comment") << 1
                                   << Separated("Error;HA State;Enqueue replication;No enqueue replication server "
                                                "running");
    QTest::newRow("HACheckFailoverConfig")
        << "HACheckFailoverConfig" << Separated("State;Category;Description;Comment") << 0
        << Separated("Warning;HA Configuration;HA cluster failover;Node sapascs2 not reachable");
    // Row 1 is checked because it has empty cells in the middle. Reason and Sem are empty here,
    // and a routine that dropped empty values would shift the later cells to the left.
    QTest::newRow("ABAPGetWPTable")
        << "ABAPGetWPTable"
        << Separated("No;Typ;Pid;Status;Reason;Start;Err;Sem;Cpu;Time;Program;Client;User;Action;Table") << 1
        << Separated("1;BTC;5002;Run;;yes;1;;0:10:00;12;RSBTCRTE;100;BATCHUSER;Sequential Read;TBTCO");
    QTest::newRow("ABAPGetSystemWPTable")
        << "ABAPGetSystemWPTable"
        << Separated("Instance;No;Type;Pid;Status;Reason;Start;Err;Sem;Cpu;Time;Program;Client;User;Action;Table") << 1
        << Separated("sapapp2_TST_00;4;UPD;6004;Run;;yes;;;;;SAPLSBAL_DB_INTERNAL;100;DDIC;;BALHDR");
    QTest::newRow("J2EEGetProcessList2")
        << "J2EEGetProcessList2"
        << Separated("Telnet Port;Name;Pid;Type;Restart;Exit code;state;Start time;Elapsed time;Restart count;"
                     "Error count;CPU;Debug;Cluster Id")
        << 0
        << Separated("50008;server0;7001;J2EE Server;yes;;Core running;2026 12 17 08:00:10;1:10:00;0;0;12;no;3010450");
    QTest::newRow("J2EEGetThreadList2")
        << "J2EEGetThreadList2"
        << Separated("Process name;Start time;Update time;Taskupdate time;Subtaskupdate time;Task;Subtask;Name;"
                     "Classname;User;Pool;State;Index")
        << 0
        << Separated("server0;2026 12 17 08:00:10;2026 12 17 09:00:00;;;HTTP request;;HTTP Worker [1];"
                     "com.example.Worker;Guest;Application;Processing;17");
    QTest::newRow("J2EEGetSessionList")
        << "J2EEGetSessionList"
        << Separated("Process name;Id Hash;Size;Timeout;Active requests;Start time;Update time;Sticky;Corrupt;"
                     "Backing store")
        << 0 << Separated("server0;123456;2048;1800;1;2026 12 17 08:30:00;2026 12 17 09:00:00;yes;no;memory");
    QTest::newRow("J2EEGetWebSessionList2")
        << "J2EEGetWebSessionList2"
        << Separated("Process name;Id hash;Size;Timeout;Active requests;Start time;Update time;State;Backing store;"
                     "User;App name")
        << 0
        << Separated("server0;654321;4096;1800;0;2026 12 17 08:40:00;2026 12 17 09:00:00;valid;memory;JDOE;"
                     "webdynpro/dispatcher");
    QTest::newRow("J2EEGetCacheStatistic2")
        << "J2EEGetCacheStatistic2"
        << Separated("Description;Owner;Process name;Type;Size;Attr size;Keys size;Cached objects;Used objects;Puts;"
                     "Gets;Hits;Changes;Removes;Evictions;Instance invalidations;Cluster invalidations;UpdateTime;"
                     "Status")
        << 0
        << Separated("Configuration cache;server0;server0;LRU;10485760;1024;2048;300;250;1000;5000;4800;20;5;3;1;0;"
                     "2026 12 17 09:00:00;GREEN");
    // The expected status stands in a column of its own beside the actual one, so a component that
    // is stopped but should be started shows both.
    QTest::newRow("J2EEGetComponentList")
        << "J2EEGetComponentList" << Separated("Type;Name;Startup mode;Status;Expected status;Details") << 1
        << Separated("application;example.com/reports;manual;stopped;started;Error while starting: dependency missing");
    QTest::newRow("ICMGetThreadList") << "ICMGetThreadList" << Separated("Name;Id;Requests;Status;Request type") << 1
                                      << Separated("Worker 1;1;42;Processing;HTTP");
    QTest::newRow("ICMGetConnectionList")
        << "ICMGetConnectionList"
        << Separated("Con id;Protocol;Role;Request type;Peer address;Peer port;Local address;Local port;Proc timeout;"
                     "Keepalive timeout;Connection time;nihdl")
        << 0 << Separated("1;HTTP;Server;Normal;10.0.0.9;51234;10.0.0.5;8000;60;30;2026 12 17 09:00:00;12");
    QTest::newRow("GWGetConnectionList")
        << "GWGetConnectionList"
        << Separated("Index;Local luname;Local tpname;Remote luname;Remote tpname;User;State;Destination;Convid;"
                     "Protocol;Last request;Error code;Local address;Remote address")
        << 0
        << Separated("0;sapapp1;sapgw00;sapapp2;sapdp00;SAPSYS;CONNECTED;TST_00;43210987;INT;2026 12 17 09:00:00;0;"
                     "10.0.0.5;10.0.0.6");
}

void TestSapDeckCalls::gridRoutines()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, headers);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    TFakeSapControlServer server;
    TDeckRecorder out;
    // The kind of result tells the caller which output was filled. It is Grid for each operation
    // in this table, while those in memoLayouts return Memo.
    QCOMPARE(RunDeckRoutine(IndexOf(operation), InputsFor(server), out), tyDeckResult::Grid);
    QCOMPARE(out.Headers, headers);
    // A row that does not exist gives an empty list here, so a short answer shows up as a failed
    // comparison and not as an access out of range.
    QCOMPARE(out.RowTexts(row), cells);
    QCOMPARE(out.GridEnds, 1);
    // Only "failed" is ruled out, not any text at all: protected operations over plain http may
    // put their notice about the unencrypted login in the status.
    QVERIFY2(!out.Status.contains(QStringLiteral("failed")), qPrintable(out.Status));
    // One run makes one call, with no retry and no second operation behind it.
    QCOMPARE(server.posts().size(), 1);
    QCOMPARE(server.posts().first().Operation, operation);
}

void TestSapDeckCalls::colours_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("answer"); // empty: the fixture
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("font");
    // Gray and yellow cells go with a black font, green and red ones with a white font; the rows
    // below keep to these pairs.
    const int gray = RGB(128, 128, 128), green = RGB(0, 128, 0), yellow = RGB(255, 255, 0), red = RGB(255, 0, 0);
    const int black = 0, white = 0xFFFFFF;
    QTest::newRow("process green") << "GetProcessList" << QByteArray() << 0 << 2 << true << green << white;
    QTest::newRow("process yellow") << "GetProcessList" << QByteArray() << 1 << 2 << true << yellow << black;
    // A process without a state still gets a coloured cell. Gray is the fallback, not an
    // uncoloured cell.
    QTest::newRow("process without state") << "GetProcessList" << QByteArray() << 2 << 2 << true << gray << black;
    // For a plain cell the two colour values are only fillers; the test does not compare them when
    // no colour is expected.
    QTest::newRow("process name plain") << "GetProcessList" << QByteArray() << 0 << 0 << false << 0 << 0;
    QTest::newRow("instance red") << "GetSystemInstanceList" << QByteArray() << 1 << 5 << true << red << white;
    QTest::newRow("thread yellow") << "J2EEGetThreadList2" << QByteArray() << 0 << 11 << true << yellow << black;
    QTest::newRow("cache green") << "J2EEGetCacheStatistic2" << QByteArray() << 0 << 18 << true << green << white;
    QTest::newRow("component red") << "J2EEGetComponentList" << QByteArray() << 1 << 3 << true << red << white;
    QTest::newRow("java core running") << "J2EEGetProcessList2" << QByteArray() << 0 << 6 << true << green << white;
    QTest::newRow("java stopped") << "J2EEGetProcessList2" << QByteArray() << 1 << 6 << true << red << white;
    // Supplies Java states by hand. The items stand in the order of the rows used below, so row 2
    // is STARTING. The last two have no statetext, which shows that the colour comes from the
    // state and not from the displayed text.
    const QByteArray java = "<SAPControl:J2EEGetProcessList2Response xmlns:SAPControl=\"urn:SAPControl\"><process>"
                            "<item><state>SAPControl-J2EE-MAINTENANCE</state><statetext>Maintenance</statetext></item>"
                            "<item><state>SAPControl-J2EE-STOPPING</state><statetext>Stopping</statetext></item>"
                            "<item><state>SAPControl-J2EE-STARTING</state></item>"
                            "<item><state>SAPControl-J2EE-UNKNOWN</state></item>"
                            "</process></SAPControl:J2EEGetProcessList2Response>";
    QTest::newRow("java maintenance") << "J2EEGetProcessList2" << java << 0 << 6 << true << gray << black;
    QTest::newRow("java stopping") << "J2EEGetProcessList2" << java << 1 << 6 << true << red << white;
    QTest::newRow("java starting") << "J2EEGetProcessList2" << java << 2 << 6 << true << yellow << black;
    QTest::newRow("java unknown") << "J2EEGetProcessList2" << java << 3 << 6 << true << gray << black;
}

void TestSapDeckCalls::colours()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, answer);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, coloured);
    QFETCH(int, color);
    QFETCH(int, font);
    TFakeSapControlServer server;
    if (!answer.isEmpty())
        server.setAnswer(operation, answer);
    TDeckRecorder out;
    RunDeckRoutine(IndexOf(operation), InputsFor(server), out);
    // Stops the test here if the row is missing, because at() below must not be called with an
    // index beyond the list.
    QVERIFY(row < out.Rows.size());
    const tyDeckCell cell = out.Rows.at(row).at(column);
    QCOMPARE(cell.Coloured, coloured);
    if (coloured) {
        QCOMPARE(cell.Color, color);
        QCOMPARE(cell.FontColor, font);
    }
}

// Guards against numbers squeezed into 32 bits: 5368709120 cut to 32 bits would become 1073741824.
// The cache size and the pid are small and show that ordinary values are marked as numbers as
// well.
void TestSapDeckCalls::wideNumbers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("value");
    QTest::newRow("log file above 2^32") << "ListLogFiles" << 1 << 1 << Q_INT64_C(5368709120);
    QTest::newRow("ICM requests") << "ICMGetThreadList" << 0 << 2 << Q_INT64_C(12345678901);
    QTest::newRow("cache size") << "J2EEGetCacheStatistic2" << 0 << 4 << Q_INT64_C(10485760);
    QTest::newRow("pid") << "GetProcessList" << 0 << 5 << Q_INT64_C(4242);
}

void TestSapDeckCalls::wideNumbers()
{
    QFETCH(QString, operation);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(qint64, value);
    TFakeSapControlServer server;
    TDeckRecorder out;
    RunDeckRoutine(IndexOf(operation), InputsFor(server), out);
    QVERIFY(row < out.Rows.size());
    const tyDeckCell cell = out.Rows.at(row).at(column);
    QVERIFY(cell.IsNumber);
    QCOMPARE(cell.Number, value);
    // The text must be the plain decimal form, without digit grouping or a unit, so it always
    // agrees with the stored number.
    QCOMPARE(cell.Text, QString::number(value));
}

void TestSapDeckCalls::membersOnTheWire_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<tyDeckInputs>("inputs");
    QTest::addColumn<QStringList>("sent");   // name=text
    QTest::addColumn<QStringList>("absent"); // names not sent

    // Each row stores its own copy of this variable, so later changes do not reach rows already
    // added. Where it is not reset, values carry over on purpose: the empty timeout row still has
    // the command df.
    tyDeckInputs in;
    // The command goes out with its outer blanks, while the protocol file name set below is
    // trimmed.
    in.OSExecuteCommand = QStringLiteral("  ls -l  ");
    in.OSExecuteAsync = true;
    in.OSExecuteTimeout = QStringLiteral("30");
    in.OSExecuteProtocolfile = QStringLiteral("  out.log ");
    QTest::newRow("OSExecute async") << "OSExecute" << in
                                     << Texts({"command=  ls -l  ", "async=1", "timeout=30", "protocolfile=out.log"})
                                     << QStringList();
    in = tyDeckInputs();
    in.OSExecuteCommand = QStringLiteral("df");
    // Text that is not a number is sent as 0; the member is neither left out nor is the call
    // refused.
    in.OSExecuteTimeout = QStringLiteral("abc");
    QTest::newRow("OSExecute sync, bad timeout, empty protocol file")
        << "OSExecute" << in << Texts({"command=df", "async=0", "timeout=0", "protocolfile="}) << QStringList();
    in.OSExecuteTimeout = QString();
    QTest::newRow("OSExecute empty timeout") << "OSExecute" << in << Texts({"timeout=0"}) << QStringList();
    // Above the 32-bit maximum of 2147483647, so it must count as unreadable and become 0. Plain
    // truncation would send 1215752191 instead.
    in.OSExecuteTimeout = QStringLiteral("99999999999");
    QTest::newRow("OSExecute timeout beyond 32 bits") << "OSExecute" << in << Texts({"timeout=0"}) << QStringList();

    in = tyDeckInputs();
    in.ReadLogFileFilename = QStringLiteral(" dev_w0 ");
    in.ReadLogFileMaxEntries = QStringLiteral("x");
    // Empty filter and cookie are sent as empty elements, whereas language must not appear in the
    // request at all.
    QTest::newRow("ReadLogFile empty members sent")
        << "ReadLogFile" << in << Texts({"filename=dev_w0", "filter=", "statecookie=", "maxentries=0"})
        << Texts({"language"});
    in.ReadLogFileFilter = QStringLiteral(" Error ");
    in.ReadLogFileStateCookie = QStringLiteral(" C1 ");
    // A negative count is valid and keeps its sign; only the unreadable "x" above turned into 0.
    in.ReadLogFileMaxEntries = QStringLiteral("-20");
    QTest::newRow("ReadLogFile trimmed") << "ReadLogFile" << in
                                         << Texts({"filter=Error", "statecookie=C1", "maxentries=-20"})
                                         << Texts({"language"});

    in = tyDeckInputs();
    // This flag travels as false or true, unlike the async member of OSExecute, which is sent as 0
    // or 1.
    QTest::newRow("system WP table, all")
        << "ABAPGetSystemWPTable" << in << Texts({"activeonly=false"}) << QStringList();
    in.ABAPGetSystemWPTableActiveOnly = true;
    QTest::newRow("system WP table, active only")
        << "ABAPGetSystemWPTable" << in << Texts({"activeonly=true"}) << QStringList();
    QTest::newRow("instance list without timeout")
        << "GetSystemInstanceList" << tyDeckInputs() << QStringList() << Texts({"timeout"});
    in = tyDeckInputs();
    in.AccessCheckFunction = QStringLiteral("  OSExecute ");
    QTest::newRow("access check trimmed") << "AccessCheck" << in << Texts({"function=OSExecute"}) << QStringList();
}

void TestSapDeckCalls::membersOnTheWire()
{
    QFETCH(QString, operation);
    QFETCH(tyDeckInputs, inputs);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, absent);
    TFakeSapControlServer server;
    // The data rows are made before any server exists, so the address and login are added here,
    // and the fields under test stay as the row set them.
    const tyDeckInputs connection = InputsFor(server);
    inputs.Wsdl = connection.Wsdl;
    inputs.Username = connection.Username;
    inputs.Password = connection.Password;
    TDeckRecorder out;
    RunDeckRoutine(IndexOf(operation), inputs, out);
    QCOMPARE(server.posts().size(), 1);
    const QMap<QString, QString> members = SentMembers(server.posts().first().Body);
    for (const QString &pair : sent) {
        // Splits at the first equals sign only; the rest, blanks and further equals signs
        // included, is the expected text. "command=  ls -l  " gives "command" and "  ls -l  ".
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // Presence is checked separately, because value() returns an empty text for a missing
        // member and "protocolfile=" would then match a member that was never sent.
        QVERIFY2(members.contains(name), qPrintable(name));
        QCOMPARE(members.value(name), pair.section(QLatin1Char('='), 1));
    }
    for (const QString &name : absent)
        QVERIFY2(!members.contains(name), qPrintable(name));
}

// A login is typed in for each row, yet only the protected operation may send it. The notice about
// an unencrypted login belongs to protected calls over http: it must be missing over https, and
// also for open operations, where nothing secret is sent.
void TestSapDeckCalls::credentials_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("unencrypted");
    QTest::newRow("protected over http") << false << "GetVersionInfo" << true << true;
    QTest::newRow("protected over https") << true << "GetVersionInfo" << true << false;
    QTest::newRow("open over http") << false << "GetProcessList" << false << false;
    QTest::newRow("open access check") << false << "AccessCheck" << false << false;
}

void TestSapDeckCalls::credentials()
{
    QFETCH(bool, tls);
    QFETCH(QString, operation);
    QFETCH(bool, authorized);
    QFETCH(bool, unencrypted);
    TFakeSapControlServer server(tls);
    TDeckRecorder out;
    RunDeckRoutine(IndexOf(operation), InputsFor(server), out);
    // Makes sure the routine wrote something. Otherwise a run that ended early could meet the
    // false expectations below without having shown anything.
    QVERIFY(!out.Rows.isEmpty());
    QCOMPARE(server.posts().size(), 1);
    QCOMPARE(server.posts().first().hasHeader("Authorization"), authorized);
    QCOMPARE(out.Status.contains(QStringLiteral("unencrypted")), unencrypted);
    QVERIFY(!out.Status.contains(Password));
}

void TestSapDeckCalls::passwordStaysWithTheTypedHost()
{
    TFakeSapControlServer typed;
    TFakeSapControlServer other;
    // The typed server's description now names the other server as the endpoint. The routine must
    // still post to the host the user typed, or the login would go wherever the description
    // points.
    typed.setDescribedEndpoint(other.endpoint());
    TDeckRecorder out;
    RunDeckRoutine(IndexOf(QStringLiteral("GetVersionInfo")), InputsFor(typed), out);
    // The rows show that the call succeeded at the typed host, so the empty request list of the
    // other server is not just the result of a failed run.
    QCOMPARE(out.Rows.size(), 2);
    QVERIFY(other.requests().isEmpty());
    QCOMPARE(typed.posts().size(), 1);
    QCOMPARE(typed.posts().first().Path, QStringLiteral("/SAPControl"));
}

void TestSapDeckCalls::failedCalls_data()
{
    QTest::addColumn<QString>("operation");
    // A keyword that failedCalls turns into a setup. A keyword it does not know changes nothing,
    // so the call succeeds and the check for empty rows fails.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("status");
    QTest::newRow("unreachable host") << "GetProcessList"
                                      << "unreachable"
                                      << "GetProcessList failed";
    QTest::newRow("host that does not resolve") << "GetProcessList"
                                                << "unresolved"
                                                << "GetProcessList failed";
    QTest::newRow("HTTP error without fault") << "GetProcessList"
                                              << "http503"
                                              << "HTTP status 503";
    QTest::newRow("unreadable answer") << "GetProcessList"
                                       << "garbage"
                                       << "GetProcessList failed";
    // For a fault the server's own text must reach the status. The same goes for the refused
    // login, which needs a protected operation because an open one would not send the password.
    QTest::newRow("SOAP fault") << "J2EEGetComponentList"
                                << "fault"
                                << "No Java instance";
    QTest::newRow("refused login") << "GetVersionInfo"
                                   << "password"
                                   << "Invalid Credentials";
}

void TestSapDeckCalls::failedCalls()
{
    QFETCH(QString, operation);
    QFETCH(QString, failure);
    QFETCH(QString, status);
    TFakeSapControlServer server;
    tyDeckInputs inputs = InputsFor(server);
    if (failure == QLatin1String("unreachable")) {
        int port = 0;
        {
            // This server lives only to the end of the block. It is used to obtain a port on which
            // nothing listens afterwards, so the connection is refused; the port number is
            // declared outside to outlive it.
            TFakeSapControlServer gone;
            port = gone.port();
        }
        inputs.Wsdl = QStringLiteral("http://127.0.0.1:%1/?wsdl").arg(port);
    } else if (failure == QLatin1String("unresolved")) {
        // The top-level domain invalid is reserved and never resolves, so this does not depend on
        // the network the test runs in.
        inputs.Wsdl = QStringLiteral("http://no-such-host.invalid:50013/?wsdl");
    } else if (failure == QLatin1String("http503")) {
        server.setHttpStatus(operation, 503);
    } else if (failure == QLatin1String("garbage")) {
        server.setAnswer(operation, "<<<not xml", true);
    } else if (failure == QLatin1String("fault")) {
        server.setFault(operation, QStringLiteral("No Java instance"));
    } else if (failure == QLatin1String("password")) {
        inputs.Password = QStringLiteral("wrong");
    }
    TDeckRecorder out;
    // A failed call still returns Grid and still begins and ends the grid: the headers are there,
    // the rows are not, and the reason stands in the status alone.
    QCOMPARE(RunDeckRoutine(IndexOf(operation), inputs, out), tyDeckResult::Grid);
    QVERIFY(!out.Headers.isEmpty());
    QVERIFY(out.Rows.isEmpty());
    QCOMPARE(out.GridEnds, 1);
    QVERIFY2(out.Status.contains(status), qPrintable(out.Status));
    // Checks the password actually used, which for the refused login is not the constant.
    QVERIFY(!out.Status.contains(inputs.Password));
}

void TestSapDeckCalls::memoLayouts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QStringList>("memo");
    // Output lines must come through unchanged: blank lines stay, and accented letters, ampersands
    // and angle brackets are shown as plain text.
    QTest::newRow("OSExecute") << "OSExecute" << false
                               << Texts({"ExitCode:0", "PID:31337", "",
                                         "Filesystem      Size  Used Avail Use% Mounted on",
                                         "/dev/sda1        50G   21G   27G  44% /", "", "café & <done>"});
    // After a failure the fixed lines remain with zero or empty values, as for ReadLogFile below.
    // GetLogFileList has no fixed lines, so its memo ends up empty.
    QTest::newRow("OSExecute failed") << "OSExecute" << true << Texts({"ExitCode:0", "PID:0", ""});
    QTest::newRow("ReadLogFile") << "ReadLogFile" << false
                                 << Texts({"Format: Date;Time;Severity;Text", "", "Start cookie: START-1",
                                           "END cookie: END-3", "", "2026-12-17;08:00:00;Info;Instance started",
                                           "2026-12-17;08:05:00;Warning;Work process 3 restarted"});
    QTest::newRow("ReadLogFile failed") << "ReadLogFile" << true
                                        << Texts({"Format: ", "", "Start cookie: ", "END cookie: ", ""});
    QTest::newRow("GetLogFileList") << "GetLogFileList" << false
                                    << Texts({"/usr/sap/TST/D00/work/dev_disp", "/usr/sap/TST/D00/work/available.log"});
    QTest::newRow("GetLogFileList failed") << "GetLogFileList" << true << QStringList();
}

void TestSapDeckCalls::memoLayouts()
{
    QFETCH(QString, operation);
    QFETCH(bool, fail);
    QFETCH(QStringList, memo);
    TFakeSapControlServer server;
    if (fail)
        server.setFault(operation, QStringLiteral("Permission denied"));
    TDeckRecorder out;
    // A leftover line from an earlier run. The routine must clear the memo even when the call
    // fails, which shows best for GetLogFileList, where nothing replaces the old line.
    out.Memo = Texts({"old"});
    QCOMPARE(RunDeckRoutine(IndexOf(operation), InputsFor(server), out), tyDeckResult::Memo);
    QCOMPARE(out.Memo, memo);
    QCOMPARE(out.MemoEnds, 1);
    // Works in both directions: the fault text must be in the status after a failure and must not
    // be there after a success.
    QCOMPARE(out.Status.contains(QStringLiteral("Permission denied")), fail);
}

void TestSapDeckCalls::stopMidList()
{
    TFakeSapControlServer server;
    server.setAnswer(QStringLiteral("GetProcessList"), ProcessListOf(1000));
    TDeckRecorder out;
    // Stop arrives at the pump that sees exactly ten rows, so the routine has to pump after each
    // row and look at the flag before adding the next. If it pumped only every 16 rows, this would
    // never match and all 1000 rows would arrive.
    out.OnPump = [](TDeckRecorder &pOut) {
        if (pOut.Rows.size() == 10)
            pOut.Stop = true;
    };
    RunDeckRoutine(12, InputsFor(server), out);
    QCOMPARE(out.Rows.size(), 10);
    QCOMPARE(out.RowTexts(9).first(), QStringLiteral("p9"));
    // Stopping leaves the loop but not the routine: the grid must still be ended, once.
    QCOMPARE(out.GridEnds, 1);
}

void TestSapDeckCalls::accessCheckSingle_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("accepted") << "GetProcessList" << Texts({"GetProcessList", "True"});
    QTest::newRow("refused") << "OSExecute" << Texts({"OSExecute", "False"});
    // The trimmed name is used for the call and is also what the row shows.
    QTest::newRow("trimmed") << " OSExecute " << Texts({"OSExecute", "False"});
    // With no method chosen there is still one row, with an empty name and no access, so the grid
    // never stays blank.
    QTest::newRow("no method chosen") << "" << Texts({"", "False"});
}

void TestSapDeckCalls::accessCheckSingle()
{
    QFETCH(QString, function);
    QFETCH(QStringList, row);
    TFakeSapControlServer server;
    server.setFaultFor(QStringLiteral("AccessCheck"), "<function>OSExecute</function>", QStringLiteral("Denied"));
    // An empty element can be written in two ways, and the fake looks for literal text in the
    // request. Both forms are registered so that the test does not depend on which one the client
    // writes.
    server.setFaultFor(QStringLiteral("AccessCheck"), "<function></function>", QStringLiteral("No function"));
    server.setFaultFor(QStringLiteral("AccessCheck"), "<function/>", QStringLiteral("No function"));
    tyDeckInputs inputs = InputsFor(server);
    inputs.AccessCheckFunction = function;
    TDeckRecorder out;
    // QFAIL returns only from this lambda, so the routine runs on to its end, but the test is
    // still marked as failed.
    out.OnPump = [](TDeckRecorder &) { QFAIL("a single check pumps no events"); };
    RunDeckRoutine(35, inputs, out);
    QCOMPARE(out.Headers, Texts({"WebMethod", "Access"}));
    QCOMPARE(out.Rows.size(), 1);
    QCOMPARE(out.RowTexts(0), row);
    QCOMPARE(out.GridEnds, 1);
}

void TestSapDeckCalls::accessCheckAll()
{
    TFakeSapControlServer server;
    server.setFaultFor(QStringLiteral("AccessCheck"), "<function>Stop</function>", QStringLiteral("Denied"));
    server.setFaultFor(QStringLiteral("AccessCheck"), "<function>OSExecute</function>", QStringLiteral("Denied"));
    tyDeckInputs inputs = InputsFor(server);
    inputs.AccessCheckAll = true;
    inputs.AccessCheckFunction = QStringLiteral("GetProcessList"); // not used for all
    TDeckRecorder out;
    RunDeckRoutine(35, inputs, out);
    QCOMPARE(out.Rows.size(), 119);
    for (int i = 0; i < 119; ++i) {
        // Positions of Stop and OSExecute, the two names refused above. Rows come in catalogue
        // order, so the row number is also the position.
        const bool refused = i == 1 || i == 26;
        QCOMPARE(out.RowTexts(i),
                 (QStringList{gWM.at(i).Name, refused ? QStringLiteral("False") : QStringLiteral("True")}));
    }
    // One call per catalogue entry, coded or not, and none extra for the function chosen in the
    // inputs.
    QCOMPARE(server.posts().size(), 119);
    // Stop ends it early; what was checked stays.
    out.OnPump = [](TDeckRecorder &pOut) {
        if (pOut.Rows.size() == 5)
            pOut.Stop = true;
    };
    // Uses the same recorder again: starting the grid clears the 119 old rows, so the count begins
    // at zero and the stop takes effect at the fifth entry. The flag is still false from the first
    // run, which had no pump handler.
    RunDeckRoutine(35, inputs, out);
    QCOMPARE(out.Rows.size(), 5);
}

// Runs without a GUI: a core application is enough for the network calls, as the recorder stands
// in for the window.
QTEST_GUILESS_MAIN(TestSapDeckCalls)
#include "tst_sapdeck_calls.moc"
