// The collector's SAP control call layer against the fake SAP start service,
// listening on the instance's own port as a real host would.
#include "FakeSapControl.h"
#include "TestCa.h"
#include "collector/uSAPControlTools.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace uSAPControlTools;
using namespace Qt::StringLiterals;

namespace {
// The instance number of the current test's server, one whose port was free.
int cInstNr = 0;

// The defaults have to match what the fake accepts by itself, since no test here hands it
// credentials. The wrong-password case of failures() changes the password alone.
tySecuredData Account(const QString &pUser = u"tstadm"_s, const QString &pPassword = u"Secret1!"_s)
{
    tySecuredData a;
    a.username = pUser;
    a.password = pPassword;
    return a;
}

// Cuts the text out of the first plain <name>...</name> pair. The name is matched with its closing
// bracket, so a tag with attributes or in the short <name/> form counts as absent. The marker
// "<absent>" keeps a member that was not sent apart from one sent empty, which gives "".
QByteArray Element(const QByteArray &pBody, const QByteArray &pName)
{
    const int from = pBody.indexOf("<" + pName + ">");
    if (from < 0)
        return "<absent>";
    // The 2 stands for the angle brackets: in "<async>1</async>" the name has 5 characters, so the
    // text starts at 0 + 5 + 2 = 7.
    const int start = from + pName.size() + 2;
    return pBody.mid(start, pBody.indexOf("</" + pName + ">", start) - start);
}
} // namespace

// Each test, and each data row, runs between init() and cleanup() with a fresh fake, so answers,
// faults and recorded requests do not leak from one to the next. The calls reach the fake by
// number alone, which makes cInstNr as much a part of the set-up as FSap.
class TestCollectorCalls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeSapControlServer> FSap;

