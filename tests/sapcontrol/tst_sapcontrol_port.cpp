// Ports and factories against the fake SAP control server on loopback.
#include "Bomb.h"
#include "FakeSapControl.h"
#include "XmlCanonical.h"
#include "core/DbugIntf.h"
#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"
#include "sapcontrol/SAPControl.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace SAPControl;

namespace {
// The literal "Basic dHN0YWRtOlNlY3JldDEh" in the tests below is the Base64 form of these two
// joined by a colon, "tstadm:Secret1!". A change to either constant means recomputing that text in
// endpointOfTheDescription and authorization_data.
const QString User = QStringLiteral("tstadm");
const QString Password = QStringLiteral("Secret1!");

// Runs the call and turns an EZdkError into "ClassName: message", so a test can tell an
// ETransportError from an ESOAPError by the prefix. An empty result means nothing was thrown,
// since a caught error yields at least ": ". Exceptions of other types pass through to the test
// runner.
QString ErrorOf(const std::function<void()> &pCall)
{
    try {
        pCall();
    } catch (const EZdkError &e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}
} // namespace

// Qt Test runs the private slots in declaration order and feeds a test from the slot of the same
// name ending in _data. The tests start their own fake servers, so none relies on requests logged
// by an earlier one.
class TestSapControlPort : public QObject
{
    Q_OBJECT

private slots:
    void callThroughDescription_data();
    void callThroughDescription();
    void endpointOfTheDescription_data();
    void endpointOfTheDescription();
    void instanceAddress();
    void authorization_data();
    void authorization();
    void basicAuthorization_data();
    void basicAuthorization();
    void failures_data();
    void failures();
    void hangingHostTimesOut();
    void answerCap();
    void descriptionFormDefaults();
    void localDescriptionFile();
    void everyProgramOperationAnswers();
};

void TestSapControlPort::callThroughDescription_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

// Follows one call over the wire: a GET for the description, then a POST to the endpoint it names.
// The request log must show exactly these two in this order, over plain HTTP as well as TLS.
void TestSapControlPort::callThroughDescription()
{
    QFETCH(bool, tls);
    TFakeSapControlServer server(tls);
    auto port = GetSAPControlPortType(User, Password, server.wsdlAddress());
    OSExecute request;
    request.command = QStringLiteral("df -h /usr/sap");
    request.timeout = 30;
    auto answer = port->OSExecute(request);
    QCOMPARE(answer->pid, 31337);
    QCOMPARE(answer->lines.size(), 4);

    // The log is taken before the second OSExecute below, so it still holds two entries when that
    // call adds a third.
    const QList<tyFakeSapRequest> log = server.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].Method, QByteArray("GET"));
    QCOMPARE(log[0].Path, QStringLiteral("/"));
    QVERIFY(log[0].Params.contains(QStringLiteral("wsdl")));
    const tyFakeSapRequest &post = log[1];
    QCOMPARE(post.Method, QByteArray("POST"));
    QCOMPARE(post.Path, QStringLiteral("/SAPControl"));
    QCOMPARE(post.Operation, QStringLiteral("OSExecute"));
    QCOMPARE(post.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    QVERIFY(post.hasHeader("SOAPAction"));
    // The SOAPAction value is a pair of quote characters, not an empty header. The check above it
    // makes a missing header fail on its own line.
    QCOMPARE(post.header("SOAPAction"), QByteArray("\"\""));
    // The request above never sets a protocol file, so the expected body is the variant without
    // that element. ZDK_TEST_DATA is a string literal macro joined to the path at compile time.
    QFile golden(QStringLiteral(ZDK_TEST_DATA "/sapcontrol/requests/OSExecute_without_protocolfile.xml"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(CanonicalXml(post.Body), CanonicalXml(golden.readAll()));

    // The port reads the description once.
    port->OSExecute(request);
    // Two requests from the first call plus one POST make three; fetching the description again
    // would make four.
    QCOMPARE(server.requests().size(), 3);
}

void TestSapControlPort::endpointOfTheDescription_data()
{
    QTest::addColumn<bool>("tls");
    // The address the description names; %1: the other server's port, %2: the described one's.
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("warned");
    // An empty name leaves the server's own described address in place, which is the one case that
    // must not warn.
    QTest::newRow("its own address") << false << QString() << false;
    QTest::newRow("another server") << false << QStringLiteral("http://127.0.0.1:%1/SAPControl") << true;
    QTest::newRow("https named after http") << false << QStringLiteral("https://127.0.0.1:%1/SAPControl") << true;
    // %2 is the described server's own port, so here nothing but the scheme differs. Following the
    // description would send the credentials unencrypted.
    QTest::newRow("http named after https") << true << QStringLiteral("http://127.0.0.1:%2/SAPControl") << true;
    QTest::newRow("another host name") << false << QStringLiteral("http://localhost:%1/SAPControl") << true;
    QTest::newRow("a path only") << false << QStringLiteral("/SAPControl") << true;
}

// The credentials go only where the user pointed: the description's address
// gives the path, the scheme, host and port stay the user's.
void TestSapControlPort::endpointOfTheDescription()
{
    QFETCH(bool, tls);
    QFETCH(QString, named);
    QFETCH(bool, warned);
    TFakeSapControlServer described(tls);
    TFakeSapControlServer other(false);
    // Plain replacement suits rows that carry one placeholder or none, where QString::arg would
    // print a warning about a missing one.
    named.replace(QLatin1String("%1"), QString::number(other.port()));
    named.replace(QLatin1String("%2"), QString::number(described.port()));
    if (!named.isEmpty())
        described.setDescribedEndpoint(named);
    // The hook is set before the port is created, so warnings from the factory and from the call
    // are both counted. It holds a reference to this local list.
    QStringList warnings;
    DbugSetCaptureHook([&warnings](const tyDebugMessage &m) {
        if (m.Kind == mtWarning)
            warnings << m.Text;
    });
    auto port = GetSAPControlPortType(User, Password, described.wsdlAddress());
    // The operation's name is both a port method and a request type; the inner GetVersionInfo()
    // builds an empty request.
    const QString error = ErrorOf([&] { port->GetVersionInfo(GetVersionInfo()); });
    // The hook must go before the first check, because a failing QVERIFY2 returns at once and
    // would leave it pointing at a destroyed list. ErrorOf makes sure an EZdkError from the call
    // doesn't skip this line.
    DbugSetCaptureHook({});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(described.posts().size(), 1);
    QCOMPARE(described.posts()[0].Operation, QStringLiteral("GetVersionInfo"));
    QCOMPARE(described.posts()[0].header("Authorization"), QByteArray("Basic dHN0YWRtOlNlY3JldDEh"));
    // requests() counts GETs as well as posts, so even a contact without credentials would fail
    // here.
    QVERIFY(other.requests().isEmpty());
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    // The warning has to name the endpoint really used, built from the user's scheme, host and
    // port.
    if (warned)
        QVERIFY2(warnings[0].contains(described.endpoint()), qPrintable(warnings[0]));
}

void TestSapControlPort::instanceAddress()
{
    // The address rule reaches a service on the instance's own port.
    std::unique_ptr<TFakeSapControlServer> server;
    // The test needs this exact port and cannot take a free one, so a port in use skips the test
    // instead of failing it.
    try {
        server = std::make_unique<TFakeSapControlServer>(true, 59714);
    } catch (const std::runtime_error &) {
        QSKIP("port 59714 is taken on this machine");
    }
    // Instance 97 with TLS gives 50000 + 97 * 100 + 14 = 59714, the port the server above listens
    // on. If the address rule computed anything else, the call would find no server there.
    auto port = GetSAPControlPortType(true, SAPControlAddress(QStringLiteral("127.0.0.1"), 97, true));
    auto answer = port->GetProcessList(GetProcessList());
    QCOMPARE(int(answer->process.size()), 3);
    QCOMPARE(server->posts().size(), 1);
}

void TestSapControlPort::authorization_data()
{
    QTest::addColumn<bool>("credentialForm");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("onPost");
    QTest::addColumn<QByteArray>("onDescription");
    QTest::newRow("description form") << false << QString() << QString() << QByteArray() << QByteArray();
    QTest::newRow("credentials") << true << User << Password << QByteArray("Basic dHN0YWRtOlNlY3JldDEh")
                                 << QByteArray("Basic dHN0YWRtOlNlY3JldDEh");
    // "Og==" is Base64 for a lone colon. With empty credentials the POST still carries an
    // Authorization header, while the GET for the description carries none.
    QTest::newRow("empty credentials") << true << QString() << QString() << QByteArray("Basic Og==") << QByteArray();
}

void TestSapControlPort::authorization()
{
    QFETCH(bool, credentialForm);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, onPost);
    QFETCH(QByteArray, onDescription);
    TFakeSapControlServer server(false);
    auto port = credentialForm ? GetSAPControlPortType(user, password, server.wsdlAddress())
                               : GetSAPControlPortType(true, server.wsdlAddress());
    AccessCheck request;
    request.function_ = QStringLiteral("Start");
    port->AccessCheck(request);

    const QList<tyFakeSapRequest> log = server.requests();
    QCOMPARE(log.size(), 2);
    // Presence is checked apart from the value, because comparing with an empty QByteArray alone
    // would not tell a missing header from an empty one.
    QCOMPARE(log[0].hasHeader("Authorization"), !onDescription.isEmpty());
    QCOMPARE(log[0].header("Authorization"), onDescription);
    QCOMPARE(log[1].hasHeader("Authorization"), !onPost.isEmpty());
    QCOMPARE(log[1].header("Authorization"), onPost);
    // The member is spelled function_ in C++, but the element on the wire must be named function.
    QVERIFY(log[1].Body.contains("<function>Start</function>"));
}

void TestSapControlPort::basicAuthorization_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QString() << QByteArray(":");
    QTest::newRow("plain") << User << Password << QByteArray("tstadm:Secret1!");
    // One byte, 0xFC, stands for the u with umlaut, so the text is encoded as Latin-1; UTF-8 would
    // give two bytes and another Base64 result. The \xfc escape ends there because the following
    // "l" is no hex digit.
    QTest::newRow("latin-1") << QStringLiteral("m\u00fcller") << QStringLiteral("x") << QByteArray("m\xfcller:x");
    // A character outside Latin-1 becomes a question mark: U+20AC followed by 5 is sent as "?5".
    QTest::newRow("above 255") << QStringLiteral("u") << QStringLiteral("\u20ac5") << QByteArray("u:?5");
}

