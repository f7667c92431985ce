#pragma once
// Shared pieces of the service tests: a trace recorder and a data module whose
// inner state a test may set (instance on the fake, token, access flag).
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>

// Every trace line while it lives, without the indentation.
class TTraceRecorder
{
public:
    struct tyLine
    {
        TMsgDlgType Kind;
        QString Text;
    };

    TTraceRecorder()
    {
        DbugSetCaptureHook([this](const tyDebugMessage &m) {
            if (m.Command == 4)
                FLines.append({m.Kind, m.Text.trimmed()});
        });
    }
    ~TTraceRecorder() { DbugSetCaptureHook({}); }

    const QVector<tyLine> &lines() const { return FLines; }
    void clear() { FLines.clear(); }
    bool has(const QString &pText) const { return indexOf(pText) >= 0; }
    bool has(const QString &pText, TMsgDlgType pKind) const
    {
        for (const tyLine &l : FLines)
            if (l.Text == pText && l.Kind == pKind)
                return true;
        return false;
    }
    int indexOf(const QString &pText) const
    {
        for (int i = 0; i < FLines.size(); ++i)
            if (FLines[i].Text == pText)
                return i;
        return -1;
    }
    bool hasPrefix(const QString &pPrefix) const
    {
        for (const tyLine &l : FLines)
            if (l.Text.startsWith(pPrefix))
                return true;
        return false;
    }
    // True when some line contains pNeedle anywhere.
    bool mentions(const QString &pNeedle) const
    {
        for (const tyLine &l : FLines)
            if (l.Text.contains(pNeedle))
                return true;
        return false;
    }
    QString dump() const
    {
        QStringList out;
        for (const tyLine &l : FLines)
            out << l.Text;
        return out.join(QLatin1Char('\n'));
    }

    static QString entering(const QString &pName) { return QStringLiteral("Entering") + QChar(0xA0) + pName; }
    static QString exiting(const QString &pName) { return QStringLiteral("Exiting") + QChar(0xA0) + pName; }
    static QString exitError(const QString &pText)
    {
        // trimmed() removes the closing no-break space as well
        return QStringLiteral("Exiting") + QChar(0xA0) + pText;
    }

private:
    QVector<tyLine> FLines;
};

// The data module with its inner state reachable by the tests.
class TTestModule : public TTessaroITSM
{
public:
    using TTessaroITSM::FApiAccessOk;
    using TTessaroITSM::FFichDb;
    using TTessaroITSM::FFichIni;
    using TTessaroITSM::FFichIni_Instance;
    using TTessaroITSM::FInstance;
    using TTessaroITSM::FTessaroItsmToken;
    using TTessaroITSM::Rest_Road;

    // Points the module at a self-hosted instance on loopback, with API access and a usable token.
    void UseFake(int pPort, const QString &pToken = QStringLiteral("tok"))
    {
        FInstance.SaaS = false;
        FInstance.Instance = QStringLiteral("127.0.0.1:%1").arg(pPort);
        FInstance.ClientID = QStringLiteral("client-id");
        FInstance.ClientSecret = QStringLiteral("client-secret");
        FApiAccessOk = true;
        FTessaroItsmToken = tyToken();
        FTessaroItsmToken.Success = true;
        FTessaroItsmToken.access_token = pToken;
        FTessaroItsmToken.ValidFrom = NowDayCount() - 1.0 / 1440;
        FTessaroItsmToken.ValidTo = NowDayCount() + 1.0 / 24;
    }
};

inline tyTessaroItsmInstance FakeInstance(int pPort, const QString &pGuid = QStringLiteral("Local-Guid"))
{
    tyTessaroItsmInstance inst;
    inst.Guid = pGuid;
    inst.DisplayName = QStringLiteral("Fake");
    inst.SaaS = false;
    inst.Instance = QStringLiteral("127.0.0.1:%1").arg(pPort);
    inst.ClientID = QStringLiteral("client-id");
    inst.ClientSecret = QStringLiteral("client-secret");
    return inst;
}
