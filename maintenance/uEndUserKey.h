#pragma once
// The end-user key file: what the maintenance-window tool needs to reach the
// service instance and to know its user, each value enciphered on a line of
// its own. The workbench writes it, the tool reads it; both go through here.
//
// Eight lines, each ended by CR LF, no byte-order mark:
//   1 "-1" hosted / "0" self-hosted   5 API user name
//   2 instance name or host           6 API password
//   3 client id                       7 vault id after 0 to 19 "0"s
//   4 client secret                   8 e-mail after 0 to 4 spaces
// A blank value gives an empty line. The padding makes two keys of the same
// values differ in length.
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesService.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

inline constexpr int cEndUserKeyLines = 8;

// What a key carries, deciphered.
struct tyEndUserKey
{
    bool SaaS = false;
    QString Instance;
    QString ClientID;
    QString ClientSecret;
    QString Username;
    QString Password;
    int VaultId = 0;
    QString Email;
};

// The stored-secret cipher, one value at a time (blank clear text -> empty line).
using tyKeyCipher = std::function<QString(const QString &)>;

// ---- writing -------------------------------------------------------------------
// The clear texts of lines 1 to 6.
QStringList EndUserKey_InstanceValues(const tyTessaroItsmInstance &pInstance);
// The clear text of line 7: the id after a random number (0 to 19) of "0"s.
QString EndUserKey_VaultValue(int pVaultId);
// The clear text of line 8: the address as typed after 0 to 4 spaces.
QString EndUserKey_EmailValue(const QString &pEmail);
// The eight enciphered lines of a key.
QStringList EndUserKey_Lines(const tyTessaroItsmInstance &pInstance, int pVaultId, const QString &pEmail,
                             const tyKeyCipher &pEncrypt);
// The file's bytes: each line (line breaks inside a value dropped) ended by CR LF.
QByteArray EndUserKey_Bytes(const QStringList &pLines);
// Writes the file readable by its owner only, through a temporary file and a
// rename, so a failed write never leaves half a key. Raises EFileError.
void EndUserKey_Write(const QString &pFile, const QStringList &pLines);
// The proposed file name: every "@" and "." of the address made "_", then ".key".
QString EndUserKey_FileName(const QString &pEmail);
// The default suffix of the save dialog, added to a name typed without one.
inline constexpr char cEndUserKeySuffix[] = "emvKey";
QString EndUserKey_WithDefaultSuffix(const QString &pFile);

// ---- reading -------------------------------------------------------------------
// Reads a key: lines end with CR LF or LF alone, lines past the eighth are
// ignored, missing ones read empty. Line 7 is a decimal number (leading zeros
// are not octal), 0 when it is not one; line 8 is trimmed and lower-cased.
tyEndUserKey EndUserKey_Read(const QByteArray &pBytes, const tyKeyCipher &pDecrypt);
// Raises EFileError when the file cannot be read.
tyEndUserKey EndUserKey_ReadFile(const QString &pFile, const tyKeyCipher &pDecrypt);

// ---- choices of the key dialog -----------------------------------------------------
// The lower-cased addresses of the ACTIVE end users and operators, sorted, each once.
QStringList EndUserKey_KnownAddresses(const tyEndUsers &pEndUsers, const tyOperators &pOperators);
// A trimmed address that is valid and one of pKnown (as EndUserKey_KnownAddresses makes it).
bool EndUserKey_AddressAccepted(const QString &pText, const QStringList &pKnown);
// The organisations that own a vault, sorted, each once.
QStringList EndUserKey_VaultOrganizations(const tyObjects &pVaults);
// The references of pOrganization's vaults, in list order, each once.
QStringList EndUserKey_Vaults(const tyObjects &pVaults, const QString &pOrganization);
// The id of the last vault of pOrganization with that reference, -1 when none.
int EndUserKey_VaultId(const tyObjects &pVaults, const QString &pOrganization, const QString &pReference);