void TestSapControlPort::basicAuthorization()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, bytes);
    QCOMPARE(BasicAuthorization(user, password), QByteArray("Basic ") + bytes.toBase64());
}

// The setup word picks a branch in failures(), and the expected text may match anywhere in the
// error. That is why the row without a service can give a fragment from the middle of the message.
void TestSapControlPort::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fault") << "fault"
                           << "ESOAPError: SAP control fault: Permission denied";
    QTest::newRow("wrong password") << "password"
                                    << "ESOAPError: SAP control fault: Invalid Credentials";
    QTest::newRow("http status") << "status"
                                 << "ESOAPError: The SAP control service at ";
    QTest::newRow("no description") << "nodescription"
                                    << "ESOAPError: The SAP control service description at ";
    QTest::newRow("no such service") << "noservice"
                                     << "names no address for service \"SAPControl\"";
    QTest::newRow("unreadable answer") << "garbage"
                                       << "ESOAPError: Unreadable answer";
    QTest::newRow("nobody listening") << "closed"
                                      << "ETransportError: ";
    // The error must name the element whose content goes too deep and the limit of 64 levels, so
    // the reader has to stop by count long before level 60,000.
    QTest::newRow("text nested 60,000 deep")
        << "deeptext"
        << "ESOAPError: Unreadable answer of the SAP control service: element \"Filename\" nests more than 64 levels";
    QTest::newRow("fault detail nested 60,000 deep")
        << "deepfault"
        << "ESOAPError: Unreadable answer of the SAP control service: element \"detail\" nests more than 64 levels";
}

