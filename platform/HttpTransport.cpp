#include "platform/HttpTransport.h"

#include "platform/Exceptions.h"

#include <QUrl>
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

void GlobalInitOnce()
{
    // curl_global_init is not thread-safe; the first transport does it for the process.
    static std::once_flag lOnce;
    std::call_once(lOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TBodySink
{
    QByteArray *Body;
    qint64 Max;
    bool Over = false;
};

// libcurl hands over the decoded bytes, so the cap counts what an answer
// inflates to, not what travelled.
size_t WriteBody(char *pData, size_t pSize, size_t pCount, void *pUser)
{
    auto *lSink = static_cast<TBodySink *>(pUser);
    const qint64 lLength = static_cast<qint64>(pSize * pCount);
    if (lSink->Body->size() + lLength > lSink->Max) {
        lSink->Over = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    lSink->Body->append(pData, static_cast<qsizetype>(lLength));
    return pSize * pCount;
}

size_t WriteHeader(char *pData, size_t pSize, size_t pCount, void *pUser)
{
    auto *lHeaders = static_cast<tyHttpHeaders *>(pUser);
    const QByteArray lLine = QByteArray(pData, static_cast<qsizetype>(pSize * pCount)).trimmed();
    // A status line starts a new header block (interim 100 Continue answers come first).
    if (lLine.startsWith("HTTP/")) {
        lHeaders->clear();
    } else {
        const qsizetype lColon = lLine.indexOf(':');
        if (lColon > 0)
            lHeaders->append({lLine.left(lColon).trimmed(), lLine.mid(lColon + 1).trimmed()});
    }
    return pSize * pCount;
}

struct TSList
{
    curl_slist *FList = nullptr;
    ~TSList() { curl_slist_free_all(FList); }
    void add(const QByteArray &pLine)
    {
        curl_slist *lNew = curl_slist_append(FList, pLine.constData());
        if (!lNew)
            throw ETransportError(QStringLiteral("Mémoire insuffisante pour les en-têtes HTTP"));
        FList = lNew;
    }
};

} // namespace

QByteArray tyHttpResponse::header(const QByteArray &pName) const
{
    for (const auto &lHeader : Headers) {
        if (lHeader.first.compare(pName, Qt::CaseInsensitive) == 0)
            return lHeader.second;
    }
    return {};
}

struct THttpTransport::TImpl
{
    CURL *FCurl = nullptr;
};

THttpTransport::THttpTransport() : FImpl(std::make_unique<TImpl>())
{
    GlobalInitOnce();
    FImpl->FCurl = curl_easy_init();
}

THttpTransport::~THttpTransport()
{
    if (FImpl->FCurl)
        curl_easy_cleanup(FImpl->FCurl);
}

tyHttpResponse THttpTransport::Execute(const tyHttpRequest &pRequest)
{
    CURL *lCurl = FImpl->FCurl;
    if (!lCurl)
        throw ETransportError(QStringLiteral("Impossible d'initialiser le client HTTP"));

    // Reset keeps the live connection and caches, so requests to the same host reuse it.
    curl_easy_reset(lCurl);

    tyHttpResponse lResponse;
    char lError[CURL_ERROR_SIZE] = {0};
    const QByteArray lUrl = pRequest.Url.toUtf8();
    const QByteArray lMethod = pRequest.Method.toUpper();

    curl_easy_setopt(lCurl, CURLOPT_ERRORBUFFER, lError);
    curl_easy_setopt(lCurl, CURLOPT_URL, lUrl.constData());
    curl_easy_setopt(lCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(lCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(lCurl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(lCurl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(lCurl, CURLOPT_CONNECTTIMEOUT_MS, pRequest.ConnectTimeoutMs);
    curl_easy_setopt(lCurl, CURLOPT_TIMEOUT_MS, pRequest.TimeoutMs);
    curl_easy_setopt(lCurl, CURLOPT_ACCEPT_ENCODING, "");

    // Peer and host are always verified. SSL_CERT_FILE adds a bundle; the system
    // folder of certificates stays in use through the built-in CA path.
    curl_easy_setopt(lCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(lCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray lCaFile = qgetenv("SSL_CERT_FILE");
    if (!lCaFile.isEmpty())
        curl_easy_setopt(lCurl, CURLOPT_CAINFO, lCaFile.constData());

    if (lMethod == "GET" && pRequest.Body.isEmpty()) {
        curl_easy_setopt(lCurl, CURLOPT_HTTPGET, 1L);
    } else if (lMethod == "HEAD") {
        curl_easy_setopt(lCurl, CURLOPT_NOBODY, 1L);
    } else {
        // Every other form sends the body as given, GET included.
        curl_easy_setopt(lCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pRequest.Body.size()));
        curl_easy_setopt(lCurl, CURLOPT_POSTFIELDS, pRequest.Body.constData());
        if (lMethod != "POST")
            curl_easy_setopt(lCurl, CURLOPT_CUSTOMREQUEST, lMethod.constData());
    }

    TSList lHeaders;
    for (const auto &lHeader : pRequest.Headers)
        lHeaders.add(lHeader.first + ": " + lHeader.second);
    if (pRequest.BasicAuth) {
        // Built here rather than by libcurl, which leaves the header out when both are empty.
        const QByteArray lCredentials = (pRequest.User + QLatin1Char(':') + pRequest.Password).toUtf8();
        lHeaders.add("Authorization: Basic " + lCredentials.toBase64());
    }
    // No 100-continue round trip for large bodies.
    lHeaders.add("Expect:");
    curl_easy_setopt(lCurl, CURLOPT_HTTPHEADER, lHeaders.FList);

    curl_easy_setopt(lCurl, CURLOPT_WRITEFUNCTION, &WriteBody);
    TBodySink lSink{&lResponse.Body, std::max<qint64>(0, pRequest.MaxBodyBytes)};
    curl_easy_setopt(lCurl, CURLOPT_WRITEDATA, &lSink);
    curl_easy_setopt(lCurl, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(lCurl, CURLOPT_HEADERDATA, &lResponse.Headers);

    const CURLcode lCode = curl_easy_perform(lCurl);
    // The slist and buffers are about to go; libcurl must not keep pointers to them.
    curl_easy_setopt(lCurl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(lCurl, CURLOPT_ERRORBUFFER, nullptr);
    if (lSink.Over)
        throw ETransportError(
            QStringLiteral("Réponse trop volumineuse de %1 : plus de %2 octets une fois décompressée ; "
                           "transfert interrompu.")
                .arg(QUrl(pRequest.Url).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                .arg(lSink.Max));
    if (lCode != CURLE_OK) {
        QString lMessage = QString::fromUtf8(lError);
        if (lMessage.isEmpty())
            lMessage = QString::fromUtf8(curl_easy_strerror(lCode));
        throw ETransportError(lMessage);
    }

    long lStatus = 0;
    curl_easy_getinfo(lCurl, CURLINFO_RESPONSE_CODE, &lStatus);
    lResponse.Status = static_cast<int>(lStatus);
    return lResponse;
}
