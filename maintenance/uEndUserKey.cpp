/*
 * Turns instance credentials, a vault id and an e-mail address into an enciphered key file and
 * back, and prepares the choices offered when a key is made. Writing runs from EndUserKey_Lines
 * through EndUserKey_Bytes to EndUserKey_Write; reading runs from EndUserKey_ReadFile to
 * EndUserKey_Read. The cipher is passed in as a function, so none of this code holds a cipher key.
 * A value is known only by its line position, so the writing order and the indexes used in reading
 * must change together.
 */
#include "maintenance/uEndUserKey.h"

#include "core/uTools.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

QStringList EndUserKey_InstanceValues(const tyTessaroItsmInstance &pInstance)
{
    return {pInstance.SaaS ? QStringLiteral("-1") : QStringLiteral("0"),
            pInstance.Instance,
            pInstance.ClientID,
            pInstance.ClientSecret,
            pInstance.Username,
            pInstance.Password};
}

QString EndUserKey_VaultValue(int pVaultId)
{
    // With three zeros drawn, vault 42 becomes "00042", which EndUserKey_Read turns back into 42.
    return QString(RandomInt(20), QLatin1Char('0')) + QString::number(pVaultId);
}

QString EndUserKey_EmailValue(const QString &pEmail)
{
    // EndUserKey_Read trims these spaces away again.
    return QString(RandomInt(5), QLatin1Char(' ')) + pEmail;
}

QStringList EndUserKey_Lines(const tyTessaroItsmInstance &pInstance, int pVaultId, const QString &pEmail,
                             const tyKeyCipher &pEncrypt)
{
    QStringList lLines;
    for (const QString &lValue : EndUserKey_InstanceValues(pInstance))
        lLines << pEncrypt(lValue);
    lLines << pEncrypt(EndUserKey_VaultValue(pVaultId)) << pEncrypt(EndUserKey_EmailValue(pEmail));
    return lLines;
}

QByteArray EndUserKey_Bytes(const QStringList &pLines)
{
    QByteArray lBytes;
    // Counts to the fixed line total, not to the list's size: five strings give five filled lines
    // and three bare CR LF, and a ninth string is dropped.
    for (int i = 0; i < cEndUserKeyLines; ++i) {
        QString lLine = i < pLines.size() ? pLines.at(i) : QString();
        // A stored form is one line; a break inside it would shift every later value.
        lLine.remove(QLatin1Char('\r'));
        lLine.remove(QLatin1Char('\n'));
        // Latin-1 holds one byte per character, so the cipher's output must stay within it to
        // survive the trip; EndUserKey_Read decodes the same way.
        lBytes += lLine.toLatin1();
        lBytes += "\r\n";
    }
    return lBytes;
}

void EndUserKey_Write(const QString &pFile, const QStringList &pLines)
{
    const QFileInfo lTarget(pFile);
    // Created 0600 in the target's folder, so the rename stays on one file system.
    QTemporaryFile lTemp(lTarget.absolutePath() + QStringLiteral("/.") + lTarget.fileName() +
                         QStringLiteral(".XXXXXX"));
    if (!lTemp.open())
        throw EFileError(
            QStringLiteral("Cannot create a file in \"%1\": %2").arg(lTarget.absolutePath(), lTemp.errorString()));
    const QByteArray lBytes = EndUserKey_Bytes(pLines);
    // The flush belongs to the test because write may only fill a buffer; a full disk can show up
    // as late as the flush.
    if (lTemp.write(lBytes) != lBytes.size() || !lTemp.flush())
        throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(lTemp.fileName(), lTemp.errorString()));
    lTemp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    lTemp.close();
    // rename(2) replaces an existing key in one step; the save dialog asked nothing.
    if (std::rename(QFile::encodeName(lTemp.fileName()).constData(), QFile::encodeName(pFile).constData()) != 0)
        throw EFileError(QStringLiteral("Cannot write \"%1\".").arg(pFile));
    // The temporary name is gone after the rename, so there is nothing left to remove. Each throw
    // above leaves auto-removal on, and the destructor then deletes the unfinished file.
    lTemp.setAutoRemove(false);
}

