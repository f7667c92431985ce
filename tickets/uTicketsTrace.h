#pragma once
// Entry and exit of a tickets-window method in the trace, also when it ends in an exception.
#include "core/DbugIntf.h"

#include <exception>

class TTicketsTrace
{
public:
    explicit TTicketsTrace(const char *pName) : FName(QStringLiteral("TfrmTicketsConfig.") + QLatin1String(pName))
    {
        SendMethodEnter(FName);
    }
    ~TTicketsTrace()
    {
        if (std::uncaught_exceptions() > FExceptions)
            SendMethodExitError(FName);
        else
            SendMethodExit(FName);
    }
    TTicketsTrace(const TTicketsTrace &) = delete;
    TTicketsTrace &operator=(const TTicketsTrace &) = delete;

private:
    QString FName;
    int FExceptions = std::uncaught_exceptions();
};