void TestSapControlPort::failures()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    TFakeSapControlServer server(false);
    // Address and password start out valid; the branches below spoil one of them or change the
    // server, so a row has a single cause of failure.
    QString address = server.wsdlAddress();
    QString password = Password;
    if (setup == QLatin1String("fault"))
        server.setFault(QStringLiteral("GetVersionInfo"), QStringLiteral("Permission denied"));
    else if (setup == QLatin1String("password"))
        password = QStringLiteral("wrong");
    else if (setup == QLatin1String("status"))
        server.setHttpStatus(QStringLiteral("GetVersionInfo"), 503);
    else if (setup == QLatin1String("nodescription"))
        address = server.baseUrl() + QStringLiteral("/nothing?wsdl");
    else if (setup == QLatin1String("noservice"))
        server.setDescribedEndpoint(QStringLiteral(" ")); // the service's port without an address
    else if (setup == QLatin1String("garbage"))
        server.setAnswer(QStringLiteral("GetVersionInfo"), "<html>Gateway</html>", true);
    // Opening and closing tags balance, 420,000 bytes in all, so the XML is well formed and depth
    // is the one reason to refuse it.
    const QByteArray deep = QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000);
    if (setup == QLatin1String("deeptext"))
        server.setAnswer(QStringLiteral("GetVersionInfo"),
                         "<SAPControl:GetVersionInfoResponse xmlns:SAPControl=\"urn:SAPControl\"><version><item>"
                         "<Filename>" +
                             deep + "</Filename></item></version></SAPControl:GetVersionInfoResponse>");
    else if (setup == QLatin1String("deepfault"))
        server.setAnswer(QStringLiteral("GetVersionInfo"),
                         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                         "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><detail>" +
                             deep + "</detail></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                         true);
    std::unique_ptr<SAPControlPortType> port;
    // The inner scope destroys the server while its address is kept, which leaves a port where
    // nobody listens.
    if (setup == QLatin1String("closed")) {
        {
            TFakeSapControlServer gone(false);
            address = gone.wsdlAddress();
        }
    }
    // Creation stands outside ErrorOf, so these rows also require that the factory doesn't throw:
    // the description is read on the first call, and its errors surface there.
    port = GetSAPControlPortType(User, password, address);
    const QString error = ErrorOf([&] { port->GetVersionInfo(GetVersionInfo()); });
    QVERIFY2(error.startsWith(expected) || error.contains(expected), qPrintable(error));
    // The expected text of this row stops just before the address, so the status code is checked
    // separately.
    if (setup == QLatin1String("status"))
        QVERIFY2(error.contains(QStringLiteral("503")), qPrintable(error));
}

