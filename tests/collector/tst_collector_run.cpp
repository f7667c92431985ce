// The collector run end to end: the window offscreen, the service fake for the
// database servers, SAP systems and servers, and fake SAP start services on
// the instances' own ports (numbers 81 to 89 belong to this test).
#include "CollectorFixture.h"
#include "FakeSapControl.h"
#include "FakeService.h"
#include "TestCa.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "collector/uMain_GetMoreInfos.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uSheetFingerprint.h"
#include "platform/Cipher.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {
// The fakes are set to accept this pair and FAccounts hands it out, so the two sides agree. The
// API password differs from it so that noPasswordInTrace() can search for each by itself.
const QString cUser = u"tstadm"_s;
const QString cPassword = u"Secret1!"_s;
const QString cApiPassword = u"Api-Pass-77"_s;

// Databases refer to a server by its id and SAP instances by its name. dnsName is what ends up in
// the host column.
json Server(int pId, const char *pName, const char *pDns, const char *pOs)
{
    return {{"id", pId}, {"name", pName}, {"dnsName", pDns}, {"os", pOs}, {"organization", {{"id", 1}}}};
}

// A port of 0 together with a URL makes the run take the instance number from the URL; with
// neither, no number can be found.
json Database(int pId, const char *pDriver, int pPort, const std::string &pJdbc, int pServer)
{
    return {{"id", pId},
            {"description", "DB " + std::to_string(pId)},
            {"dbDriver", pDriver},
            {"port", pPort},
            {"jdbcUrl", pJdbc},
            {"organization", {{"id", 1}, {"name", "Org"}}},
            {"equipment", {{"id", pServer}, {"name", "x"}}}};
}

// The type chooses the account column of the request row, ABAP or Java. Whether the ABAP or the
// Java methods are then called depends on the features the instance itself reports.
json Instance(int pId, const char *pNr, const char *pServer, const char *pType)
{
    return {{"id", pId}, {"systemNumber", pNr}, {"equipmentName", pServer}, {"type", pType}};
}

// The lower-case tag is on each system, secured or not. Only the exact spelling "SecuredAccess"
// may switch to TLS, so a comparison that ignores case would send the plain systems to the wrong
// port.
json System(int pId, json pInstances, bool pSecured = false)
{
    json tags = json::array();
    if (pSecured)
        tags.push_back({{"id", 5}, {"name", "SecuredAccess"}});
    tags.push_back({{"id", 6}, {"name", "securedaccess"}});
    return {{"id", pId},
            {"description", "SAP " + std::to_string(pId)},
            {"organization", {{"id", 1}, {"name", "Org"}}},
            {"tags", tags},
            {"instances", pInstances}};
}

// The run looks at the features to choose between the ABAP and the Java calls. The other members
// are filler: the host and ports given here lead nowhere and must not be used for the calls that
// follow.
QByteArray InstanceList(const QByteArray &pFeatures)
{
    return "<SAPControl:GetSystemInstanceListResponse xmlns:SAPControl=\"urn:SAPControl\"><instance><item>"
           "<hostname>sapapp</hostname><instanceNr>0</instanceNr><httpPort>1</httpPort><httpsPort>2</httpsPort>"
           "<startPriority>3</startPriority><features>" +
           pFeatures +
           "</features><dispstatus>SAPControl-GREEN</dispstatus></item></instance>"
           "</SAPControl:GetSystemInstanceListResponse>";
}

// NO lets the Java probe through OSExecute go ahead, YES holds it back.
QByteArray CentralServices(const QByteArray &pValue)
{
    return "<SAPControl:GetInstancePropertiesResponse xmlns:SAPControl=\"urn:SAPControl\"><properties>"
           "<item><property>CentralServices</property><propertytype>Attribute</propertytype><value>" +
           pValue + "</value></item></properties></SAPControl:GetInstancePropertiesResponse>";
}

// The lines go into the XML as they are, so a caller has to pass text without characters that need
// escaping.
QByteArray Lines(int pExit, const QList<QByteArray> &pLines)
{
    QByteArray xml = "<SAPControl:OSExecuteResponse xmlns:SAPControl=\"urn:SAPControl\"><exitcode>" +
                     QByteArray::number(pExit) + "</exitcode><pid>4242</pid><lines>";
    for (const QByteArray &l : pLines)
        xml += "<item>" + l + "</item>";
    return xml + "</lines></SAPControl:OSExecuteResponse>";
}

// Gives the OSExecute commands in the order they arrived, turned back from XML text to what the
// host would run.
QStringList Commands(const TFakeSapControlServer &pServer)
{
    QStringList commands;
    for (const tyFakeSapRequest &p : pServer.posts())
        if (p.Operation == u"OSExecute"_s) {
            // 9 is the length of "<command>". The entities are undone with &amp; last: the other
            // way round, an escaped "&amp;quot;" would end up as a quotation mark instead of the
            // text "&quot;".
            const int from = int(p.Body.indexOf("<command>")) + 9;
            commands << QString::fromUtf8(p.Body.mid(from, p.Body.indexOf("</command>") - from))
                            .replace(u"&quot;"_s, u"\""_s)
                            .replace(u"&amp;"_s, u"&"_s);
        }
    return commands;
}

