#pragma once
// Client model of the SAP control SOAP web service: the wire classes, the port
// `SAPControlPortType` with one operation per web method, and the two port
// factories.
//
// A call:
//   auto port = SAPControl::GetSAPControlPortType(user, password,
//                   SAPControl::SAPControlAddress(host, 0, false));
//   SAPControl::OSExecute request;
//   request.command = QStringLiteral("ls");
//   request.Setprotocolfile(QString());              // optional: sent once set
//   std::unique_ptr<SAPControl::OSExecuteResponse> answer = port->OSExecute(request);
// Failures raise: ESOAPError (fault, HTTP error, unreadable answer or service
// description), ETransportError (no answer at all).
#include "sapcontrol/SAPControlRuntime.h"

#include "platform/HttpTransport.h"

#include <functional>

namespace SAPControl {

// ---- enumerations, arrays and wire classes ----------------------------------

#define SAPC_ENUM(Name, ...)                                                                                           \
    enum Name : int { __VA_ARGS__ };                                                                                   \
    template <> struct TEnumTraits<Name>                                                                               \
    {                                                                                                                  \
        static const TEnumInfo &Info();                                                                                \
    };
#define SAPC_SIMPLE_ARRAY(Name, Element) using Name = QList<Element>;
#define SAPC_BYTE_ARRAY(Name) using Name = QByteArray;
#define SAPC_RECORD_ARRAY(Name, Element) using Name = std::vector<std::unique_ptr<Element>>;

#define SAPC_REQ(Type, Name) Type Name{};
#define SAPC_OBJ(Type, Name) std::unique_ptr<Type> Name;
#define SAPC_OPT(Type, Name)                                                                                           \
    Type Name{};                                                                                                       \
    void Set##Name(Type pValue)                                                                                        \
    {                                                                                                                  \
        Name = std::move(pValue);                                                                                      \
        F##Name##_Specified = true;                                                                                    \
    }                                                                                                                  \
    bool Name##_Specified() const                                                                                      \
    {                                                                                                                  \
        return F##Name##_Specified;                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    bool F##Name##_Specified = false;                                                                                  \
                                                                                                                       \
public:

#define SAPC_CLASS(Name, Base, ...)                                                                                    \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        __VA_ARGS__ static const TClassInfo &ClassInfo();                                                              \
        const TClassInfo &classInfo() const override { return ClassInfo(); }                                           \
    };
#define SAPC_RECORD(Name, ...) SAPC_CLASS(Name, TRemotable, __VA_ARGS__)
#define SAPC_REQUEST(Name, ...) SAPC_CLASS(Name, TRemotable, __VA_ARGS__)
#define SAPC_RESPONSE(Name, ...) SAPC_CLASS(Name, TRemotable, __VA_ARGS__)
#define SAPC_DERIVED_RESPONSE(Name, Member, ...)                                                                       \
    SAPC_CLASS(Member, TRemotable, __VA_ARGS__)                                                                        \
    SAPC_CLASS(Name, Member, )
#define SAPC_OPERATION(Name, Response)

#include "sapcontrol/SAPControlTypes.def"

#undef SAPC_ENUM
#undef SAPC_SIMPLE_ARRAY
#undef SAPC_BYTE_ARRAY
#undef SAPC_RECORD_ARRAY
#undef SAPC_REQ
#undef SAPC_OBJ
#undef SAPC_OPT
#undef SAPC_RECORD
#undef SAPC_REQUEST
#undef SAPC_RESPONSE
#undef SAPC_DERIVED_RESPONSE
#undef SAPC_OPERATION

// ---- the port ---------------------------------------------------------------

// One typed operation per web method, in the service's order. Each call is
// synchronous; the caller owns the answer.
class SAPControlPortType
{
public:
    virtual ~SAPControlPortType() = default;

#define SAPC_ENUM(...)
#define SAPC_SIMPLE_ARRAY(...)
#define SAPC_BYTE_ARRAY(...)
#define SAPC_RECORD_ARRAY(...)
#define SAPC_RECORD(...)
#define SAPC_REQUEST(...)
#define SAPC_RESPONSE(...)
#define SAPC_DERIVED_RESPONSE(...)
#define SAPC_OPERATION(Name, Response)                                                                                 \
    std::unique_ptr<SAPControl::Response> Name(const SAPControl::Name &Body)                                           \
    {                                                                                                                  \
        return Call<SAPControl::Response>(Body);                                                                       \
    }
#include "sapcontrol/SAPControlTypes.def"

protected:
    // Sends the request element and reads the answer element into a new object of the response class.
    virtual std::unique_ptr<TRemotable> Invoke(const TRemotable &pBody, const TClassInfo &pResponse) = 0;

private:
    template <class R> std::unique_ptr<R> Call(const TRemotable &pBody)
    {
        std::unique_ptr<TRemotable> answer = Invoke(pBody, R::ClassInfo());
        return std::unique_ptr<R>(static_cast<R *>(answer.release()));
    }
};

// ---- transport objects --------------------------------------------------------

// The HTTP remote-interface object a port calls through: bound either to a
// service description (WSDLLocation, Service, Port) or to an endpoint (URL).
class THTTPRIO
{
public:
    THTTPRIO();
    virtual ~THTTPRIO();
    THTTPRIO(const THTTPRIO &) = delete;
    THTTPRIO &operator=(const THTTPRIO &) = delete;

