// Instance switch.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The settings folder; created (private) unless pCreate is false.
QString ConfigurationFolder(bool pCreate)
{
    const QString folder = pCreate ? KnownFolders::settingsFolder() : KnownFolders::settingsFolderPath();
    SendDebug(QStringLiteral("RepConfig = ") + folder);
    return folder;
}

} // namespace

void TTessaroITSM::SetInstance(const tyTessaroItsmInstance &pInst)
{
    // 1. the same service instance with the same credentials: nothing to do
    if (pInst.Guid == FInstance.Guid && pInst.SaaS == FInstance.SaaS && pInst.Instance == FInstance.Instance &&
        pInst.ClientID == FInstance.ClientID && pInst.ClientSecret == FInstance.ClientSecret)
        return;
    // Refused before anything changes: the module must not point at one instance and store into another's file.
    FStore.RefuseWhileBusy(QStringLiteral("switched to another instance"));
    const QString name = QStringLiteral("TTessaroITSM.SetInstance");
    SendMethodEnter(name);
    // The previous instance as it was: a switch refused before the store is
    // touched gives it back whole.
    const tyTessaroItsmInstance lPrevInstance = FInstance;
    const tyToken lPrevToken = FTessaroItsmToken;
    const bool lPrevApiAccessOk = FApiAccessOk;
    const bool lPrevRenewTried = FTokenRenewTried;
    const QString lPrevHostedDomain = FHostedDomain;
    bool lStoreTouched = false;
    try {
        FApiAccessOk = false;
        FInstance = pInst;
        FTokenRenewTried = false;
        // The transport's connection belongs to the previous instance's host.
        FRESTClient.reset();
        ConfigurationFolder(!FWithoutDatabase);
        FHostedDomain = HostedDomain();

        FApiAccessOk = FInstance.ClientID.trimmed().size() >= 4 && FInstance.ClientSecret.trimmed().size() >= 4;
        // The token is needed to read the instance id, which names the database the cache lives in.
        FTessaroItsmToken = GetToken();
        const tyConfigurationParameters params = GetConfigurationParameters(false);
        const tyRestOutcome paramsOutcome = LastCallOutcome();
        for (const tyConfigurationParameter &p : params)
            if (p.id == 1)
                FInstance.Guid = p.value;

        if (FWithoutDatabase) {
            FTessaroItsmToken = GetToken();
            FApiAccessOk = FApiAccessOk && FTessaroItsmToken.Success;
            SendMethodExit(name);
            return;
        }

        // Everything that can refuse the instance is checked before the files change.
        const QString lFichDb = DatabaseFileFor(FInstance.Guid);
        const QString lSQLPath = QueriesFolder();
        lStoreTouched = true;
        FSQLPath = lSQLPath;
        QDir().mkpath(FSQLPath);
        ConfigurationFolder(true);
        FFichIni = GlobalIniFile();
        FFichDb = lFichDb;
        SendDebug(QStringLiteral("FFichDb = ") + QFileInfo(FFichDb).fileName());
        FFichIni_Instance = InstanceIniFileFor(FFichDb);

        // Owner-only before opening: the engine's -wal and -shm files take the database's mode.
        KnownFolders::makePrivate(FFichDb);
        Db_Open(FFichDb);

        if (FApiAccessOk) {
            const tyToken cached = DB_GetToken();
            const double now = NowDayCount();
            if (cached.Success && now > cached.ValidFrom && now < cached.ValidTo) {
                FTessaroItsmToken = cached;
            } else {
                FTessaroItsmToken = GetToken();
                DB_SaveToken(FTessaroItsmToken);
            }
            FApiAccessOk = FApiAccessOk && FTessaroItsmToken.Success;
        }

        tyConfigurationParameters toSave = params;
        tyRestOutcome saveOutcome = paramsOutcome;
        if (params.isEmpty()) {
            toSave = GetConfigurationParameters(false);
            saveOutcome = LastCallOutcome();
        }
        // A failed request is not an empty answer: the stored parameters stay. Without
        // API access there is nothing to keep them for, and the table is emptied.
        if (saveOutcome == tyRestOutcome::Ok || saveOutcome == tyRestOutcome::NoAccess)
            Db_SaveConfigurationParameters(toSave, nullptr, true);

        FDepartments.clear();
        Db_ClearLookupCaches();
        FEnvironments = DB_GetEnvironments();
        if (FEnvironments.isEmpty())
            FEnvironments = GetDefaultEnvironments();
        Db_UpdateEnvironments(FEnvironments);
    } catch (...) {
        FRESTClient.reset();
        if (!lStoreTouched) {
            FInstance = lPrevInstance;
            FTessaroItsmToken = lPrevToken;
            FApiAccessOk = lPrevApiAccessOk;
            FTokenRenewTried = lPrevRenewTried;
            FHostedDomain = lPrevHostedDomain;
        } else {
            // Half switched: nothing stays active, so no save or token lands in
            // a file that does not match the instance; the next switch runs whole.
            try {
                Db_Close();
            } catch (const EZdkError &e) {
                SendDebugError(e.message());
            }
            FFichDb.clear();
            FFichIni_Instance.clear();
            FInstance = tyTessaroItsmInstance();
            FTessaroItsmToken = tyToken();
            FApiAccessOk = false;
        }
        throw;
    }
    SendMethodExit(name);
}
