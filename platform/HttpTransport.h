#pragma once
// Synchronous HTTP(S) on libcurl: one reused connection per transport object,
// TLS always verified (system CAs, plus SSL_CERT_FILE when set), connect and
// transfer time-outs, a cap on the answer kept. Raises ETransportError when no
// whole answer came; any status that did come back is returned, the caller
// decides what it means.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

using tyHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The most answer bytes a request keeps by default, counted after decompression:
// far above any sound answer, far below what a compressed bomb would inflate to.
inline constexpr qint64 cHttpMaxBodyBytes = qint64(256) << 20;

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
    // Past this many body bytes (after decompression) the transfer ends with ETransportError.
    qint64 MaxBodyBytes = cHttpMaxBodyBytes;
};

struct tyHttpResponse
{
    int Status = 0;
    QByteArray Body;
    tyHttpHeaders Headers;                            // names as received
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