    QString WSDLLocation;
    QString Service;
    QString Port;
    QString URL;
    // Server credentials of the HTTP node: sent with every exchange, the
    // service description included, when either is set.
    QString UserName;
    QString Password;
    // A host that does not answer must not freeze the program.
    long ConnectTimeoutMs = 15000;
    long TimeoutMs = 300000;
    // Nor must an answer that inflates without end exhaust its memory.
    qint64 MaxBodyBytes = cHttpMaxBodyBytes;
    // Runs once per call, just before the request is posted (not for the description).
    std::function<void(tyHttpRequest &)> OnBeforePost;

    // The endpoint the calls go to: URL, or the address the service description names.
    QString Endpoint();
    std::unique_ptr<TRemotable> Invoke(const TRemotable &pBody, const TClassInfo &pResponse);

private:
    QString FEndpoint;
    std::unique_ptr<THttpTransport> FHttp;
};

// Adds HTTP Basic authorization to every call, also with empty credentials.
class TMyRIO : public THTTPRIO
{
public:
    TMyRIO();
    QString MyUsername;
    QString MyPassword;
    void HTTPWebNode_BeforePost(tyHttpRequest &pRequest) const;
};

// "Authorization" value for user and password: one byte per character
// ("?" above code 255), Base64.
QByteArray BasicAuthorization(const QString &pUsername, const QString &pPassword);

// ---- factories ----------------------------------------------------------------

// Time-outs a caller gives a port it gets from a factory (milliseconds).
struct TPortTimeouts
{
    long ConnectMs = 15000;
    long TransferMs = 300000;
};

// Description form, no credentials. An empty address means "./SAPControl.wsdl"
// (UseWSDL) or "http://localhost:51013". A transport object passed in is used
// and never freed by the port.
// With pTimeouts, the transport object (own or lent) takes them.
std::unique_ptr<SAPControlPortType> GetSAPControlPortType(bool UseWSDL = true, const QString &Addr = QString(),
                                                          THTTPRIO *HTTPRIO = nullptr,
                                                          const TPortTimeouts *pTimeouts = nullptr);
// Credential form: every call carries HTTP Basic authorization.
std::unique_ptr<SAPControlPortType> GetSAPControlPortType(const QString &pUsername, const QString &pPassword,
                                                          const QString &Addr,
                                                          const TPortTimeouts *pTimeouts = nullptr);

// Service description address of an instance: port 5<nn>13, or 5<nn>14 with TLS.
QString SAPControlAddress(const QString &pHost, int pInstNr, bool pSSL);

// ---- the envelope -------------------------------------------------------------

// SOAP 1.1 document/literal request: the object as the one element of the body.
QByteArray WriteSoapRequest(const TRemotable &pBody);
// Reads an answer envelope into a new object of the response class; a SOAP
// fault or an unreadable answer raises ESOAPError.
std::unique_ptr<TRemotable> ReadSoapResponse(const QByteArray &pXml, const TClassInfo &pResponse);
// The fault string of a SOAP fault envelope, or an empty text when it holds none.
QString SoapFaultText(const QByteArray &pXml);
// The endpoint a service description names for service and port.
QString WsdlEndpoint(const QByteArray &pWsdl, const QString &pService, const QString &pPort);

} // namespace SAPControl
