#pragma once
// The vault table: the installation's fixed text from which each user's vault
// passphrase is cut. Entries created with one table can be deciphered only with
// the same table, so every installation whose users share a vault shares it.
//
// Found like the cipher passphrase: the file named by key "VaultTableFile" of
// section "Cipher" in the global settings file, else "TessaroITSM.vaulttable"
// in the settings folder, else the system-wide file below. Its bytes are the
// table's characters (codes below 256, line breaks included).
#include <QByteArray>
#include <QString>

inline constexpr int cVaultTableLength = 10198;

QString VaultTable_SystemFile();
QString VaultTable_DefaultFile();
// The configured path, or empty when none is set.
QString VaultTable_ConfiguredFile();
// The file to read: the configured one (even when missing), else the first of
// the default and system-wide files that exists, else empty.
QString VaultTable_Find();
// The table read as Latin-1; EFileError saying where it was looked for when no
// file is found, it cannot be read or it is not exactly cVaultTableLength bytes.
QString VaultTable_Load();

// The passphrase of pMail: 2 × its length characters of pTable from a position
// computed from every character of the address but the first (see the .cpp).
QString VaultTable_Passphrase(const QString &pTable, const QString &pMail);

// A new table: printable Latin-1 in CR LF lines, cVaultTableLength bytes.
QByteArray VaultTable_Random();
// Writes pBytes to pFile, owner read and write only; EFileError on failure.
void VaultTable_Write(const QString &pFile, const QByteArray &pBytes);
