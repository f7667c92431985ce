// Ports, transport objects and factories of the SAP control web service.
#include "core/DbugIntf.h"
#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"
#include "sapcontrol/SAPControl.h"

#include <QFile>
#include <QUrl>

namespace SAPControl {

namespace {
bool IsHttpAddress(const QString &pAddress)
{
    return pAddress.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           pAddress.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

int DefaultedPort(const QUrl &pUrl)
{
    return pUrl.port(pUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The calls go to the scheme, host and port the user gave; a description
// fetched from there supplies only the path. Else whoever can answer or alter
// the description could send the credentials elsewhere, or over plain http.
QString RebasedEndpoint(const QString &pDescription, const QString &pNamed)
{
    const QUrl given(pDescription);
    const QUrl named(pNamed);
    QUrl target = given;
    target.setPath(named.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    target.setQuery(named.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    target.setFragment(QString());
    // Decides only whether a warning is logged; the target is built the same way in both cases.
    const bool sameAuthority = named.scheme().compare(given.scheme(), Qt::CaseInsensitive) == 0 &&
                               named.host().compare(given.host(), Qt::CaseInsensitive) == 0 &&
                               DefaultedPort(named) == DefaultedPort(given);
    const QString result = target.toString(QUrl::FullyEncoded);
    if (!sameAuthority)
        SendDebugWarning(QStringLiteral("SAPControl: the service description at %1 names the address %2; the calls go "
                                        "to %3 instead.")
                             .arg(pDescription, pNamed, result));
    return result;
}

// Removes every Authorization header, whatever its case, before adding the new one, so a request
// never carries two. This lets the hook of TMyRIO replace the value that THTTPRIO::Invoke has
// already set.
void SetAuthorization(tyHttpRequest &pRequest, const QByteArray &pValue)
{
    pRequest.Headers.removeIf([](const QPair<QByteArray, QByteArray> &pHeader) {
        return pHeader.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    });
    pRequest.Headers.append({QByteArrayLiteral("Authorization"), pValue});
}

class TSAPControlPort : public SAPControlPortType
{
public:
    TSAPControlPort(THTTPRIO *pRIO, std::unique_ptr<THTTPRIO> pOwned) : FRIO(pRIO), FOwned(std::move(pOwned)) {}

protected:
    std::unique_ptr<TRemotable> Invoke(const TRemotable &pBody, const TClassInfo &pResponse) override
    {
        return FRIO->Invoke(pBody, pResponse);
    }

private:
    // The pointer used for calls in both cases. A lent object must outlive the port.
    THTTPRIO *FRIO;
    std::unique_ptr<THTTPRIO> FOwned; // empty when the caller lent the transport object
};
} // namespace

QByteArray BasicAuthorization(const QString &pUsername, const QString &pPassword)
{
    const QString text = pUsername + QLatin1Char(':') + pPassword;
    QByteArray bytes;
    bytes.reserve(text.size());
    // "é" (233) goes out as the single byte 0xE9, "€" (8364) as "?". A character stored as a
    // surrogate pair gives two question marks. For user "a" and password "b" the result is "Basic
    // YTpi".
    for (const QChar c : text)
        bytes.append(c.unicode() <= 255 ? static_cast<char>(c.unicode()) : '?');
    return QByteArrayLiteral("Basic ") + bytes.toBase64();
}

THTTPRIO::THTTPRIO() : FHttp(std::make_unique<THttpTransport>()) {}

THTTPRIO::~THTTPRIO() = default;

// URL wins over everything, then the address found earlier, and only then is the description read.
// A failure throws before FEndpoint is set, so the next call tries again. After a success, changes
// to WSDLLocation, Service or Port no longer have any effect on this object.
QString THTTPRIO::Endpoint()
{
    if (!URL.isEmpty())
        return URL;
    if (!FEndpoint.isEmpty())
        return FEndpoint;
    if (WSDLLocation.isEmpty())
        throw ESOAPError(QStringLiteral("No address of the SAP control service description was given."));

    QByteArray description;
    const bool remote = IsHttpAddress(WSDLLocation);
    if (remote) {
        tyHttpRequest request;
        request.Method = "GET";
        request.Url = WSDLLocation;
        request.ConnectTimeoutMs = ConnectTimeoutMs;
        request.TimeoutMs = TimeoutMs;
        request.MaxBodyBytes = MaxBodyBytes;
        // OnBeforePost does not run for this request, so a protected description can only be read
        // with UserName and Password.
        if (!UserName.isEmpty() || !Password.isEmpty())
            SetAuthorization(request, BasicAuthorization(UserName, Password));
        const tyHttpResponse response = FHttp->Execute(request);
        if (response.Status != 200)
            throw ESOAPError(
                QStringLiteral("The SAP control service description at %1 could not be read: HTTP status %2.")
                    .arg(WSDLLocation)
                    .arg(response.Status));
        description = response.Body;
    } else {
        // A "file:" address is turned into a local path first, since QFile takes paths; a relative
        // path is resolved against the working directory.
        QFile file(WSDLLocation.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                       ? QUrl(WSDLLocation).toLocalFile()
                       : WSDLLocation);
        if (!file.open(QIODevice::ReadOnly))
            throw ESOAPError(QStringLiteral("The SAP control service description %1 could not be read: %2.")
                                 .arg(WSDLLocation, file.errorString()));
        description = file.readAll();
    }
    const QString endpoint = WsdlEndpoint(description, Service, Port);
    if (endpoint.isEmpty())
        throw ESOAPError(QStringLiteral("The SAP control service description at %1 names no address for service "
                                        "\"%2\", port \"%3\".")
                             .arg(WSDLLocation, Service, Port));
    // A local description file is the user's own word: its address stands.
    FEndpoint = remote ? RebasedEndpoint(WSDLLocation, endpoint) : endpoint;
    return FEndpoint;
}

std::unique_ptr<TRemotable> THTTPRIO::Invoke(const TRemotable &pBody, const TClassInfo &pResponse)
{
    // May itself fetch the description, so a first call can take two exchanges, each with its own
    // time limits.
    const QString endpoint = Endpoint();
    tyHttpRequest request;
    request.Method = "POST";
    request.Url = endpoint;
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")});
    // The value sent is a pair of quotes, not an empty header.
    request.Headers.append({QByteArrayLiteral("SOAPAction"), QByteArrayLiteral("\"\"")});
    request.Body = WriteSoapRequest(pBody);
    request.ConnectTimeoutMs = ConnectTimeoutMs;
    request.TimeoutMs = TimeoutMs;
    request.MaxBodyBytes = MaxBodyBytes;
    if (!UserName.isEmpty() || !Password.isEmpty())
        SetAuthorization(request, BasicAuthorization(UserName, Password));
    // Runs once headers, body and limits are in place, so the hook can replace any of them.
    if (OnBeforePost)
        OnBeforePost(request);

    const tyHttpResponse response = FHttp->Execute(request);
    if (response.Status == 200)
        return ReadSoapResponse(response.Body, pResponse);
    // SOAP 1.1 over HTTP delivers faults with status 500, so the body is searched for a fault text
    // before the bare status is reported.
    const QString fault = SoapFaultText(response.Body);
    if (!fault.isEmpty())
        throw ESOAPError(fault);
    throw ESOAPError(QStringLiteral("The SAP control service at %1 answered HTTP status %2 to %3.")
                         .arg(endpoint)
                         .arg(response.Status)
                         .arg(pBody.classInfo().Name));
}

TMyRIO::TMyRIO()
{
    // Capturing this is sound because transport objects cannot be copied and the function dies
    // with its object. Assigning another OnBeforePost drops this authorization step.
    OnBeforePost = [this](tyHttpRequest &pRequest) { HTTPWebNode_BeforePost(pRequest); };
}

void TMyRIO::HTTPWebNode_BeforePost(tyHttpRequest &pRequest) const
{
    // With both values empty the text is just ":", which gives "Basic Og==".
    SetAuthorization(pRequest, BasicAuthorization(MyUsername, MyPassword));
}

std::unique_ptr<SAPControlPortType> GetSAPControlPortType(bool UseWSDL, const QString &Addr, THTTPRIO *HTTPRIO,
                                                          const TPortTimeouts *pTimeouts)
{
    QString address = Addr;
    if (address.isEmpty())
        address = UseWSDL ? QStringLiteral("./SAPControl.wsdl") : QStringLiteral("http://localhost:51013");
    std::unique_ptr<THTTPRIO> owned;
    THTTPRIO *rio = HTTPRIO;
    if (!rio) {
        owned = std::make_unique<THTTPRIO>();
        rio = owned.get();
    }
    // Without pTimeouts the object keeps the limits it has, which for a lent one may be the
    // caller's own. Values written here stay in a lent object after the port is gone.
    if (pTimeouts) {
        rio->ConnectTimeoutMs = pTimeouts->ConnectMs;
        rio->TimeoutMs = pTimeouts->TransferMs;
    }
    if (UseWSDL) {
        rio->WSDLLocation = address;
        rio->Service = QStringLiteral("SAPControl");
        rio->Port = QStringLiteral("SAPControl");
    } else {
        rio->URL = address;
    }
    // Moving the unique_ptr does not move the object, so rio stays valid; for a lent object, owned
    // is empty.
    return std::make_unique<TSAPControlPort>(rio, std::move(owned));
}

std::unique_ptr<SAPControlPortType> GetSAPControlPortType(const QString &pUsername, const QString &pPassword,
                                                          const QString &Addr, const TPortTimeouts *pTimeouts)
{
    auto rio = std::make_unique<TMyRIO>();
    if (pTimeouts) {
        rio->ConnectTimeoutMs = pTimeouts->ConnectMs;
        rio->TimeoutMs = pTimeouts->TransferMs;
    }
    // No default is filled in here: an empty address raises ESOAPError at the first call, not in
    // the factory.
    rio->WSDLLocation = Addr;
    rio->Service = QStringLiteral("SAPControl");
    rio->Port = QStringLiteral("SAPControl");
    // The credentials are stored twice on purpose: the hook uses this pair for each POST, while
    // the description request reads UserName and Password.
    rio->MyUsername = pUsername;
    rio->MyPassword = pPassword;
    rio->UserName = pUsername;
    rio->Password = pPassword;
    THTTPRIO *raw = rio.get();
    return std::make_unique<TSAPControlPort>(raw, std::move(rio));
}

QString SAPControlAddress(const QString &pHost, int pInstNr, bool pSSL)
{
    QString address = QStringLiteral("http");
    if (pSSL)
        address += QLatin1Char('s');
    address += QStringLiteral("://") + pHost + QStringLiteral(":5");
    // Keeps the instance number at two digits, so the port has five; this relies on pInstNr lying
    // between 0 and 99.
    if (pInstNr < 10)
        address += QLatin1Char('0');
    address += QString::number(pInstNr);
    address += pSSL ? QStringLiteral("14") : QStringLiteral("13");
    address += QStringLiteral("/?wsdl");
    return address;
}

} // namespace SAPControl
