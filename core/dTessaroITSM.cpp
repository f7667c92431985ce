/*
 * Sets up and shuts down the data module and builds the web address of an instance. Constructor
 * and destructor delegate to DataModuleCreate and DataModuleDestroy, and the address methods use
 * the hosted domain read at creation instead of reading the settings each time.
 */
#include "core/dTessaroITSM.h"

#include "core/DbugIntf.h"
#include "platform/Exceptions.h"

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
    FHostedDomain = HostedDomain();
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
    // A transaction left open (the SQL console) must not stop the program's end:
    // the store's own destructor closes it, rolling that transaction back.
    try {
        if (Db_IsOpen())
            Db_Close();
    } catch (const EZdkError &e) {
        SendDebugError(e.message());
    }
    FFDSQLiteValidate_Strings.clear();
    SendMethodExit(QStringLiteral("TTessaroITSM.DataModuleDestroy"));
}

QString TTessaroITSM::GetTessaroItsmUrl(const tyTessaroItsmInstance &pInst) const
{
    // A SaaS instance holds only the leading part of its host name, completed by the hosted
    // domain; any other must hold the whole host, which is used unchanged.
    if (pInst.SaaS)
        return QStringLiteral("https://") + pInst.Instance + QLatin1Char('.') + FHostedDomain;
    return QStringLiteral("https://") + pInst.Instance;
}

QString TTessaroITSM::GetTessaroItsmUrl() const
{
    return GetTessaroItsmUrl(FInstance);
}
