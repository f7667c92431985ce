/*
 * Gives each trace message the calling thread's indentation and delivers it to one sink shared by
 * the whole process. SendDebugEx sets the command, and Deliver then updates the stored lines under
 * a mutex, writes a requested log, mirrors text to Qt logging and calls the hook. Saving takes two
 * messages in order: the save command, then a text that names the file. The indentation is per
 * thread, so it needs no lock.
 */
#include "core/DbugIntf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QTextStream>
#include <deque>

Q_LOGGING_CATEGORY(lcTrace, "zdk.trace", QtWarningMsg)

namespace {

const QChar kNbsp(0x00A0);
const QString kClear(QChar(0x0003));
const QString kSave(QChar(0x0007));

// Beyond this the oldest lines go: a long run must not grow without bound.
constexpr size_t kMaxLines = 200000;

thread_local QString tPrefix;

struct TSink
{
    QMutex Lock;
    std::deque<QString> Lines;
    bool AwaitSaveName = false;
    tyDebugCapture Hook;
};

// Built on first use, so code that traces during static initialisation still finds a constructed
// sink.
TSink &Sink()
{
    static TSink s;
    return s;
}

bool WriteLines(const std::deque<QString> &pLines, const QString &pTarget)
{
    // The log names hosts and accounts: owner-only from the first byte, and a
    // file already there (whatever its mode) is replaced, not written into.
    QSaveFile f(pTarget);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&f);
    for (const QString &line : pLines)
        out << line << '\n';
    // The stream has its own buffer: without this flush, the status test would miss late write
    // errors and commit could publish a file lacking its last lines.
    out.flush();
    return out.status() == QTextStream::Ok && f.commit();
}

void SaveLines(const std::deque<QString> &pLines, const QString &pFileName)
{
    // The program's own folder first; where it cannot be written, the state folder.
    const QFileInfo fi(pFileName);
    if (QFileInfo(fi.absolutePath()).isWritable() && WriteLines(pLines, fi.absoluteFilePath()))
        return;
    QDir().mkpath(DbugFallbackLogFolder());
    WriteLines(pLines, DbugFallbackLogFolder() + fi.fileName());
}

void Deliver(const tyDebugMessage &pMessage)
{
    TSink &s = Sink();
    tyDebugCapture hook;
    std::deque<QString> toSave;
    QString saveName;
    {
        QMutexLocker lock(&s.Lock);
        // Copied here and called after the lock is released, because the mutex is not recursive: a
        // hook may then call DbugLogLines or replace itself without deadlock.
        hook = s.Hook;
        switch (pMessage.Command) {
        case 3:
            s.Lines.clear();
            break;
        case 7:
            s.AwaitSaveName = true;
            break;
        default:
            if (s.AwaitSaveName) {
                // The viewer's protocol: the text after a save command names the file.
                s.AwaitSaveName = false;
                toSave = s.Lines;
                // The name carries the thread's prefix like any text; two levels deep it arrives
                // behind eight spaces, which trimming removes. A blank name writes nothing.
                saveName = pMessage.Text.trimmed();
            } else {
                s.Lines.push_back(pMessage.Text);
                // One line was added, so dropping one restores the limit.
                if (s.Lines.size() > kMaxLines)
                    s.Lines.pop_front();
            }
        }
    }
    // The file is written outside the lock: other threads keep tracing meanwhile.
    if (!saveName.isEmpty())
        SaveLines(toSave, saveName);
    if (pMessage.Command == 4)
        qCDebug(lcTrace).noquote() << pMessage.Text;
    if (hook)
        hook(pMessage);
}

} // namespace

void SendDebugEx(const QString &pMsg, TMsgDlgType pKind)
{
    try {
        tyDebugMessage m;
        m.Kind = pKind;
        m.Text = tPrefix + pMsg;
        // Compares the bare message, not m.Text: behind an indentation the control character would
        // no longer match.
        if (pMsg == kClear)
            m.Command = 3;
        else if (pMsg == kSave)
            m.Command = 7;
        else
            m.Command = 4;
        Deliver(m);
    } catch (...) {
        // Tracing never changes what the caller does.
    }
}

