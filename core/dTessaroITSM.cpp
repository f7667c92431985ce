#include "core/dTessaroITSM.h"

#include "core/DbugIntf.h"

TTessaroITSM *TessaroITSM = nullptr;

TTessaroITSM::TTessaroITSM(QObject *pOwner) : QObject(pOwner)
{
    DataModuleCreate();
}

TTessaroITSM::~TTessaroITSM()
{
    DataModuleDestroy();
}

void TTessaroITSM::DataModuleCreate()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.DataModuleCreate"));
    FWithoutDatabase = false;
    FSaveQueries = false;
    FNoSQL = 0;
    FApiAccessOk = false;
    FFDSQLiteValidate_Strings.clear();
    SendMethodExit(QStringLiteral("TTessaroITSM.DataModuleCreate"));
}

void TTessaroITSM::DataModuleDestroy()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.DataModuleDestroy"));
    if (Db_IsOpen())
        Db_Close();
    FFDSQLiteValidate_Strings.clear();
    SendMethodExit(QStringLiteral("TTessaroITSM.DataModuleDestroy"));
}

QString TTessaroITSM::GetTessaroItsmUrl(const tyTessaroItsmInstance &pInst) const
{
    if (pInst.SaaS)
        return QStringLiteral("https://") + pInst.Instance + QLatin1Char('.') + HostedDomain();
    return QStringLiteral("https://") + pInst.Instance;
}

QString TTessaroITSM::GetTessaroItsmUrl() const
{
    return GetTessaroItsmUrl(FInstance);
}
