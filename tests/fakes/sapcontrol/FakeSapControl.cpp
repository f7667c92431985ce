/*
 * Plays a SAP control web service on loopback, so that a client can be tested against real HTTP
 * and SOAP. The constructor sets up the routes, binds the port and runs the server on its own
 * thread. A request is first logged by record(), and a call to /SAPControl is then answered by
 * handlePost() from what the test configured, or else from a fixture file named after the
 * operation. The setters and the log are used from the test's thread while the handlers run on the
 * server's, so FMutex guards the settings and the log.
 */
#include "FakeSapControl.h"

#include "TestCa.h"

#include <QFile>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace {
const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The content goes in unescaped, so it must be well-formed XML. It may use the prefixes declared
// here, such as SAPControl and xsi.
QByteArray Envelope(const QByteArray &pBodyContent)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:SAPControl=\"urn:SAPControl\">\n<SOAP-ENV:Body>\n") +
           pBodyContent + QByteArrayLiteral("\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n");
}

QByteArray Fault(const QByteArray &pCode, const QString &pText)
{
    QByteArray text = pText.toUtf8();
    // The ampersand must be replaced first, or the "&lt;" made from "<" would turn into
    // "&amp;lt;".
    text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return Envelope("<SOAP-ENV:Fault><faultcode>" + pCode + "</faultcode><faultstring>" + text +
                    "</faultstring></SOAP-ENV:Fault>");
}

// The request element of a SOAP call, or an empty text when the body is not one.
QString OperationOf(const QByteArray &pBody)
{
    QXmlStreamReader reader(pBody);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Envelope") ||
        reader.namespaceUri() != EnvelopeNs)
        return QString();
    // Elements ahead of the Body, such as a SOAP Header, are skipped with all their children.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Body") && reader.namespaceUri() == EnvelopeNs) {
            // The first element in the Body decides: in another namespace it gives an empty name,
            // which handlePost() answers as a malformed request.
            if (reader.readNextStartElement() && reader.namespaceUri() == QLatin1String("urn:SAPControl"))
                return reader.name().toString();
            return QString();
        }
        reader.skipCurrentElement();
    }
    return QString();
}
} // namespace

