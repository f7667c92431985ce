#pragma once
// The one exception hierarchy of the suite. Messages are meant for a person:
// the application object shows them in the default exception box.
#include <QString>
#include <stdexcept>

class EZdkError : public std::runtime_error
{
public:
    explicit EZdkError(const QString &pMessage)
        : std::runtime_error(pMessage.toStdString()), FMessage(pMessage)
    {
    }
    const QString &message() const noexcept { return FMessage; }
    virtual QString className() const { return QStringLiteral("Exception"); }

private:
    QString FMessage;
};

#define ZDK_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString className() const override { return QStringLiteral(#Name); }                      \
    };

// A text that is not a number or a date, a value of the wrong kind, a number out of range.
ZDK_EXCEPTION(EConvertError, EZdkError)
ZDK_EXCEPTION(EInvalidCast, EZdkError)
ZDK_EXCEPTION(ERangeError, EZdkError)
// A file that cannot be read or written.
ZDK_EXCEPTION(EFileError, EZdkError)
// No HTTP answer at all: connection refused, name unknown, TLS refused, time-out.
ZDK_EXCEPTION(ETransportError, EZdkError)
// The store: statement preparation or execution, connection.
ZDK_EXCEPTION(EDatabaseError, EZdkError)

// Transport failures and statuses of 500 and above on the REST road.
class ERESTError : public EZdkError
{
public:
    explicit ERESTError(const QString &pMessage, int pStatus = 0) : EZdkError(pMessage), FStatus(pStatus) {}
    int status() const noexcept { return FStatus; }
    QString className() const override { return QStringLiteral("ERESTError"); }

private:
    int FStatus;
};

// SOAP faults, HTTP errors and unreadable answers of the SAP control web service.
ZDK_EXCEPTION(ESOAPError, EZdkError)

// The text a person reads for the exception being handled (call inside a catch block).
inline QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const EZdkError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