void TestSapControlPort::hangingHostTimesOut()
{
    TFakeSapControlServer server(false);
    // The answer is held back for 1500 ms against a timeout of 300 ms, a fivefold margin that
    // keeps a slow machine from blurring the outcome.
    server.setDelayMs(QStringLiteral("GetProcessList"), 1500);
    // The port borrows this object by pointer. Declaring it before the port means it is destroyed
    // after it.
    THTTPRIO rio;
    rio.TimeoutMs = 300;
    auto port = GetSAPControlPortType(true, server.wsdlAddress(), &rio);
    const QString error = ErrorOf([&] { port->GetProcessList(GetProcessList()); });
    QVERIFY2(error.startsWith(QStringLiteral("ETransportError")), qPrintable(error));
}

// An answer that inflates past the transport object's cap fails the call.
void TestSapControlPort::answerCap()
{
    TFakeSapControlServer server(false);
    // 64 << 20 is 67,108,864, sixty-four times the cap set below, while the compressed body that
    // travels is far smaller.
    server.setGzipAnswer(QStringLiteral("GetProcessList"), GzipBomb(qint64(64) << 20));
    THTTPRIO rio;
    // Checks the default cap first, before the next line lowers it for this test.
    QCOMPARE(rio.MaxBodyBytes, cHttpMaxBodyBytes);
    rio.MaxBodyBytes = 1 << 20;
    auto port = GetSAPControlPortType(true, server.wsdlAddress(), &rio);
    const QString error = ErrorOf([&] { port->GetProcessList(GetProcessList()); });
    QVERIFY2(error.startsWith(QStringLiteral("ETransportError: Réponse trop volumineuse")), qPrintable(error));
    // The message must quote the lowered cap, 1 << 20 = 1048576, which shows that the limit of the
    // lent object was applied and not the default.
    QVERIFY2(error.contains(QStringLiteral("plus de 1048576 octets")), qPrintable(error));
    // A sound answer under the cap still reads through the same transport object.
    QCOMPARE(int(port->GetSystemInstanceList(GetSystemInstanceList())->instance.size()), 2);
}