// Repeated calls stay in the list, so a comparison with it checks number and order as well as
// kind.
QStringList Operations(const TFakeSapControlServer &pServer)
{
    QStringList ops;
    for (const tyFakeSapRequest &p : pServer.posts())
        ops << p.Operation;
    return ops;
}
} // namespace

// The run takes place once, in initTestCase(), and most tests just read what it left behind: the
// sheets, the trace and the requests the fakes recorded. Qt runs the slots in the order they are
// declared, and that order matters here. secondRunDoesNotDuplicate() and closeWaitsForTheRun() add
// requests to the fakes, so the tests that compare exact request lists have to stand before them.
class TestCollectorRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Filled by Sap() and keyed by slot, not by instance number.
    std::map<int, std::unique_ptr<TFakeSapControlServer>> FSap;
    std::unique_ptr<TTessaroITSM> FModule;
    std::unique_ptr<TfrmGetMoreInfos> FWindow;
    QByteArray FPassphrase;
    // Holds the debug output of the first run; the hook is taken off again before the tests start.
    QStringList FTrace;
    QStringList FBoxes;
    // Knows two accounts, 11 and 12. For another id it returns a record with the id but without
    // user name or password, which the run has to treat like no account at all.
    const TfrmGetMoreInfos::tyAccountReader FAccounts = [](int pId) {
        tySecuredData a;
        a.id = pId;
        if (pId == 11 || pId == 12) {
            a.username = cUser;
            a.password = cPassword;
        }
        return a;
    };

    // The instances are slots 80 to 89 of the test; their numbers are a free block chosen at
    // start, since other runs of the suite on the same machine take theirs at the same time.
    int FBase = 0;
    // Turns a slot into the real number: with FBase 30, slot 84 is instance 34. Expected values
    // must go through this or its text forms, since the block changes from run to run.
    int N(int pSlot) const { return FBase + pSlot - 80; }
    // Needs no leading zero, because the lowest block starts at 20.
    QString Nr(int pSlot) const { return QString::number(N(pSlot)); }
    std::string NrS(int pSlot) const { return std::to_string(N(pSlot)); }
    // A HANA port is 3, the instance number and a two-digit end: slot 81 with FBase 30 and end 13
    // gives 33113, from which the run has to read 31 again.
    int HanaPort(int pSlot, int pEnd) const { return 30000 + N(pSlot) * 100 + pEnd; }

    // Creates the server on first use and returns the existing one afterwards, so pTls counts on
    // the first call for a slot only. A call for a slot that was meant to stay silent, such as 87,
    // would start a server there. A port already in use raises std::runtime_error, which
    // initTestCase() catches.
    TFakeSapControlServer &Sap(int pSlot, bool pTls = false)
    {
        auto &server = FSap[pSlot];
        if (!server) {
            // The same port rule as on a real host: slot 82 with FBase 30 and TLS listens on 50000
            // + 3200 + 14 = 53214.
            server = std::make_unique<TFakeSapControlServer>(pTls, 50000 + N(pSlot) * 100 + (pTls ? 14 : 13));
            server->setCredentials(cUser, cPassword);
        }
        return *server;
    }

    // Reads the port of FSvc, so the service must be up before this is called.
    tyTessaroItsmInstance ApiInstance() const { return FixtureInstance(FSvc->port(), cApiPassword); }

    // Writes instance numbers and HANA ports into the answers, so it has to run after FBase is
    // settled.
    void ServeService()
    {
        FSvc->enableTokenEndpoint({});
        FSvc->addRoute("POST", "/api/configuration-parameters",
                       TFakeService::jsonValue(json::array({{{"id", 1}, {"value", "collector-run"}}})));
        // "LocalHost" must come out in lower case in the host column. The names SAPUNIX and
        // sapunix are the same server to the lookup, and the first entry wins: the rows expect
        // localhost, not 127.0.0.2.
        FSvc->addPagedRoute(
            "POST", "/api/infrastructure/server/list",
            json::array({Server(101, "hana1", "LocalHost", "LINUX"), Server(102, "SAPUNIX", "localhost", "LINUX"),
                         Server(103, "sapwin", "127.0.0.1", "WINDOWS"), Server(104, "sapaix", "127.0.0.1", "AIX"),
                         Server(105, "sapunix", "127.0.0.2", "LINUX")}));
        const std::vector<json> databases = {
            Database(1, "hana", HanaPort(81, 13), "", 101),
            Database(2, "hana", 0, "jdbc:sap://hana1:" + std::to_string(HanaPort(82, 14)) + "/?encrypt=true", 101),
            Database(3, "hana", 0, "jdbc:sap://hana1:38215", 101),
            Database(4, "hana", HanaPort(81, 13), "", 101),
            Database(5, "HANA", HanaPort(81, 13), "", 101),
            Database(8, "hana", 30015, "", 101),
            Database(9, "hana", 31013, "", 999),
            Database(10, "hana", 39913, "", 101),
            Database(11, "hana", 0, "", 101),
            Database(12, "hana", 0, "jdbc:sap://x:" + std::to_string(HanaPort(82, 14)) + "/", 103),
            Database(13, "hana", HanaPort(81, 13), "", 104),
        };
        for (const json &d : databases)
            FSvc->addRoute("GET", "/api/infrastructure/db/server/" + QByteArray::number(d["id"].get<int>()),
                           TFakeService::jsonValue(d));
        // A 404 stands for a key that is well formed but unknown to the service.
        FSvc->addRoute("GET", "/api/infrastructure/db/server/7", TFakeService::error(404, u"Not found"_s));
        // System 27 shares its number with system 21 but names a server that is not in the list,
        // so it must stop before any call. System 28 has no type, so neither account column
        // applies to it, although its row holds a valid ABAP account.
        const std::vector<json> systems = {
            // ABAP and J2EE features: the work-process table only. The second instance is the first one again.
            System(20, json::array({Instance(201, NrS(83).c_str(), "sapunix", "ABAP"),
                                    Instance(202, NrS(83).c_str(), "SAPUNIX", "ABAP")})),
            System(21, json::array({Instance(211, NrS(84).c_str(), "sapunix", "JAVA")})),
            System(22, json::array({Instance(221, NrS(85).c_str(), "sapwin", "JAVA")}), true),
            System(23, json::array({Instance(231, NrS(86).c_str(), "sapunix", "JAVA")})),
            System(24, json::array({Instance(241, NrS(87).c_str(), "sapunix", "ABAP")})),
            System(25, json::array({Instance(251, NrS(88).c_str(), "sapunix", "ABAP")})),
            System(26, json::array({Instance(261, NrS(89).c_str(), "sapunix", "ABAP")})),
            System(27, json::array({Instance(271, NrS(84).c_str(), "nowhere", "JAVA")})),
            System(28, json::array({Instance(281, NrS(80).c_str(), "sapaix", "")})),
        };
        for (const json &s : systems)
            FSvc->addRoute("GET", "/api/infrastructure/sap/system/" + QByteArray::number(s["id"].get<int>()),
                           TFakeService::jsonValue(s));
        FSvc->addRoute("GET", "/api/infrastructure/sap/system/30", TFakeService::error(404, u"Not found"_s));
    }

    // Opens the ports of the whole block or leaves by an exception at the first one taken. The
    // caller then has to throw away the servers already started.
    void ServeInstances()
    {
        // Slots 80 to 82 keep the fake's built-in answers. The databases on 81 and 82 and the
        // system without a type on 80 need nothing special.
        Sap(80);
        Sap(81);
        Sap(82, true);
        // Both features at once, to show that ABAP takes precedence.
        Sap(83).setAnswer(u"GetSystemInstanceList"_s, InstanceList("ABAP|J2EE|GATEWAY"));
        // Unix probe.
        TFakeSapControlServer &onUnix = Sap(84);
        onUnix.setAnswer(u"GetSystemInstanceList"_s, InstanceList("J2EE"));
        onUnix.setAnswer(u"GetInstanceProperties"_s, CentralServices("NO"));
        // These answers are chosen by a piece of the request body, so the three steps of the probe
        // get different replies to the same operation. Each step builds on the one before: the
        // working directory gives the path, the listing must show the batchconfig script, and then
        // the script is run. "Work" is capitalized because the end of the path must be recognized
        // in any case.
        onUnix.setAnswerFor(u"OSExecute"_s, "<command>/bin/pwd</command>", Lines(0, {"/usr/sap/J01/J00/Work"}));
        onUnix.setAnswerFor(u"OSExecute"_s, "<command>/bin/ls -al", Lines(0, {"total 8", "-rwxr-x batchconfig.csh"}));
        onUnix.setAnswerFor(u"OSExecute"_s, "<command>/bin/csh", Lines(0, {"unit a 7.50", "unit b 7.51"}));
        // Windows probe, over TLS.
        TFakeSapControlServer &win = Sap(85, true);
        win.setAnswer(u"GetSystemInstanceList"_s, InstanceList("J2EE"));
        win.setAnswer(u"GetInstanceProperties"_s, CentralServices("NO"));
        win.setAnswerFor(u"OSExecute"_s, "<command>cmd /c cd</command>", Lines(0, {"D:\\usr\\sap\\J02\\J00\\WORK"}));
        win.setAnswerFor(u"OSExecute"_s, "<command>cmd /c dir", Lines(0, {"batchconfig.bat"}));
        // The third command begins with a quotation mark, which the request carries as &quot;. The
        // piece to match is therefore the escaped form, and it also keeps this command apart from
        // cd and dir.
        win.setAnswerFor(u"OSExecute"_s, "<command>cmd /c &quot;", Lines(0, {"unit w 7.50"}));
        // Central services: no probe.
        TFakeSapControlServer &central = Sap(86);
        central.setAnswer(u"GetSystemInstanceList"_s, InstanceList("J2EE"));
        // YES is what stops the run before OSExecute, so no answers for the probe are set.
        central.setAnswer(u"GetInstanceProperties"_s, CentralServices("YES"));
        // 87 listens nowhere; 88 faults; 89 accepts and does not answer in time.
        Sap(88).setFault(u"AccessCheck"_s, u"Internal error"_s);
        // Well beyond the 1000 ms time-out set in initTestCase(), so the run gives up before the
        // answer comes.
        Sap(89).setDelayMs(u"AccessCheck"_s, 4000);
    }

    // The columns are the key and the account ids for the database, ABAP and Java. The order
    // counts: DTB-1 has to come before DTB-4 for the latter to be the duplicate, and before DTB-13
    // for the calls recorded at slot 81. Ids that are empty, 0, -1 or text must all lead to "no
    // account". SAP-22 has -1 for ABAP and 12 for Java, and must take the 12.
    QList<tyFixtureRow> Rows() const
    {
        return {
            {u"DTB-1"_s, u"11"_s, {}, {}},      {u"DTB-2"_s, u"0"_s, {}, {}},
            {u"DTB-3"_s, {}, {}, {}},           {u"DTB-4"_s, u"11"_s, {}, {}},
            {u"DTB-5"_s, {}, {}, {}},           {u"dtb-1"_s, u"11"_s, {}, {}},
            {u"DTB-abc"_s, {}, {}, {}},         {u"DTB-7"_s, {}, {}, {}},
            {u"DTB-8"_s, {}, {}, {}},           {u"DTB-9"_s, {}, {}, {}},
            {u"DTB-10"_s, {}, {}, {}},          {u"DTB-11"_s, {}, {}, {}},
            {u"DTB-12"_s, u"x"_s, {}, {}},      {u"DTB-13"_s, u"-1"_s, {}, {}},
            {u"SAP-24"_s, {}, u"11"_s, {}},     {u"SAP-25"_s, {}, u"11"_s, {}},
            {u"SAP-26"_s, {}, u"11"_s, {}},     {u"SAP-20"_s, {}, u"11"_s, {}},
            {u"SAP-21"_s, {}, {}, u"12"_s},     {u"SAP-22"_s, {}, u"-1"_s, u"12"_s},
            {u"SAP-23"_s, {}, {}, u"12"_s},     {u"SAP-27"_s, {}, {}, u"12"_s},
            {u"SAP-28"_s, {}, u"11"_s, u"x"_s}, {u"SAP-30"_s, {}, {}, {}},
            {u"XYZ-1"_s, {}, {}, {}},
        };
    }

    // Data starts at row 2. The comparison is exact, because "DTB-1" and "dtb-1" are both in the
    // sheet and have different expectations. A missing key gives -1.
    int RowOf(const QString &pKey) const
    {
        const TGridSheet *s = FWindow->AdvGridWorkbook()->sheet(1);
        for (int r = 2; r < s->rowCount(); ++r)
            if (s->displayText(0, r) == pKey)
                return r;
        return -1;
    }

    // Result sheets are looked up by name, and null means that there is none, so a test checks the
    // pointer before using it.
    TGridSheet *Sheet(const QString &pName) const
    {
        TGridWorkbook *book = FWindow->AdvGridWorkbook();
        for (int i = 0; i < book->sheetCount(); ++i)
            if (book->sheetName(i) == pName)
                return book->sheet(i);
        return nullptr;
    }

    void Load(const QList<tyFixtureRow> &pRows, const tyTessaroItsmInstance &pInstance)
    {
        FillCollectorWorkbook(*FWindow->AdvGridWorkbook(), pInstance, pRows, FPassphrase);
    }