// Header names are compared without regard to case, as HTTP asks, and the first match wins. An
// absent header and an empty one both give an empty array; hasHeader() tells them apart.
QByteArray tyFakeSapRequest::header(const QByteArray &pName) const
{
    for (const auto &h : Headers)
        if (h.first.compare(pName, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool tyFakeSapRequest::hasHeader(const QByteArray &pName) const
{
    for (const auto &h : Headers)
        if (h.first.compare(pName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TFakeSapControlServer::fixtureDir()
{
    return QStringLiteral(ZDK_FAKE_SAPCONTROL_DATA);
}

// The four operations listed here answer without credentials until setUnprotected() replaces the
// list.
TFakeSapControlServer::TFakeSapControlServer(bool pTls, int pPort, const TTestCa *pCa)
    : FTls(pTls), FUnprotected({QStringLiteral("AccessCheck"), QStringLiteral("GetInstanceProperties"),
                                QStringLiteral("GetSystemInstanceList"), QStringLiteral("GetProcessList")})
{
    if (FTls) {
        // The shared authority is made, and trusted by the whole process, only when TLS is wanted
        // and the caller brings none of its own.
        const TTestCa &ca = pCa ? *pCa : TTestCa::shared();
        FServer = std::make_unique<httplib::SSLServer>(ca.certFile().toLocal8Bit().constData(),
                                                       ca.keyFile().toLocal8Bit().constData());
    } else {
        FServer = std::make_unique<httplib::Server>();
    }
    // A certificate or key that could not be loaded shows up here, not in the constructor of the
    // server.
    if (!FServer->is_valid())
        throw std::runtime_error("fake SAP control: server could not be set up");

    // Logged in the handlers, before the answer leaves: a client never sees its answer before the log does.
    FServer->Get("/", [this](const httplib::Request &pReq, httplib::Response &pRes) {
        // Logged before the query is looked at, so a request that ends in 404 appears in the log
        // too.
        record(pReq);
        if (!pReq.has_param("wsdl")) {
            pRes.status = 404;
            return;
        }
        QString endpoint;
        {
            // Held just for reading the setting. record() has released the lock by now, and
            // endpoint() takes none itself, so calling it here does not block.
            std::lock_guard lock(FMutex);
            endpoint = FDescribedEndpoint.isEmpty() ? this->endpoint() : FDescribedEndpoint;
        }
        // A second service with the same port name comes first: only "SAPControl" counts.
        const QByteArray wsdl =
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<definitions name=\"SAPControl\" targetNamespace=\"urn:SAPControl\" "
                              "xmlns:tns=\"urn:SAPControl\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                              "xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n"
                              " <service name=\"SAPControlLegacy\">\n"
                              "  <port name=\"SAPControl\" binding=\"tns:SAPControl\">\n"
                              "   <soap:address location=\"") +
            baseUrl().toUtf8() +
            QByteArrayLiteral("/legacy\"/>\n"
                              "  </port>\n"
                              " </service>\n"
                              " <service name=\"SAPControl\">\n"
                              "  <port name=\"SAPControl\" binding=\"tns:SAPControl\">\n"
                              "   <soap:address location=\"") +
            endpoint.toUtf8() +
            QByteArrayLiteral("\"/>\n"
                              "  </port>\n"
                              " </service>\n"
                              "</definitions>\n");
        pRes.set_content(wsdl.toStdString(), "text/xml; charset=utf-8");
    });

    FServer->Post("/SAPControl", [this](const httplib::Request &pReq, httplib::Response &pRes) {
        // A copy of the log entry, so clearRequests() in the meantime does not disturb the answer.
        const tyFakeSapRequest entry = record(pReq);
        int delay = 0;
        {
            // The delay is read under the lock but slept without it, otherwise a slow operation
            // would hold up the setters, the log and all other requests.
            std::lock_guard lock(FMutex);
            delay = FDelays.value(entry.Operation);
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        int status = 200;
        QByteArray body;
        QByteArray authenticate;
        bool gzip = false;
        handlePost(entry, status, body, authenticate, gzip);
        pRes.status = status;
        if (!authenticate.isEmpty())
            pRes.set_header("WWW-Authenticate", authenticate.toStdString());
        if (gzip) {
            // A type the server does not compress again.
            pRes.set_header("Content-Encoding", "gzip");
            pRes.set_content(body.toStdString(), "application/octet-stream");
        } else if (!body.isEmpty()) {
            // Without a body, as in the 401 answer, no content type is set either.
            pRes.set_content(body.toStdString(), "text/xml; charset=utf-8");
        }
    });

    // The library tries routes in the order they were added, so these two catch-alls must come
    // after "/" and "/SAPControl", which they would otherwise swallow.
    FServer->Get(".*", [this](const httplib::Request &pReq, httplib::Response &pRes) {
        record(pReq);
        pRes.status = 404;
    });
    FServer->Post(".*", [this](const httplib::Request &pReq, httplib::Response &pRes) {
        record(pReq);
        pRes.status = 404;
    });

    // No SO_REUSEPORT (the library's default): a second fake on the same port,
    // from another test run on this machine, must fail rather than share its calls.
    FServer->set_socket_options([](socket_t pSocket) {
        // On Linux this allows binding a port whose old connections are still in TIME_WAIT, so a
        // fake can be restarted on the port it just left.
        int yes = 1;
        setsockopt(pSocket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void *>(&yes), sizeof(yes));
    });
    // A port that was asked for is taken or the constructor fails; it never moves to another one.
    // Without a port the system picks a free one, and FPort holds the real number for baseUrl().
    if (pPort > 0)
        FPort = FServer->bind_to_port("127.0.0.1", pPort) ? pPort : 0;
    else
        FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("fake SAP control: no free port on loopback");
    // Listening blocks, hence the thread. It starts after the port is bound and the routes are
    // set, so the handlers find FPort and the server complete.
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() is lost on a server that does not run yet, and the destructor would wait forever.
    while (!FServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Tries the 100 instance numbers from a random start, so parallel test runs seldom compete for the
// same one. The number gives the port: starting at 97, the sixth try is number 2, port 50213, or
// 50214 with TLS. Any failure to set up counts as a taken port, so null means that all 100 tries
// failed, and pNumber then holds the last one.
std::unique_ptr<TFakeSapControlServer> TFakeSapControlServer::onFreeInstance(bool pTls, int &pNumber)
{
    const int start = QRandomGenerator::global()->bounded(100);
    for (int i = 0; i < 100; ++i) {
        pNumber = (start + i) % 100;
        try {
            return std::make_unique<TFakeSapControlServer>(pTls, 50000 + pNumber * 100 + (pTls ? 14 : 13));
        } catch (const std::runtime_error &) {
        }
    }
    return nullptr;
}

// The server is stopped and its thread joined before any member goes, because the handlers use the
// log, the settings and the lock through this object.
TFakeSapControlServer::~TFakeSapControlServer()
{
    FServer->stop();
    if (FThread.joinable())
        FThread.join();
}

// The entry is filled, and its XML parsed, before the lock is taken for the short append. Of the
// parameters only the names are kept, and an operation is looked for in POST requests only.
tyFakeSapRequest TFakeSapControlServer::record(const httplib::Request &pReq)
{
    tyFakeSapRequest entry;
    entry.Method = QByteArray::fromStdString(pReq.method);
    entry.Path = QString::fromStdString(pReq.path);
    for (const auto &param : pReq.params)
        entry.Params.append(QString::fromStdString(param.first));
    for (const auto &h : pReq.headers)
        entry.Headers.append({QByteArray::fromStdString(h.first), QByteArray::fromStdString(h.second)});
    entry.Body = QByteArray::fromStdString(pReq.body);
    if (entry.Method == "POST")
        entry.Operation = OperationOf(entry.Body);
    std::lock_guard lock(FMutex);
    FRequests.append(entry);
    return entry;
}

// The first rule that applies ends the answer: malformed request, HTTP status, credentials, fault,
// fault by content, answer by content, gzip answer, fixed answer, fixture file. pStatus and pGzip
// are changed only where a branch needs it, so the caller must preset them to 200 and false.
void TFakeSapControlServer::handlePost(const tyFakeSapRequest &pRequest, int &pStatus, QByteArray &pBody,
                                       QByteArray &pAuthenticate, bool &pGzip)
{
    std::lock_guard lock(FMutex);
    const QString op = pRequest.Operation;
    if (op.isEmpty()) {
        pStatus = 500;
        pBody = Fault("SOAP-ENV:Client", QStringLiteral("Malformed request"));
        return;
    }
    // Comes before the credentials, so a simulated outage hits callers without a login too. As 0
    // means no override, setHttpStatus() with 0 ends the outage.
    if (FStatuses.value(op) != 0) {
        pStatus = FStatuses.value(op);
        pBody = "<html><body>Service unavailable</body></html>";
        return;
    }
    if (!FUnprotected.contains(op)) {
        const QByteArray auth = pRequest.header("Authorization");
        // A missing header gets the 401 challenge, while a wrong login gets a SOAP fault with
        // status 500, so a client must tell the two apart.
        if (auth.isEmpty()) {
            pStatus = 401;
            pAuthenticate = "Basic realm=\"SAPControl\"";
            return;
        }
        // The whole header is compared, scheme included: user "a" with password "b" must send
        // exactly "Basic YTpi". The text is encoded as Latin-1, so a client that sends an accented
        // letter as UTF-8 does not match.
        const QByteArray expected = "Basic " + (FUser + QLatin1Char(':') + FPassword).toLatin1().toBase64();
        if (auth != expected) {
            pStatus = 500;
            pBody = Fault("SOAP-ENV:Client", QStringLiteral("Invalid Credentials"));
            return;
        }
    }
    // An empty text counts as no fault, so setFault() with an empty string takes an earlier one
    // back.
    if (!FFaults.value(op).isEmpty()) {
        pStatus = 500;
        pBody = Fault("SOAP-ENV:Server", FFaults.value(op));
        return;
    }
    // Looks for the bytes anywhere in the raw request body. Entries are tried in the order they
    // were added, so a narrow text must be registered before a broader one that also matches.
    for (const auto &[operation, contains, fault] : FContentFaults)
        if (operation == op && pRequest.Body.contains(contains)) {
            pStatus = 500;
            pBody = Fault("SOAP-ENV:Server", fault);
            return;
        }
    for (const auto &[operation, contains, xml] : FContentAnswers)
        if (operation == op && pRequest.Body.contains(contains)) {
            pBody = Envelope(xml);
            return;
        }
    // The bytes are sent as they are, without an envelope: the compressed data must already
    // contain the complete answer.
    if (FGzipAnswers.contains(op)) {
        pBody = FGzipAnswers.value(op);
        pGzip = true;
        return;
    }
    if (FAnswers.contains(op)) {
        const auto &answer = FAnswers.value(op);
        // The second value is pRaw from setAnswer(): a raw answer is sent untouched, which allows
        // broken or unusual XML, and any other is wrapped in the envelope.
        pBody = answer.second ? answer.first : Envelope(answer.first);
        return;
    }
    // With nothing configured, the fixture "<operation>.xml" holds the content of the Body. An
    // operation without such a file is reported as not implemented.
    QFile file(fixtureDir() + QLatin1Char('/') + op + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        pStatus = 500;
        pBody = Fault("SOAP-ENV:Server", QStringLiteral("Method not implemented"));
        return;
    }
    pBody = Envelope(file.readAll().trimmed());
}

QString TFakeSapControlServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(FTls ? QStringLiteral("https") : QStringLiteral("http")).arg(FPort);
}

QString TFakeSapControlServer::wsdlAddress() const
{
    return baseUrl() + QStringLiteral("/?wsdl");
}

QString TFakeSapControlServer::endpoint() const
{
    return baseUrl() + QStringLiteral("/SAPControl");
}

void TFakeSapControlServer::setCredentials(const QString &pUser, const QString &pPassword)
{
    std::lock_guard lock(FMutex);
    FUser = pUser;
    FPassword = pPassword;
}

// Replaces the whole list, so operations that should stay open must be named again. An empty list
// protects all of them.
void TFakeSapControlServer::setUnprotected(const QStringList &pOperations)
{
    std::lock_guard lock(FMutex);
    FUnprotected = pOperations;
}

void TFakeSapControlServer::setFault(const QString &pOperation, const QString &pFaultString)
{
    std::lock_guard lock(FMutex);
    FFaults.insert(pOperation, pFaultString);
}

// Entries add up and an earlier one for the same text keeps winning, unlike setFault(), where a
// second call replaces the first.
void TFakeSapControlServer::setFaultFor(const QString &pOperation, const QByteArray &pContains,
                                        const QString &pFaultString)
{
    std::lock_guard lock(FMutex);
    FContentFaults.append({pOperation, pContains, pFaultString});
}

void TFakeSapControlServer::setHttpStatus(const QString &pOperation, int pStatus)
{
    std::lock_guard lock(FMutex);
    FStatuses.insert(pOperation, pStatus);
}

void TFakeSapControlServer::setAnswer(const QString &pOperation, const QByteArray &pXml, bool pRaw)
{
    std::lock_guard lock(FMutex);
    FAnswers.insert(pOperation, {pXml, pRaw});
}

void TFakeSapControlServer::setAnswerFor(const QString &pOperation, const QByteArray &pContains, const QByteArray &pXml)
{
    std::lock_guard lock(FMutex);
    FContentAnswers.append({pOperation, pContains, pXml});
}

void TFakeSapControlServer::setDelayMs(const QString &pOperation, int pMs)
{
    std::lock_guard lock(FMutex);
    FDelays.insert(pOperation, pMs);
}

void TFakeSapControlServer::setGzipAnswer(const QString &pOperation, const QByteArray &pGzip)
{
    std::lock_guard lock(FMutex);
    FGzipAnswers.insert(pOperation, pGzip);
}

// An empty address brings back the server's own endpoint in the WSDL.
void TFakeSapControlServer::setDescribedEndpoint(const QString &pUrl)
{
    std::lock_guard lock(FMutex);
    FDescribedEndpoint = pUrl;
}

// Returns a snapshot taken under the lock, so the caller can walk through it while new requests
// arrive.
QList<tyFakeSapRequest> TFakeSapControlServer::requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

// Goes through requests() for the copy and takes no lock of its own, so the filtering does not
// hold up the handlers.
QList<tyFakeSapRequest> TFakeSapControlServer::posts() const
{
    QList<tyFakeSapRequest> result;
    for (const tyFakeSapRequest &r : requests())
        if (r.Method == "POST")
            result.append(r);
    return result;
}

// Empties the log only; configured answers, faults and delays stay in force.
void TFakeSapControlServer::clearRequests()
{
    std::lock_guard lock(FMutex);
    FRequests.clear();
}
