#pragma once
// Developer trace of every program of the suite.
//
// Messages are kept in an in-memory log of the process (cleared and saved on
// request) and mirrored to the Qt logging category "zdk.trace", silent unless
// enabled with QT_LOGGING_RULES="zdk.trace.debug=true". Tracing never throws,
// never waits on anything outside the process and never shows anything.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// One message as it leaves the sink.
struct tyDebugMessage
{
    uint8_t Command = 4; // 3 clear, 7 save log, 4 text
    TMsgDlgType Kind = mtCustom;
    QString Text;        // the thread's prefix followed by the message
};

void SendDebugEx(const QString &pMsg, TMsgDlgType pKind);
void SendDebug(const QString &pMsg);
void SendDebugWarning(const QString &pMsg);
void SendDebugError(const QString &pMsg);
void SendDebugInformation(const QString &pMsg);
void SendDebugConfirmation(const QString &pMsg);
void SendDebugClear();
void SendMethodEnter(const QString &pMethodName);
void SendIndent();
void SendUnIndent();
void SendMethodExit(const QString &pMethodName);
void SendMethodExitError(const QString &pMethodName);
void SendSeparator();
void SendBoolean(const QString &pIdentifier, bool pValue);
void SendInteger(const QString &pIdentifier, int32_t pValue);
void SendQueryNumber(int32_t pValue);
void SendDebugSaveLog(const QString &pFileName);
// No viewer program is ever started; kept for callers that reset the indentation.
void *StartDebugWin();

// The wire form of one message (command byte, kind + 1, UTF-16LE text, one 0 byte).
QByteArray DbugPayload(const tyDebugMessage &pMessage);

// The lines the sink holds since the last clear.
QStringList DbugLogLines();
// Where SendDebugSaveLog writes when the named file's folder is not writable.
QString DbugFallbackLogFolder();

// Tests observe every message through this hook; pass an empty function to remove it.
using tyDebugCapture = std::function<void(const tyDebugMessage &)>;
void DbugSetCaptureHook(tyDebugCapture pHook);

// RAII helper for routines that trace entry and exit; on exception the exit
// is not traced, as for a routine that leaves after an error.
class TDebugMethod
{
public:
    explicit TDebugMethod(const QString &pName) : FName(pName) { SendMethodEnter(FName); }
    ~TDebugMethod() = default;
    void exit() { SendMethodExit(FName); }
    void exitError() { SendMethodExitError(FName); }

private:
    QString FName;
};