void SendDebug(const QString &pMsg) { SendDebugEx(pMsg, mtCustom); }
void SendDebugWarning(const QString &pMsg) { SendDebugEx(pMsg, mtWarning); }
void SendDebugError(const QString &pMsg) { SendDebugEx(pMsg, mtError); }
void SendDebugInformation(const QString &pMsg) { SendDebugEx(pMsg, mtInformation); }
void SendDebugConfirmation(const QString &pMsg) { SendDebugEx(pMsg, mtConfirmation); }
void SendDebugClear() { SendDebugEx(kClear, mtCustom); }

void SendIndent() { tPrefix += QStringLiteral("    "); }
// Removing from an empty prefix does nothing, so a surplus call leaves the text at the margin.
void SendUnIndent() { tPrefix.remove(0, 4); }

// Indents after its own line, and the exits unindent before theirs, so both lines of a method
// share one column.
void SendMethodEnter(const QString &pMethodName)
{
    SendDebugEx(QStringLiteral("Entering") + kNbsp + pMethodName, mtCustom);
    SendIndent();
}

void SendMethodExit(const QString &pMethodName)
{
    SendUnIndent();
    SendDebugEx(QStringLiteral("Exiting") + kNbsp + pMethodName, mtCustom);
}

// Differs from the normal exit line only by the trailing no-break space.
void SendMethodExitError(const QString &pMethodName)
{
    SendUnIndent();
    SendDebugEx(QStringLiteral("Exiting") + kNbsp + pMethodName + kNbsp, mtCustom);
}

void SendSeparator() { SendDebugEx(QString(30, QLatin1Char('-')), mtCustom); }

void SendBoolean(const QString &pIdentifier, bool pValue)
{
    SendDebugEx(pIdentifier + (pValue ? QStringLiteral(" = True") : QStringLiteral(" = False")), mtCustom);
}

void SendInteger(const QString &pIdentifier, int32_t pValue)
{
    // One pass: an identifier holding "%2" must not swallow the value.
    SendDebugEx(QStringLiteral("%1 = %2").arg(pIdentifier, QString::number(pValue)), mtCustom);
}

void SendQueryNumber(int32_t pValue) { SendInteger(QString(QChar(0x0002)) + QStringLiteral("SQL Log"), pValue); }

void SendDebugSaveLog(const QString &pFileName)
{
    SendDebugEx(kSave, mtCustom);
    SendDebugEx(pFileName, mtCustom);
}

// Resets the calling thread's indentation only; stored lines and other threads' prefixes stay.
void *StartDebugWin()
{
    tPrefix.clear();
    return nullptr;
}

// Text "A" of kind mtError with command 4 gives the bytes 04 02 41 00 00. The three reserved extra
// bytes are command, kind and terminator.
QByteArray DbugPayload(const tyDebugMessage &pMessage)
{
    QByteArray b;
    b.reserve(2 * pMessage.Text.size() + 3);
    b.append(char(pMessage.Command));
    b.append(char(int(pMessage.Kind) + 1));
    for (QChar c : pMessage.Text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    b.append('\0');
    return b;
}

QStringList DbugLogLines()
{
    TSink &s = Sink();
    QMutexLocker lock(&s.Lock);
    return QStringList(s.Lines.begin(), s.Lines.end());
}

QString DbugFallbackLogFolder()
{
    // Qt 6.4 knows no state location: follow the XDG rule by hand.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // The final slash is required: SaveLines appends the bare file name directly.
    return base + QStringLiteral("/Zendrak/zdkTessaroITSM/");
}

void DbugSetCaptureHook(tyDebugCapture pHook)
{
    TSink &s = Sink();
    QMutexLocker lock(&s.Lock);
    s.Hook = std::move(pHook);
}