void TestSapControlPort::descriptionFormDefaults()
{
    THTTPRIO rio;
    {
        // With false as the first argument, an empty address falls back to a direct service URL
        // and no description is set. 51013 follows the same port rule for instance 10 without TLS:
        // 50000 + 10 * 100 + 13.
        auto port = GetSAPControlPortType(false, QString(), &rio);
        QCOMPARE(rio.URL, QStringLiteral("http://localhost:51013"));
        QVERIFY(rio.WSDLLocation.isEmpty());
    }
    // The lent transport object outlives the port.
    rio.URL.clear();
    {
        // With true, the empty address falls back to a description file in the working directory,
        // and the service and port names to look up in it are filled in.
        auto port = GetSAPControlPortType(true, QString(), &rio);
        QCOMPARE(rio.WSDLLocation, QStringLiteral("./SAPControl.wsdl"));
        QCOMPARE(rio.Service, QStringLiteral("SAPControl"));
        QCOMPARE(rio.Port, QStringLiteral("SAPControl"));
    }
    // The credential form puts in no default address.
    auto port = GetSAPControlPortType(User, Password, QString());
    // Creating the port with an empty address succeeds; the missing address is reported when the
    // first call is made.
    const QString error = ErrorOf([&] { port->GetVersionInfo(GetVersionInfo()); });
    QVERIFY2(error.startsWith(QStringLiteral("ESOAPError: No address")), qPrintable(error));
}

void TestSapControlPort::localDescriptionFile()
{
    TFakeSapControlServer server(false);
    // The directory is declared before the file, so the file object goes first and the directory
    // can then be removed with its content.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("SAPControl.wsdl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A minimal description: one service with one port, whose address is the fake server's
    // endpoint. The file is the sole place where the port can learn it.
    file.write("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"><service name=\"SAPControl\">"
               "<port name=\"SAPControl\"><soap:address location=\"" +
               server.endpoint().toUtf8() + "\"/></port></service></definitions>");
    // Closing flushes the buffered text to disk; without it the port could read an empty or
    // partial description.
    file.close();
    auto port = GetSAPControlPortType(true, file.fileName());
    auto answer = port->GetInstanceProperties(GetInstanceProperties());
    QCOMPARE(int(answer->properties.size()), 4);
    // The blanks around the value belong to the answer: two in front and one behind must survive
    // parsing untrimmed.
    QCOMPARE(answer->properties[0]->value, QStringLiteral("  TST "));
    // The description came from disk, so the server sees the POST and no GET.
    QCOMPARE(server.requests().size(), 1);
}