private slots:
    // Sets up in the order of dependence: passphrase and service, then the fake hosts, which
    // settle FBase, then the answers that contain it, then the window. A failure here makes Qt
    // skip the tests, so they can rely on a finished run.
    void initTestCase()
    {
        TTestCa::shared();
        FPassphrase = Cipher::loadOrCreatePassphrase();
        uSAPControlTools::SAPControlTimeouts().AccessCheckTransferMs = 1000;
        FSvc = std::make_unique<TFakeService>();
        QList<int> bases;
        // Five blocks of ten, from 20 to 29 up to 60 to 69. The numbers 00, 10 and 99 used by the
        // odd port rows lie outside all of them and cannot hit one of the fakes.
        for (int b = 20; b <= 60; b += 10)
            bases.append(b);
        // Runs that start at the same moment try the blocks in different orders and so rarely
        // compete for the same one.
        std::shuffle(bases.begin(), bases.end(), std::mt19937(std::random_device()()));
        for (const int base : std::as_const(bases)) {
            FBase = base;
            try {
                ServeInstances();
                break;
            } catch (const std::runtime_error &) {
                // The servers that did start belong to the rejected block. If they stayed in the
                // map, Sap() would return them for the next base, on the wrong ports. FBase goes
                // back to 0 so that the check after the loop notices when the last block fails
                // too.
                FSap.clear();
                FBase = 0;
            }
        }
        QVERIFY2(FBase > 0, "no free block of ten instance numbers");
        ServeService();
        FModule = std::make_unique<TTessaroITSM>();
        // The rest of the program reaches the module through this global, so it is set before the
        // window is created.
        TessaroITSM = FModule.get();
        FWindow = std::make_unique<TfrmGetMoreInfos>();
        FWindow->SetAccountReader(FAccounts);
        Load(Rows(), ApiInstance());
        // The hook stores into this object and is on just for the run, so later tests do not add
        // to the trace.
        DbugSetCaptureHook([this](const tyDebugMessage &m) { FTrace << m.Text; });
        // Returns when the run is over, although events are handled on the way, so the results can
        // be read straight afterwards.
        FWindow->bbtProceedClick();
        DbugSetCaptureHook({});
        // Fetched at once, before another test raises a message of its own.
        FBoxes = MessageDlgTakeTexts();
    }
    void cleanupTestCase()
    {
        // The window goes first, while the module it works with still exists; the global is
        // cleared before the object behind it is deleted.
        FWindow.reset();
        TessaroITSM = nullptr;
        FModule.reset();
    }

    void noBoxAndWindowBack()
    {
        QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join(u'\n')));
        QVERIFY(!FWindow->Running());
        // The window was not shown in this run, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the grid would appear if the window did.
        QVERIFY(FWindow->AdvGridWorkbookView()->isVisibleTo(FWindow.get()));
        QCOMPARE(FWindow->AdvGridWorkbook()->activeSheet(), 1);
    }

    // Columns 1-3, 7 and 8 of each row after the run.
    void rows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("nr");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        const QString none;
        // In the label and message columns "*" means "do not compare", while an empty text means
        // that the cell must be empty.
        QTest::newRow("hana by port") << u"DTB-1"_s << u"DB 1"_s << u"localhost"_s << Nr(81) << none << none;
        QTest::newRow("hana by url, no account") << u"DTB-2"_s << u"DB 2"_s << u"localhost"_s << Nr(82) << u"Low"_s
                                                 << u"SIDADM not specified, unable to call protected Webmethods"_s;
        QTest::newRow("url without /") << u"DTB-3"_s << u"DB 3"_s << none << none << u"High"_s
                                       << u"Unable to find SAP instance number"_s;
        QTest::newRow("duplicate") << u"DTB-4"_s << u"DB 4"_s << u"localhost"_s << Nr(81) << u"Information"_s
                                   << u"This instance has already been analyzed above"_s;
        QTest::newRow("HANA in capitals")
            << u"DTB-5"_s << u"DB 5"_s << none << none << u"Medium"_s << u"Not an SAP HANA database"_s;
        QTest::newRow("lower-case key untouched") << u"dtb-1"_s << none << none << none << none << none;
        QTest::newRow("letters") << u"DTB-abc"_s << none << none << none << u"Very high"_s << u"Incorrect UUID"_s;
        QTest::newRow("not found") << u"DTB-7"_s << none << none << none << u"High"_s
                                   << u"Database not found in Tessaro ITSM"_s;
        // Only the number is checked: 30015 must give 00, zeros included. Nobody controls whether
        // something listens for that instance on the test machine, so label and message are left
        // open. The same goes for 39913, which gives 99.
        QTest::newRow("port 30015") << u"DTB-8"_s << u"DB 8"_s << u"localhost"_s << u"00"_s << u"*"_s << u"*"_s;
        // The number comes from the port alone, 31013 giving 10, so it is filled in even though
        // the server lookup fails and the host stays empty.
        QTest::newRow("server unknown") << u"DTB-9"_s << u"DB 9"_s << none << u"10"_s << u"High"_s
                                        << u"Unable to find information on the server hosting the database"_s;
        QTest::newRow("port 39913") << u"DTB-10"_s << u"DB 10"_s << u"localhost"_s << u"99"_s << u"*"_s << u"*"_s;
        QTest::newRow("no port, no url") << u"DTB-11"_s << u"DB 11"_s << none << none << u"High"_s
                                         << u"Unable to find SAP HANA instance number"_s;
        QTest::newRow("account text") << u"DTB-12"_s << u"DB 12"_s << u"127.0.0.1"_s << Nr(82) << u"Low"_s
                                      << u"SIDADM not specified, unable to call protected Webmethods"_s;
        QTest::newRow("account -1") << u"DTB-13"_s << u"DB 13"_s << u"127.0.0.1"_s << Nr(81) << u"Low"_s
                                    << u"SIDADM not specified, unable to call protected Webmethods"_s;
        // For SAP systems the host and number cells begin with an empty line, followed by one line
        // per instance.
        QTest::newRow("unreachable") << u"SAP-24"_s << u"SAP 24"_s << u"\nlocalhost"_s << (u"\n"_s + Nr(87))
                                     << u"Very high"_s << u"Unable to connect to SapControl Webservice"_s;
        QTest::newRow("faulting") << u"SAP-25"_s << u"SAP 25"_s << u"\nlocalhost"_s << (u"\n"_s + Nr(88))
                                  << u"Very high"_s << u"Unable to connect to SapControl Webservice"_s;
        QTest::newRow("hung") << u"SAP-26"_s << u"SAP 26"_s << u"\nlocalhost"_s << (u"\n"_s + Nr(89)) << u"Very high"_s
                              << u"Unable to connect to SapControl Webservice"_s;
        // The second instance adds its line and sets the message, although the first one was
        // analyzed in full. The cells have three lines: the empty one and two equal entries.
        QTest::newRow("abap and j2ee, instance twice")
            << u"SAP-20"_s << u"SAP 20"_s << u"\nlocalhost\nlocalhost"_s << u"\n"_s + Nr(83) + u"\n"_s + Nr(83)
            << u"Information"_s << u"This instance has already been analyzed above"_s;
        QTest::newRow("java unix probe") << u"SAP-21"_s << u"SAP 21"_s << u"\nlocalhost"_s << (u"\n"_s + Nr(84)) << none
                                         << none;
        QTest::newRow("java windows probe")
            << u"SAP-22"_s << u"SAP 22"_s << u"\n127.0.0.1"_s << (u"\n"_s + Nr(85)) << none << none;
        QTest::newRow("central services")
            << u"SAP-23"_s << u"SAP 23"_s << u"\nlocalhost"_s << (u"\n"_s + Nr(86)) << none << none;
        QTest::newRow("server unknown") << u"SAP-27"_s << u"SAP 27"_s << none << none << u"High"_s
                                        << u"Unable to find information on the server hosting the SAP instance"_s;
        QTest::newRow("neither abap nor java")
            << u"SAP-28"_s << u"SAP 28"_s << u"\n127.0.0.1"_s << (u"\n"_s + Nr(80)) << u"Low"_s
            << u"SIDADM not specified, unable to call protected Webmethods"_s;
        QTest::newRow("system not found")
            << u"SAP-30"_s << none << none << none << u"High"_s << u"SAP System not found in Tessaro ITSM"_s;
        QTest::newRow("other key") << u"XYZ-1"_s << none << none << none << none << none;
    }
    void rows()
    {
        QFETCH(QString, key);
        QFETCH(QString, description);
        QFETCH(QString, host);
        QFETCH(QString, nr);
        QFETCH(QString, label);
        QFETCH(QString, message);
        const int row = RowOf(key);
        QVERIFY(row >= 0);
        const TGridSheet *s = FWindow->AdvGridWorkbook()->sheet(1);
        QCOMPARE(s->displayText(1, row), description);
        QCOMPARE(s->displayText(2, row), host);
        QCOMPARE(s->displayText(3, row), nr);
        // The row is as tall as its hosts and instance numbers, one below the other.
        QVERIFY(s->rowHeight(row) >= int(host.count(u'\n') + 1) * TGridSheet::lineHeight(s->style(2, row)));
        if (label != u"*"_s)
            QCOMPARE(s->displayText(7, row), label);
        if (message != u"*"_s)
            QCOMPARE(s->displayText(8, row), message);
    }

    void tlsByTagAndByUrl()
    {
        // Both TLS fakes were reached, the plain ones on the same numbers never exist.
        QVERIFY(Operations(Sap(82, true)).contains(u"GetProcessList"_s));
        QVERIFY(Operations(Sap(85, true)).contains(u"J2EEGetComponentList"_s));
    }

    // The column "nr" holds the slot, not the real number. The lists are exact, so an extra,
    // missing or repeated call fails the row.
    void whatEachInstanceWasAsked_data()
    {
        QTest::addColumn<int>("nr");
        QTest::addColumn<QStringList>("operations");
        const QString ac = u"AccessCheck"_s, ip = u"GetInstanceProperties"_s, sil = u"GetSystemInstanceList"_s,
                      pl = u"GetProcessList"_s, vi = u"GetVersionInfo"_s, ap = u"GetAccessPointList"_s,
                      wp = u"ABAPGetSystemWPTable"_s, cl = u"J2EEGetComponentList"_s, os = u"OSExecute"_s;
        // DTB-1 with its account goes through all six calls. DTB-4 is a duplicate and DTB-5 no
        // HANA database, so neither calls anything. DTB-13 counts as a new host but has no
        // account, so it ends after the four unprotected calls.
        QTest::newRow("database, then without account") << 81 << QStringList{ac, ip, sil, pl, vi, ap, ac, ip, sil, pl};
        QTest::newRow("databases without account") << 82 << QStringList{ac, ip, sil, pl, ac, ip, sil, pl};
        QTest::newRow("neither abap nor java") << 80 << QStringList{ac, ip, sil, pl};
        // One pass only: the second instance of SAP-20 is recognized as the same before anything
        // is sent.
        QTest::newRow("abap wins over j2ee") << 83 << QStringList{ac, ip, sil, pl, vi, ap, wp};
        QTest::newRow("java unix") << 84 << QStringList{ac, ip, sil, pl, vi, ap, cl, os, os, os};
        QTest::newRow("java windows") << 85 << QStringList{ac, ip, sil, pl, vi, ap, cl, os, os, os};
        QTest::newRow("central services") << 86 << QStringList{ac, ip, sil, pl, vi, ap, cl};
        // A failed AccessCheck ends the work on an instance, so neither the faulting nor the hung
        // host gets a second request.
        QTest::newRow("faulting") << 88 << QStringList{ac};
        QTest::newRow("hung") << 89 << QStringList{ac};
    }
    void whatEachInstanceWasAsked()
    {
        QFETCH(int, nr);
        QFETCH(QStringList, operations);
        // The TLS flag repeats what ServeInstances() used. The servers exist by now, so it has no
        // effect on them.
        QCOMPARE(Operations(Sap(nr, nr == 82 || nr == 85)), operations);
        for (const tyFakeSapRequest &p : Sap(nr, nr == 82 || nr == 85).posts())
            if (p.hasHeader("Authorization"))
                QCOMPARE(p.header("Authorization"), "Basic " + (cUser + u":"_s + cPassword).toUtf8().toBase64());
    }

    void probeCommandsByteForByte()
    {
        // The last part of the reported directory is replaced: /usr/sap/J01/J00/Work leads to
        // /usr/sap/J01/J00/j2ee/configtool/.
        QCOMPARE(Commands(Sap(84)), QStringList({u"/bin/pwd"_s, u"/bin/ls -al /usr/sap/J01/J00/j2ee/configtool/"_s,
                                                 u"/bin/csh /usr/sap/J01/J00/j2ee/configtool/batchconfig.csh -task "
                                                 u"get.versions.of.deployed.units"_s}));
        // On Windows the whole third command, arguments included, stands within one pair of
        // quotation marks after cmd /c, and the separators are backslashes.
        QCOMPARE(Commands(Sap(85, true)),
                 QStringList({u"cmd /c cd"_s, u"cmd /c dir D:\\usr\\sap\\J02\\J00\\j2ee\\configtool\\"_s,
                              u"cmd /c \"D:\\usr\\sap\\J02\\J00\\j2ee\\configtool\\batchconfig.bat -task "
                              u"get.versions.of.deployed.units\""_s}));
        const TGridSheet *versions = Sheet(u"J2E_Versions"_s);
        QVERIFY(versions);
        // One header row, two lines from the Unix host and one from the Windows host. The listings
        // of the first two probe steps must not appear here.
        QCOMPARE(versions->rowCount(), 4);
        QCOMPARE(versions->displayText(0, 1), u"SAP-21"_s);
        QCOMPARE(versions->cell(1, 1).Int, 211);
        QCOMPARE(versions->displayText(2, 2), u"unit b 7.51"_s);
        QCOMPARE(versions->displayText(2, 3), u"unit w 7.50"_s);
    }

    void resultSheetsCarryKeysAndIds()
    {
        const TGridSheet *props = Sheet(u"GetInstanceProperties"_s);
        QVERIFY(props);
        QCOMPARE(props->displayText(0, 1), u"DTB-1"_s);
        // Column 1 holds the id of the SAP instance. A database has none, so the cell must be
        // truly empty and not 0.
        QCOMPARE(props->cell(1, 1).Kind, tyGridKind::Empty);
        const TGridSheet *wp = Sheet(u"ABAPGetSystemWPTable"_s);
        QVERIFY(wp);
        QCOMPARE(wp->displayText(0, 1), u"SAP-20"_s);
        QCOMPARE(wp->cell(1, 1).Int, 201);
    }

    void noPasswordInTrace()
    {
        // Without this check an empty trace would pass the loop and prove nothing.
        QVERIFY(!FTrace.isEmpty());
        for (const QString &line : FTrace) {
            QVERIFY2(!line.contains(cPassword), qPrintable(line));
            QVERIFY2(!line.contains(cApiPassword), qPrintable(line));
        }
        // Protected calls over plain HTTP are told, with the address and without the account.
        bool warned = false;
        for (const QString &line : FTrace)
            warned =
                warned || (line.contains(u"plain HTTP"_s) && line.contains(u"localhost:%1"_s.arg(50013 + N(81) * 100)));
        QVERIFY(warned);
    }

    void savedFileReopensWithBothFingerprints()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"GetMoreInfos_Org_Result.xlsx"_s);
        // Answers the file dialog in advance, so that the save click does not wait for a user.
        SaveDialogSetNextAnswer(file);
        FWindow->bbtSaveClick();
        TGridWorkbook back;
        TXlsxReader(file).loadWorkbook(back);
        // The file is read back from disk into a separate workbook, so this checks what was
        // written and not what is still in memory. Each fingerprint takes in the name of the sheet
        // along with its contents.
        QCOMPARE(SheetFingerprint(*back.sheet(0), back.sheetName(0)), CollectorSettingsFingerprint());
        QCOMPARE(SheetFingerprint(*back.sheet(1), back.sheetName(1)), kCollectorRequestFingerprint);
    }

    // Last: a second run over the same workbook starts from clean result sheets.
    void secondRunDoesNotDuplicate()
    {
        // Uses the process list sheet for the result rows and the host cell of SAP-20 for the
        // request row, whose text is built up line by line and would grow if it were not cleared
        // first.
        const int before = Sheet(u"GetProcessList"_s)->rowCount();
        const QString hosts = FWindow->AdvGridWorkbook()->sheet(1)->displayText(2, RowOf(u"SAP-20"_s));
        FWindow->bbtProceedClick();
        QCOMPARE(Sheet(u"GetProcessList"_s)->rowCount(), before);
        QCOMPARE(FWindow->AdvGridWorkbook()->sheet(1)->displayText(2, RowOf(u"SAP-20"_s)), hosts);
    }

    // The run pumps events: the buttons are off meanwhile, and a close waits for its end.
    void closeWaitsForTheRun()
    {
        // A window of its own, since it is closed here. It still shares the global module and the
        // fakes; its single row leads to slot 83.
        TfrmGetMoreInfos w;
        w.SetAccountReader(FAccounts);
        FillCollectorWorkbook(*w.AdvGridWorkbook(), ApiInstance(), {{u"SAP-20"_s, {}, u"11"_s, {}}}, FPassphrase);
        w.show();
        bool buttonsOff = false;
        bool openAfterClose = false;
        bool acted = false;
        // Acts at the first pump once the run is under way (the service calls before it pump as well).
        QTimer probe;
        // An interval of 0 makes the timer fire each time events are handled, which is the way to
        // act in the middle of a run that blocks this function.
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, &w, [&] {
            // Ticks before the run has started and after the probe has acted do nothing, so the
            // close request is sent once.
            if (acted || !w.Running())
                return;
            acted = true;
            buttonsOff = true;
            for (const char *name : {"bbtOpen", "bbtProceed", "bbtSave", "bbtAbout"})
                buttonsOff = buttonsOff && !w.findChild<QPushButton *>(QLatin1String(name))->isEnabled();
            w.close();
            // Read right after close(): the window must still be there and the run still going.
            openAfterClose = w.isVisible() && w.Running();
        });
        probe.start();
        w.bbtProceedClick();
        probe.stop();
        QVERIFY(buttonsOff);
        QVERIFY(openAfterClose);
        // The message comes from the second instance of the system, so finding it shows that the
        // run went on to its end after the close request.
        QCOMPARE(w.AdvGridWorkbook()->sheet(1)->displayText(8, 2), u"This instance has already been analyzed above"_s);
        // Waits while handling events, so the postponed close may take effect after
        // bbtProceedClick() has returned.
        QTRY_VERIFY(!w.isVisible());
    }

    // The checks refuse before anything changes.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("box");
        QTest::newRow("sheet 0 header") << u"sheet0"_s
                                        << u"The structure of this file is incorrect and cannot be processed."_s;
        QTest::newRow("sheet 1 header") << u"sheet1"_s
                                        << u"The structure of this file is incorrect and cannot be processed."_s;
        QTest::newRow("no token") << u"token"_s << u"Unable to connect to Tessaro ITSM."_s;
        QTest::newRow("no workbook loaded")
            << u"empty"_s << u"The structure of this file is incorrect and cannot be processed."_s;
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, box);
        // A fresh module takes the place of the shared one for this row, so nothing the earlier
        // runs left in that one can affect the outcome.
        TTessaroITSM module;
        TessaroITSM = &module;
        TfrmGetMoreInfos w;
        tyTessaroItsmInstance instance = ApiInstance();
        // Wrong credentials: a service of its own, so that no token is cached for its instance.
        TFakeService refusing;
        tyFakeTokenConfig refuse;
        // With both grants off the service offers no way to a token. It listens on its own port,
        // and only the "token" row points the instance to it.
        refuse.PasswordGrant = false;
        refuse.ClientCredentialsGrant = false;
        refusing.enableTokenEndpoint(refuse);
        if (what == u"token"_s)
            instance.Instance = u"127.0.0.1:%1"_s.arg(refusing.port());
        FillCollectorWorkbook(*w.AdvGridWorkbook(), instance, {{u"DTB-1"_s, u"11"_s, {}, {}}}, FPassphrase);
        if (what == u"sheet1"_s)
            w.AdvGridWorkbook()->sheet(1)->setText(8, 0, u"Remark"_s);
        if (what == u"empty"_s) {
            // Removes what was just filled in and leaves three sheets with names but no contents,
            // so the structure check has nothing to recognize.
            w.AdvGridWorkbook()->clear();
            for (const QString &n : {u"Sheet 1"_s, u"Sheet 2"_s, u"Sheet 3"_s})
                w.AdvGridWorkbook()->addSheet(n);
        }
        TGridWorkbook *book = w.AdvGridWorkbook();
        if (what == u"sheet0"_s)
            book->sheet(0)->setText(1, 0, u"Values"_s);
        // Counted after the sheets were altered, so the comparison below concerns what the click
        // itself does.
        const int sheets = book->sheetCount();
        // Has to be set before the click: the refusal shows a message box, which would otherwise
        // wait for a user.
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        w.bbtProceedClick();
        // Put back before the first comparison, because a failed QCOMPARE leaves the function at
        // once and the global would then point to the local module, which is gone by then.
        TessaroITSM = FModule.get();
        QCOMPARE(MessageDlgTakeTexts(), QStringList{box});
        QCOMPARE(book->sheetCount(), sheets);
        // Row 2 is the single request row, and its label must still be blank. The "empty" row has
        // no such line to look at.
        if (what != u"empty"_s)
            QVERIFY(book->sheet(1)->displayText(7, 2).isEmpty());
    }
};

// The tests create widgets, so this needs the full application object, unlike the call tests,
// which do without a GUI.
QTEST_MAIN(TestCollectorRun)
#include "tst_collector_run.moc"
