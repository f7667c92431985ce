/*
 * Finds, reads, creates and writes the text table from which a user's passphrase is cut. Loading
 * follows the search order and accepts only a file of the exact length; the caller keeps the text
 * and passes it back for each cut. Cutting counts characters, so one byte of the file must stay
 * one character of the text. The functions share no state of their own.
 */
#include "mwtool/uVaultTable.h"

#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cstdlib>

using namespace Qt::StringLiterals;

QString VaultTable_SystemFile()
{
    return u"/etc/zendrak/zdkTessaroITSM/TessaroITSM.vaulttable"_s;
}

QString VaultTable_DefaultFile()
{
    return KnownFolders::settingsFolderPath() + u"TessaroITSM.vaulttable"_s;
}

QString VaultTable_ConfiguredFile()
{
    if (!QFileInfo::exists(Cipher::settingsFile()))
        return {};
    return IniFile(Cipher::settingsFile()).readString(u"Cipher"_s, u"VaultTableFile"_s).trimmed();
}

QString VaultTable_Find()
{
    // A configured file that is missing is an error, not a reason to take another table.
    const QString lConfigured = VaultTable_ConfiguredFile();
    if (!lConfigured.isEmpty())
        return lConfigured;
    if (QFileInfo::exists(VaultTable_DefaultFile()))
        return VaultTable_DefaultFile();
    if (QFileInfo::exists(VaultTable_SystemFile()))
        return VaultTable_SystemFile();
    return {};
}

QString VaultTable_Load()
{
    const QString lFile = VaultTable_Find();
    // VaultTable_Find can return a configured path that does not exist, so existence is tested
    // here too. The message then names that path alone instead of the two usual places.
    if (lFile.isEmpty() || !QFileInfo::exists(lFile)) {
        const QString lLooked =
            lFile.isEmpty() ? VaultTable_DefaultFile() + u" or "_s + VaultTable_SystemFile() : lFile;
        throw EFileError(u"No vault table found (looked for %1): the users' passwords cannot be checked. Copy the "
                         "vault table of the installation there, or name it with key VaultTableFile of section "
                         "[Cipher] in %2."_s.arg(lLooked, Cipher::settingsFile()));
    }
    QFile lTable(lFile);
    if (!lTable.open(QIODevice::ReadOnly))
        throw EFileError(u"The vault table %1 cannot be read: %2"_s.arg(lFile, lTable.errorString()));
    // One byte more than the table tells a longer file from a right one.
    const QByteArray lBytes = lTable.read(cVaultTableLength + 1);
    if (lBytes.size() != cVaultTableLength)
        throw EFileError(
            u"The vault table %1 is not usable: it must hold exactly %2 bytes (line breaks included)."_s.arg(lFile).arg(
                cVaultTableLength));
    return QString::fromLatin1(lBytes);
}

QString VaultTable_Passphrase(const QString &pTable, const QString &pMail)
{
    // Stored entries depend on this rule as it stands: the first character never
    // counts, and the position one past the last character counts as code 0.
    const qsizetype n = pMail.size();
    // Starts at 1, subtracts the codes at odd positions and adds those at even ones, counted from
    // 0. For "ab@c": 1 - 98 + 64 - 99 + 0 = -132, so 8 characters are cut from the 132nd on.
    long long lIndex = 1;
    for (qsizetype k = 1; k <= n; ++k) {
        const int lCode = k < n ? pMail.at(k).unicode() : 0;
        lIndex += k % 2 == 1 ? -lCode : lCode;
    }
    lIndex = std::llabs(lIndex);
    // Positions in the table count from 1, so 0 needs a substitute: "aba" gives 1 - 98 + 97 - 0 =
    // 0 and is cut from the first character.
    if (lIndex == 0)
        lIndex = 1;
    // A position past the end gives an empty passphrase. One close to the end gives fewer than 2 ×
    // n characters, because mid stops where the table does.
    if (lIndex > pTable.size())
        return {};
    return pTable.mid(lIndex - 1, 2 * n);
}

QByteArray VaultTable_Random()
{
    // Printable characters only (32-126, 160-255): the passphrase travels in a text body.
    QByteArray lBytes;
    lBytes.reserve(cVaultTableLength);
    QRandomGenerator *lRandom = QRandomGenerator::system();
    while (lBytes.size() < cVaultTableLength) {
        // 98 characters and a line break make 100 bytes. The 10198 bytes are 101 such lines and a
        // last one of 98 characters without a break.
        if (lBytes.size() % 100 == 98 && lBytes.size() + 2 <= cVaultTableLength) {
            lBytes += "\r\n";
            continue;
        }
        const int lCode = int(lRandom->bounded(95 + 96));
        lBytes += char(lCode < 95 ? 32 + lCode : 160 + lCode - 95);
    }
    return lBytes;
}

void VaultTable_Write(const QString &pFile, const QByteArray &pBytes)
{
    QDir().mkpath(QFileInfo(pFile).absolutePath());
    // QSaveFile replaces pFile only at commit, so a failure leaves an existing table as it was.
    // Commit also fails after a failed write, which is why the result of write is not tested.
    QSaveFile lFile(pFile);
    if (!lFile.open(QIODevice::WriteOnly))
        throw EFileError(u"The vault table %1 cannot be written: %2"_s.arg(pFile, lFile.errorString()));
    lFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    lFile.write(pBytes);
    if (!lFile.commit())
        throw EFileError(u"The vault table %1 cannot be written: %2"_s.arg(pFile, lFile.errorString()));
    KnownFolders::makePrivate(pFile);
}