private slots:
    void initTestCase()
    {
        TTestCa::shared();
        // The time-outs are returned by reference and shared by the whole process, so setting this
        // once holds for each later test. hungHostTimesOut() relies on the value.
        SAPControlTimeouts().AccessCheckTransferMs = 1000;
    }
    void init()
    {
        // Writes the number it found into cInstNr and gives null when it found none. The calls to
        // this server pass false as well, for plain HTTP.
        FSap = TFakeSapControlServer::onFreeInstance(false, cInstNr);
        QVERIFY2(FSap, "no free instance number");
    }
    // Also fine after the "nobody listening" row, which has already dropped the server: resetting
    // an empty pointer does nothing.
    void cleanup() { FSap.reset(); }

    // The port is 5, the number in two digits, then 13, or 14 with TLS: 2 gives 50213 and 10 with
    // TLS gives 51014. It is put together as text and not calculated, which the out-of-range rows
    // pin down: 100 gives 510013, where arithmetic would give 60013.
    void buildWsdl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("nr");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("address");
        QTest::newRow("0") << u"sap1"_s << 0 << false << u"http://sap1:50013/?wsdl"_s;
        QTest::newRow("0 tls") << u"sap1"_s << 0 << true << u"https://sap1:50014/?wsdl"_s;
        QTest::newRow("2") << u"sap1"_s << 2 << false << u"http://sap1:50213/?wsdl"_s;
        QTest::newRow("10 tls") << u"sap1"_s << 10 << true << u"https://sap1:51014/?wsdl"_s;
        QTest::newRow("100") << u"sap1"_s << 100 << false << u"http://sap1:510013/?wsdl"_s;
        // A number below ten gets a zero in front, the minus sign notwithstanding: 5, 0-1 and 13
        // make 50-113. The routine neither refuses nor corrects the number.
        QTest::newRow("-1") << u"sap1"_s << -1 << false << u"http://sap1:50-113/?wsdl"_s;
        QTest::newRow("host as given") << u" Sap 1"_s << 1 << false << u"http:// Sap 1:50113/?wsdl"_s;
    }
    void buildWsdl()
    {
        QFETCH(QString, host);
        QFETCH(int, nr);
        QFETCH(bool, ssl);
        QFETCH(QString, address);
        QCOMPARE(BuildWSDL(host, nr, ssl), address);
    }

    // What each routine sends: the operation, its members, and credentials only on protected ones.
    void requests()
    {
        // The order of the calls matters: the checks below pick the requests by position, with the
        // four unprotected operations at 0 to 3 and the protected ones from 4 on.
        const tySecuredData sidadm = Account();
        QVERIFY(CallAccessCheck(u"127.0.0.1"_s, cInstNr, false));
        CallGetInstanceProperties(u"127.0.0.1"_s, cInstNr, false);
        CallGetSystemInstanceList(u"127.0.0.1"_s, cInstNr, false);
        CallGetProcessList(u"127.0.0.1"_s, cInstNr, false);
        CallGetVersionInfo(u"127.0.0.1"_s, cInstNr, false, sidadm);
        CallGetAccessPointList(u"127.0.0.1"_s, cInstNr, false, sidadm);
        CallABAPGetSystemWPTable(u"127.0.0.1"_s, cInstNr, false, sidadm);
        CallJ2EEGetComponentList(u"127.0.0.1"_s, cInstNr, false, sidadm);
        CallOsExecute(u"127.0.0.1"_s, cInstNr, false, sidadm, u"/bin/ls -al /x"_s, true, 7);

        const QList<tyFakeSapRequest> posts = FSap->posts();
        QStringList ops;
        for (const tyFakeSapRequest &p : posts)
            ops << p.Operation;
        QCOMPARE(ops, QStringList({u"AccessCheck"_s, u"GetInstanceProperties"_s, u"GetSystemInstanceList"_s,
                                   u"GetProcessList"_s, u"GetVersionInfo"_s, u"GetAccessPointList"_s,
                                   u"ABAPGetSystemWPTable"_s, u"J2EEGetComponentList"_s, u"OSExecute"_s}));
        // Credentials must go out with the protected operations and must stay away from the
        // others, so both directions are compared.
        for (int i = 0; i < posts.size(); ++i)
            QCOMPARE(posts[i].hasHeader("Authorization"), i >= 4);
        // The unused function member is sent as an empty element, whereas the unused timeout and
        // activeonly are left out altogether.
        QCOMPARE(Element(posts[0].Body, "function"), QByteArray(""));
        QCOMPARE(Element(posts[2].Body, "timeout"), QByteArray("<absent>"));
        QCOMPARE(Element(posts[6].Body, "activeonly"), QByteArray("<absent>"));
        QCOMPARE(Element(posts[8].Body, "command"), QByteArray("/bin/ls -al /x"));
        // The boolean travels as a digit: true becomes 1.
        QCOMPARE(Element(posts[8].Body, "async"), QByteArray("1"));
        QCOMPARE(Element(posts[8].Body, "timeout"), QByteArray("7"));
        QCOMPARE(Element(posts[8].Body, "protocolfile"), QByteArray("<absent>"));
    }

    void answersCopied()
    {
        // Blanks stand on both sides of the name, before the type and after the value, so that a
        // missing trim at either end shows up.
        FSap->setAnswer(u"GetInstanceProperties"_s,
                        "<SAPControl:GetInstancePropertiesResponse xmlns:SAPControl=\"urn:SAPControl\"><properties>"
                        "<item><property> CentralServices </property><propertytype> Attribute</propertytype>"
                        "<value>YES </value></item></properties></SAPControl:GetInstancePropertiesResponse>");
        FSap->setAnswer(u"GetVersionInfo"_s,
                        "<SAPControl:GetVersionInfoResponse xmlns:SAPControl=\"urn:SAPControl\"><version><item>"
                        "<Filename> disp+work </Filename><VersionInfo>753 </VersionInfo><Time> t</Time></item>"
                        "</version></SAPControl:GetVersionInfoResponse>");
        const tyInstanceProperties props = CallGetInstanceProperties(u"127.0.0.1"_s, cInstNr, false);
        QVERIFY(props.Ok);
        QCOMPARE(props.size(), 1);
        QCOMPARE(props[0].Property_, u"CentralServices"_s);
        QCOMPARE(props[0].Propertytype, u"Attribute"_s);
        QCOMPARE(props[0].Value, u"YES"_s);
        // Only the properties are trimmed.
        const tyGetVersionInfo versions = CallGetVersionInfo(u"127.0.0.1"_s, cInstNr, false, Account());
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].Filename, u" disp+work "_s);
        QCOMPARE(versions[0].Time, u" t"_s);

        // No answer was set for this operation or for OSExecute below, so the values expected from
        // here on are those of the fake's built-in answers.
        const tyGetSystemInstanceList list = CallGetSystemInstanceList(u"127.0.0.1"_s, cInstNr, false);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].hostname, u"sapapp1"_s);
        QCOMPARE(list[1].httpPort, 50013);
        QCOMPARE(list[1].features, u"ABAP|GATEWAY|ICMAN|IGS"_s);
        QCOMPARE(list[0].Dispstatus, u"GREEN"_s);
        QCOMPARE(list[0].Color, clGreen);
        QCOMPARE(list[1].Dispstatus, u"RED"_s);
        QCOMPARE(list[1].Color, clRed);

        const tyOSExecute os = CallOsExecute(u"127.0.0.1"_s, cInstNr, false, Account(), u"df"_s, false, 0);
        QVERIFY(os.Ok);
        QCOMPARE(os.pid, 31337);
        QCOMPARE(os.lines.size(), 4);
        // Covers the decoding of the answer: a character outside ASCII, and an ampersand and angle
        // brackets that XML text has to carry escaped.
        QCOMPARE(os.lines[3], u"café & <done>"_s);
    }

    // The colors hold blue in the high byte and red in the low one, so 0x0000FF is red and
    // 0x00FFFF yellow. They are spelled out here so that a changed color constant cannot slip
    // through.
    void dispStatus_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color");
        QTest::newRow("gray") << QByteArray("SAPControl-GRAY") << u"GRAY"_s << int(0xC0C0C0);
        QTest::newRow("green") << QByteArray("SAPControl-GREEN") << u"GREEN"_s << int(0x008000);
        QTest::newRow("yellow") << QByteArray("SAPControl-YELLOW") << u"YELLOW"_s << int(0x00FFFF);
        QTest::newRow("red") << QByteArray("SAPControl-RED") << u"RED"_s << int(0x0000FF);
    }
    void dispStatus()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QString, text);
        QFETCH(int, color);
        // The same wire value goes through two routines, one protected and one not, because both
        // have to cut the "SAPControl-" prefix and choose the color alike.
        FSap->setAnswer(u"J2EEGetComponentList"_s,
                        "<SAPControl:J2EEGetComponentListResponse xmlns:SAPControl=\"urn:SAPControl\"><component>"
                        "<item><name>x</name><dispstatus>" +
                            wire + "</dispstatus></item></component></SAPControl:J2EEGetComponentListResponse>");
        FSap->setAnswer(u"GetProcessList"_s,
                        "<SAPControl:GetProcessListResponse xmlns:SAPControl=\"urn:SAPControl\"><process><item>"
                        "<name>disp+work</name><dispstatus>" +
                            wire + "</dispstatus><pid>9</pid></item></process></SAPControl:GetProcessListResponse>");
        const tyJ2EEGetComponentList components = CallJ2EEGetComponentList(u"127.0.0.1"_s, cInstNr, false, Account());
        QCOMPARE(components.size(), 1);
        QCOMPARE(components[0].dispstatus, text);
        QCOMPARE(components[0].Color, color);
        const tyGetProcessLists processes = CallGetProcessList(u"127.0.0.1"_s, cInstNr, false);
        QCOMPARE(processes.size(), 1);
        QCOMPARE(processes[0].Dispstatus, text);
        QCOMPARE(processes[0].Color, color);
        QCOMPARE(processes[0].PID, 9);
    }

    // Every kind of failure gives the empty answer, flagged, and never raises.
    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("soap fault") << u"fault"_s;
        QTest::newRow("http 503") << u"status"_s;
        QTest::newRow("wrong password") << u"password"_s;
        QTest::newRow("nobody listening") << u"down"_s;
    }
    void failures()
    {
        QFETCH(QString, how);
        tySecuredData sidadm = Account();
        // Prepares just the operations that are called below. The "password" and "down" rows pass
        // through this loop without setting anything.
        for (const QString &op : {u"AccessCheck"_s, u"GetProcessList"_s, u"OSExecute"_s, u"GetVersionInfo"_s}) {
            if (how == u"fault"_s)
                FSap->setFault(op, u"Permission denied"_s);
            else if (how == u"status"_s)
                FSap->setHttpStatus(op, 503);
        }
        if (how == u"password"_s)
            sidadm.password = u"wrong"_s;
        // Closes the port while cInstNr keeps its number, so the calls below find nobody there.
        if (how == u"down"_s)
            FSap.reset();
        // The two calls in this block send no credentials. A wrong password would not make them
        // fail, so that row skips them.
        if (how != u"password"_s) {
            QVERIFY(!CallAccessCheck(u"127.0.0.1"_s, cInstNr, false));
            const tyGetProcessLists processes = CallGetProcessList(u"127.0.0.1"_s, cInstNr, false);
            QVERIFY(processes.isEmpty());
            QVERIFY(!processes.Ok);
        }
        const tyGetVersionInfo versions = CallGetVersionInfo(u"127.0.0.1"_s, cInstNr, false, sidadm);
        QVERIFY(versions.isEmpty());
        QVERIFY(!versions.Ok);
        const tyOSExecute os = CallOsExecute(u"127.0.0.1"_s, cInstNr, false, sidadm, u"/bin/pwd"_s, false, 0);
        // The numbers must be zero as well, so a caller cannot take exitcode 0 for success: Ok
        // alone tells the two apart.
        QCOMPARE(os.exitcode, 0);
        QCOMPARE(os.pid, 0);
        QVERIFY(os.lines.isEmpty());
        QVERIFY(!os.Ok);
    }

    // A host that accepts and never answers costs the reachability test's short time-out, not minutes.
    void hungHostTimesOut()
    {
        FSap->setDelayMs(u"AccessCheck"_s, 5000);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!CallAccessCheck(u"127.0.0.1"_s, cInstNr, false));
        // The limit lies between the 1000 ms time-out and the 5000 ms delay. Coming back before
        // 4500 ms shows that the time-out ended the call and not the late answer.
        QVERIFY2(timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
    }

    void overTls()
    {
        int tlsNr = 0;
        // A second server beside the plain one from init(), with a number of its own. It goes away
        // at the end of the test.
        const auto tls = TFakeSapControlServer::onFreeInstance(true, tlsNr);
        QVERIFY2(tls, "no free instance number");
        QVERIFY(CallAccessCheck(u"localhost"_s, tlsNr, true));
        QVERIFY(!CallGetVersionInfo(u"localhost"_s, tlsNr, true, Account()).isEmpty());
        // One POST for each of the two calls: neither was repeated, and neither went to the plain
        // server.
        QCOMPARE(tls->posts().size(), 2);
    }
};

// No window is needed, so the application object is created without GUI support. The moc output
// has to be included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCollectorCalls)
#include "tst_collector_calls.moc"
