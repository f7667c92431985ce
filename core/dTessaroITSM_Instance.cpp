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
    const QString name = QStringLiteral("TTessaroITSM.SetInstance");
    SendMethodEnter(name);
    FApiAccessOk = false;
    FInstance = pInst;
    FTokenRenewTried = false;
    // The transport's connection belongs to the previous instance's host.
    FRESTClient.reset();
    ConfigurationFolder(!FWithoutDatabase);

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

    FSQLPath = KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/Queries/");
    QDir().mkpath(FSQLPath);
    const QString folder = ConfigurationFolder(true);
    FFichIni = folder + QStringLiteral("TessaroITSM.ini");
    // The id comes from the service and names a file: it must stay a plain name in the folder.
    const QString id = FInstance.Guid.toLower();
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id.contains(QChar(0)) ||
        id.startsWith(QLatin1Char('.')))
        throw EConvertError(QStringLiteral("Identifiant d'instance incorrect pour un nom de fichier : \"%1\"").arg(id));
    const QString dbName = id + QStringLiteral(".sqlite");
    SendDebug(QStringLiteral("FFichDb = ") + dbName);
    FFichDb = folder + dbName;
    FFichIni_Instance =
        QFileInfo(FFichDb).path() + QLatin1Char('/') + QFileInfo(FFichDb).completeBaseName() + QStringLiteral(".ini");

    Db_Open(FFichDb);
    KnownFolders::makePrivate(FFichDb);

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
    FEnvironments = DB_GetEnvironments();
    if (FEnvironments.isEmpty())
        FEnvironments = GetDefaultEnvironments();
    Db_UpdateEnvironments(FEnvironments);
    SendMethodExit(name);
}
