/*
 * Works out the folders the programs use from Qt's standard paths and XDG variables, and creates
 * some of them on the way. settingsFolder() and stateFolder() give a folder they create owner-only
 * access, and settingsFolder() also tightens an existing one. isInSettingsFolder() uses the bare
 * path instead, so asking about a file creates nothing.
 */
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withSlash(QString pPath)
{
    if (!pPath.endsWith(QLatin1Char('/')))
        pPath += QLatin1Char('/');
    return pPath;
}

const QFileDevice::Permissions kPrivateDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

namespace KnownFolders {

QString settingsFolderPath()
{
    // GenericConfigLocation, not AppConfigLocation: the four programs share one folder.
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           QStringLiteral("Zendrak/zdkTessaroITSM/");
}

QString settingsFolder()
{
    const QString folder = settingsFolderPath();
    const QString parent = QDir::cleanPath(folder + QStringLiteral(".."));
    // Has to be asked before mkpath(), which creates the missing parent too. A parent that was
    // already there keeps its permissions.
    const bool parentExisted = QFileInfo::exists(parent);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, kPrivateDir);
        if (!parentExisted)
            QFile::setPermissions(parent, kPrivateDir);
    } else {
        // A folder made by hand or by an older version: secrets live here, so
        // it is made private when it is the user's own.
        struct stat st
        {
        };
        // The bits of 077 are those of group and others: 0755 leaves 055 and is reduced to 0700,
        // while 0700 is left alone. A folder of another user is not touched.
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

QString documentsFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString downloadsFolder()
{
    QString folder = qEnvironmentVariable("XDG_DOWNLOAD_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Downloads");
    QDir().mkpath(folder);
    return withSlash(folder);
}

QString tempFolder()
{
    return withSlash(QDir::tempPath());
}

QString stateFolder()
{
    // Qt 6.4 knows no state location: the XDG rule by hand.
    QString lBase = qEnvironmentVariable("XDG_STATE_HOME");
    if (lBase.isEmpty())
        lBase = QDir::homePath() + QStringLiteral("/.local/state");
    const QString lFolder = withSlash(lBase) + QStringLiteral("Zendrak/zdkTessaroITSM/");
    // Permissions are set only on creation; an existing folder keeps its own.
    if (!QFileInfo::exists(lFolder)) {
        QDir().mkpath(lFolder);
        QFile::setPermissions(lFolder, kPrivateDir);
    }
    return lFolder;
}

QString fingerprintFile()
{
    return stateFolder() + QStringLiteral("MD5.txt");
}

void makePrivate(const QString &pFile)
{
    QFile::setPermissions(pFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool isInSettingsFolder(const QString &pFile)
{
    // The slash at the end keeps out a sibling folder whose name merely begins the same. Both
    // paths are compared as cleaned text, so ".." is resolved but symbolic links are not.
    const QString folder = QDir::cleanPath(settingsFolderPath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(pFile).absoluteFilePath()).startsWith(folder);
}

} // namespace KnownFolders
