// Folders, files and settings of an instance.
#include "core/dTessaroITSM.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

QString TTessaroITSM::ConfigFolder()
{
    // Only the instance switch makes the folder (and not without a database).
    return KnownFolders::settingsFolderPath();
}

QString TTessaroITSM::QueriesFolder()
{
    return KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/Queries/");
}

QString TTessaroITSM::GlobalIniFile()
{
    return ConfigFolder() + QStringLiteral("TessaroITSM.ini");
}

QString TTessaroITSM::DatabaseFileFor(const QString &pInstanceId)
{
    // The id comes from the service: it must name a file in the settings
    // folder and nothing else.
    const QString id = pInstanceId.toLower();
    if (id.trimmed().isEmpty() || id.startsWith(QLatin1Char('.')) || id.contains(QLatin1Char('/')) ||
        id.contains(QLatin1Char('\\')) || id.contains(QChar(0)))
        throw EConvertError(QStringLiteral("The instance id \"%1\" cannot name a database file.").arg(pInstanceId));
    return ConfigFolder() + id + QStringLiteral(".sqlite");
}

QString TTessaroITSM::InstanceIniFileFor(const QString &pDatabaseFile)
{
    const qsizetype slash = pDatabaseFile.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = pDatabaseFile.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return pDatabaseFile.left(dot) + QStringLiteral(".ini");
    return pDatabaseFile + QStringLiteral(".ini");
}

QString TTessaroITSM::HostedDomain()
{
    const QString domain =
        IniFile(GlobalIniFile()).readString(QStringLiteral("Service"), QStringLiteral("HostedDomain"));
    return domain.isEmpty() ? QStringLiteral("tessaroitsm.com") : domain;
}
