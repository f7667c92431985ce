#pragma once
// Synchronous HTTP(S) on libcurl: one reused connection per transport object,
// TLS always verified (system CAs, plus SSL_CERT_FILE when set), connect and
// transfer time-outs. Raises ETransportError when no answer came; any status
// that did come back is returned, the caller decides what it means.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

using tyHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct tyHttpRequest
{
    QByteArray Method = "GET"; // a GET may carry a body
    QString Url;
    tyHttpHeaders Headers;
    QByteArray Body;
    bool BasicAuth = false; // send HTTP Basic with User and Password, even when both are empty
    QString User;
    QString Password;
    long ConnectTimeoutMs = 15000;
    long TimeoutMs = 300000;
};

struct tyHttpResponse
{
    int Status = 0;
    QByteArray Body;
    tyHttpHeaders Headers; // names as received
    QByteArray header(const QByteArray &pName) const; // case-insensitive, first match
};

class THttpTransport
{
public:
    THttpTransport();
    ~THttpTransport();
    THttpTransport(const THttpTransport &) = delete;
    THttpTransport &operator=(const THttpTransport &) = delete;

    tyHttpResponse Execute(const tyHttpRequest &pRequest);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
