#pragma once
// A fake SAP start service on loopback, over HTTP or HTTPS (certificate of the
// run's test CA, trusted through SSL_CERT_FILE). It serves a minimal service
// description at "/?wsdl" naming its own endpoint "/SAPControl", answers the
// operations from fixture files (tests/data/sapcontrol/fake/<Operation>.xml),
// checks HTTP Basic credentials on the protected operations, raises SOAP
// faults on demand and logs every request for the tests to read back.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

class TTestCa;

namespace httplib {
class Server;
struct Request;
} // namespace httplib

struct tyFakeSapRequest
{
    QByteArray Method;
    QString Path;
    QStringList Params; // names of the query parameters ("wsdl")
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QString Operation;                                // the request element of a POST, empty otherwise
    QByteArray header(const QByteArray &pName) const; // case-insensitive, first match
    bool hasHeader(const QByteArray &pName) const;
};

class TFakeSapControlServer
{
public:
    // Listens on 127.0.0.1, on a free port or on pPort (an instance's 5<nn>13
    // or 5<nn>14, for callers that build the address themselves); pTls serves
    // HTTPS with a certificate of pCa (default: the process-wide test CA).
    // Raises std::runtime_error when the port is taken.
    explicit TFakeSapControlServer(bool pTls = false, int pPort = 0, const TTestCa *pCa = nullptr);
    // A server on the 5<nn>13 (or 5<nn>14) port of the first instance number, from a random
    // start, whose port is free; pNumber is that number. Null when all 100 are taken.
    // Test programs run side by side: keep the server while the number is used, never probe.
    static std::unique_ptr<TFakeSapControlServer> onFreeInstance(bool pTls, int &pNumber);
    ~TFakeSapControlServer();
    TFakeSapControlServer(const TFakeSapControlServer &) = delete;
    TFakeSapControlServer &operator=(const TFakeSapControlServer &) = delete;

    int port() const { return FPort; }
    QString baseUrl() const;     // http(s)://127.0.0.1:<port>
    QString wsdlAddress() const; // baseUrl() + "/?wsdl"
    QString endpoint() const;    // what the service description names

    // The account of the protected operations (default "tstadm" / "Secret1!").
    void setCredentials(const QString &pUser, const QString &pPassword);
    // Operations anyone may call (default: AccessCheck, GetInstanceProperties,
    // GetSystemInstanceList, GetProcessList).
    void setUnprotected(const QStringList &pOperations);
    // Every call of the operation answers this SOAP fault (HTTP 500) until cleared with an empty text.
    void setFault(const QString &pOperation, const QString &pFaultString);
    // A call of the operation whose request body holds pContains answers this
    // SOAP fault (answers by request content: AccessCheck by function name).
    void setFaultFor(const QString &pOperation, const QByteArray &pContains, const QString &pFaultString);
    // Every call of the operation answers this bare HTTP status until cleared with 0.
    void setHttpStatus(const QString &pOperation, int pStatus);
    // Replaces the fixture: the response element, or the whole answer when pRaw.
    void setAnswer(const QString &pOperation, const QByteArray &pXml, bool pRaw = false);
    // A call of the operation whose request body holds pContains gets this
    // response element (answers by request content: OSExecute by command).
    // The first matching entry wins; others fall back to the answer above.
    void setAnswerFor(const QString &pOperation, const QByteArray &pContains, const QByteArray &pXml);
    // Answers the operation with these bytes as a gzip-encoded body (a compressed bomb).
    void setGzipAnswer(const QString &pOperation, const QByteArray &pGzip);
    // Every call of the operation waits this long before it answers (a host that hangs).
    void setDelayMs(const QString &pOperation, int pMs);
    // The endpoint written into the service description (default endpoint()).
    void setDescribedEndpoint(const QString &pUrl);

    QList<tyFakeSapRequest> requests() const;
    QList<tyFakeSapRequest> posts() const; // the SOAP calls only
    void clearRequests();

    static QString fixtureDir();

private:
    tyFakeSapRequest record(const httplib::Request &pReq);
    void handlePost(const tyFakeSapRequest &pRequest, int &pStatus, QByteArray &pBody, QByteArray &pAuthenticate,
                    bool &pGzip);

    bool FTls;
    int FPort = 0;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    mutable std::mutex FMutex;
    QString FUser = QStringLiteral("tstadm");
    QString FPassword = QStringLiteral("Secret1!");
    QStringList FUnprotected;
    QHash<QString, QString> FFaults;
    QList<std::tuple<QString, QByteArray, QString>> FContentFaults;
    QHash<QString, int> FStatuses;
    QHash<QString, int> FDelays;
    QHash<QString, QPair<QByteArray, bool>> FAnswers;
    QList<std::tuple<QString, QByteArray, QByteArray>> FContentAnswers;
    QHash<QString, QByteArray> FGzipAnswers;
    QString FDescribedEndpoint;
    QList<tyFakeSapRequest> FRequests;
};