QString EndUserKey_FileName(const QString &pEmail)
{
    QString lName = pEmail;
    // For example "a.b@c" gives "a_b_c.key".
    lName.replace(QLatin1Char('@'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    return lName + QStringLiteral(".key");
}

QString EndUserKey_WithDefaultSuffix(const QString &pFile)
{
    // An empty name stays empty, and one with a suffix of any kind is kept: "a.key" is unchanged
    // while "a" becomes "a.emvKey".
    if (pFile.isEmpty() || !QFileInfo(pFile).suffix().isEmpty())
        return pFile;
    return pFile + QLatin1Char('.') + QLatin1String(cEndUserKeySuffix);
}

tyEndUserKey EndUserKey_Read(const QByteArray &pBytes, const tyKeyCipher &pDecrypt)
{
    QStringList lValues;
    qsizetype lFrom = 0;
    // For "A\r\nB" the first pass finds the LF at 2, chops the CR and keeps "A"; the second starts
    // at 3, finds no LF, takes "B" up to the end and moves lFrom to 5, past the size of 4, which
    // ends the loop.
    while (lValues.size() < cEndUserKeyLines && lFrom <= pBytes.size()) {
        qsizetype lEnd = pBytes.indexOf('\n', lFrom);
        if (lEnd < 0)
            lEnd = pBytes.size();
        QByteArray lLine = pBytes.mid(lFrom, lEnd - lFrom);
        if (lLine.endsWith('\r'))
            lLine.chop(1);
        // A blank line never reaches the cipher; it stands for a blank value.
        lValues << (lLine.isEmpty() ? QString() : pDecrypt(QString::fromLatin1(lLine)));
        lFrom = lEnd + 1;
    }
    // A short file is filled up with blanks so that the fixed indexes 0 to 7 below are valid.
    while (lValues.size() < cEndUserKeyLines)
        lValues << QString();

    tyEndUserKey lKey;
    // Any text other than "-1", a blank one included, reads as self-hosted.
    lKey.SaaS = lValues.at(0) == QLatin1String("-1");
    lKey.Instance = lValues.at(1);
    lKey.ClientID = lValues.at(2);
    lKey.ClientSecret = lValues.at(3);
    lKey.Username = lValues.at(4);
    lKey.Password = lValues.at(5);
    bool lOk = false;
    // Base 10 is given explicitly because of the padding zeros. A number too large for an int
    // fails as text does and yields 0.
    const int lVault = lValues.at(6).trimmed().toInt(&lOk, 10);
    lKey.VaultId = lOk ? lVault : 0;
    lKey.Email = lValues.at(7).trimmed().toLower();
    return lKey;
}

tyEndUserKey EndUserKey_ReadFile(const QString &pFile, const tyKeyCipher &pDecrypt)
{
    QFile lFile(pFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read the key file \"%1\": %2").arg(pFile, lFile.errorString()));
    // Eight stored forms are a few kilobytes; more is not a key.
    return EndUserKey_Read(lFile.read(1 << 20), pDecrypt);
}

QStringList EndUserKey_KnownAddresses(const tyEndUsers &pEndUsers, const tyOperators &pOperators)
{
    QStringList lKnown;
    for (const tyEndUser &lUser : pEndUsers)
        if (lUser.status == QLatin1String("ACTIVE"))
            lKnown << lUser.email.toLower();
    for (const tyOperator &lOperator : pOperators)
        if (lOperator.status == QLatin1String("ACTIVE"))
            lKnown << lOperator.email.toLower();
    // The order is a precondition of the binary search in EndUserKey_AddressAccepted. Addresses
    // are lower-cased before this, so two spellings of one address collapse into a single entry.
    lKnown.sort();
    lKnown.removeDuplicates();
    return lKnown;
}

bool EndUserKey_AddressAccepted(const QString &pText, const QStringList &pKnown)
{
    const QString lAddress = pText.trimmed();
    if (!IsValidEmail(lAddress))
        return false;
    // Case-insensitive as the dialog's list; index 0 is found like any other.
    return std::binary_search(pKnown.cbegin(), pKnown.cend(), lAddress.toLower());
}

QStringList EndUserKey_VaultOrganizations(const tyObjects &pVaults)
{
    QStringList lNames;
    for (const tyObject &lVault : pVaults)
        lNames << lVault.organization.name;
    lNames.sort();
    lNames.removeDuplicates();
    return lNames;
}

QStringList EndUserKey_Vaults(const tyObjects &pVaults, const QString &pOrganization)
{
    QStringList lRefs;
    for (const tyObject &lVault : pVaults)
        if (lVault.organization.name == pOrganization && !lRefs.contains(lVault._reference))
            lRefs << lVault._reference;
    return lRefs;
}

int EndUserKey_VaultId(const tyObjects &pVaults, const QString &pOrganization, const QString &pReference)
{
    // The loop does not stop at a match, so a later vault replaces an earlier one: ids 4 and 9
    // under the same reference give 9.
    int lId = -1;
    for (const tyObject &lVault : pVaults)
        if (lVault.organization.name == pOrganization && lVault._reference == pReference)
            lId = lVault.id;
    return lId;
}
