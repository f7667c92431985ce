#pragma once
// The folders the programs of the suite share. Every folder ends with '/'.
#include <QString>

namespace KnownFolders {
// The per-user settings folder shared by the programs: created 0700 when missing.
QString settingsFolder();
// The same path without creating anything (for tests of membership).
QString settingsFolderPath();
QString documentsFolder();
QString tempFolder();
// The user's downloads folder (XDG_DOWNLOAD_DIR first), created when missing.
QString downloadsFolder();
// The per-user state folder ($XDG_STATE_HOME/Zendrak/zdkTessaroITSM/), created 0700 when missing.
QString stateFolder();
// The developer's table and workbook fingerprints ("MD5.txt" in the state folder).
QString fingerprintFile();
// Owner read and write only (0600).
void makePrivate(const QString &pFile);
// True when pFile lies in the settings folder or below it.
bool isInSettingsFolder(const QString &pFile);
} // namespace KnownFolders