// Works in two passes: typed calls that check chosen values in the answers, then the listed
// operations by name through the registry, where reading an answer of the right class is enough.
void TestSapControlPort::everyProgramOperationAnswers()
{
    // Each operation the programs call has a fixture answer the proxy reads.
    TFakeSapControlServer server(false);
    auto port = GetSAPControlPortType(User, Password, server.wsdlAddress());
    const QStringList operations = {QStringLiteral("ABAPGetSystemWPTable"),
                                    QStringLiteral("ABAPGetWPTable"),
                                    QStringLiteral("AccessCheck"),
                                    QStringLiteral("GetAccessPointList"),
                                    QStringLiteral("GetInstanceProperties"),
                                    QStringLiteral("GetLogFileList"),
                                    QStringLiteral("GetProcessList"),
                                    QStringLiteral("GetSystemInstanceList"),
                                    QStringLiteral("GetVersionInfo"),
                                    QStringLiteral("GWGetConnectionList"),
                                    QStringLiteral("HACheckConfig"),
                                    QStringLiteral("HACheckFailoverConfig"),
                                    QStringLiteral("ICMGetConnectionList"),
                                    QStringLiteral("ICMGetThreadList"),
                                    QStringLiteral("J2EEGetCacheStatistic2"),
                                    QStringLiteral("J2EEGetComponentList"),
                                    QStringLiteral("J2EEGetProcessList2"),
                                    QStringLiteral("J2EEGetSessionList"),
                                    QStringLiteral("J2EEGetThreadList2"),
                                    QStringLiteral("J2EEGetWebSessionList2"),
                                    QStringLiteral("ListLogFiles"),
                                    QStringLiteral("OSExecute"),
                                    QStringLiteral("ReadLogFile")};
    auto gw = port->GWGetConnectionList(GWGetConnectionList());
    QCOMPARE(gw->connection[0]->local_luname, QStringLiteral("sapapp1"));
    QCOMPARE(gw->connection[0]->remote_address, QStringLiteral("10.0.0.6"));
    auto icm = port->ICMGetConnectionList(ICMGetConnectionList());
    QCOMPARE(icm->connection[0]->peer_port, 51234);
    auto log = port->ReadLogFile(ReadLogFile());
    QCOMPARE(log->endcookie, QStringLiteral("END-3"));
    QCOMPARE(log->fields.size(), 2);
    auto threads = port->ICMGetThreadList(ICMGetThreadList());
    // 12345678901 is above 4294967295, the largest unsigned 32-bit value, so a narrower counter
    // would cut it off.
    QCOMPARE(threads->thread[0]->requests, Q_INT64_C(12345678901));
    auto cache = port->J2EEGetCacheStatistic2(J2EEGetCacheStatistic2());
    QCOMPARE(cache->cache[0]->hits, 4800);
    auto wp = port->ABAPGetSystemWPTable(ABAPGetSystemWPTable());
    QCOMPARE(wp->workprocess[1]->Table, QStringLiteral("BALHDR"));
    QCOMPARE(wp->workprocess[1]->No, 4);
    // The rest through the generic road: each answer is read without error.
    for (const QString &name : operations) {
        // The lookup goes by the operation's name, so the list above must spell names as the
        // registry does. A missing entry stops the test here, before the pointer is used.
        const TOperationInfo *op = Registry().findOperation(name);
        QVERIFY(op);
        std::unique_ptr<TRemotable> request = op->Request->Create();
        // A fresh transport object for each operation keeps settings from carrying over to the
        // next. Its URL is set straight to the endpoint, so no description is needed.
        THTTPRIO rio;
        rio.URL = server.endpoint();
        // No port with credentials stands behind this call, so the hook adds the Authorization
        // header itself before the POST.
        rio.OnBeforePost = [](tyHttpRequest &pRequest) {
            pRequest.Headers.append({QByteArrayLiteral("Authorization"), BasicAuthorization(User, Password)});
        };
        std::unique_ptr<TRemotable> answer = rio.Invoke(*request, *op->Response);
        // Class descriptions are compared by address, and the null test comes first because
        // classInfo() is called on the answer. The operation's name in the message tells which
        // pass of the loop failed.
        QVERIFY2(answer && &answer->classInfo() == op->Response, qPrintable(name));
    }
}

// The guiless main runs on QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSapControlPort)
#include "tst_sapcontrol_port.moc"
