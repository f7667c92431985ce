// The tickets configuration file (.tkt): an INI file with the window's fields.
#include "tickets/uTicketsConfig.h"

#include "app/uMain.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/Cipher.h"
#include "platform/IniFile.h"
#include "tickets/uTicketsTrace.h"
#include "ui_uTicketsConfig.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

const QString kTessaro = QStringLiteral("TessaroITSM");
const QString kSmtp = QStringLiteral("SMTPserver");
const QString kOrgas = QStringLiteral("SelectedOrganizations");
const QString kTeams = QStringLiteral("SelectedTeams");
const QString kFilter = QStringLiteral("Filter");
const QString kRecipients = QStringLiteral("Recipients");
// The count key shared by the organisation, team, filter and fragment sections; TTktReader::Count
// reads it back.
const QString kNb = QStringLiteral("Nb");

// Builds the key of one list entry: Key("id", 3) gives "id3". Count puts its keys together in the
// same way, so the two must change together.
QString Key(const char *pWord, int pIndex)
{
    return QLatin1String(pWord) + QString::number(pIndex);
}

// Ceilings of the counts: a real follow-up selects far fewer organisations,
// teams and statuses, and its fragments far fewer lines; past them a damaged
// file would cost one service call per organisation for nothing.
constexpr int cMaxEntries = 1000;
constexpr int cMaxLines = 10000;
// The delays, up to a hundred years.
constexpr int cMaxMinutes = 100 * 366 * 24 * 60;
// This gives 36600 days, and the minutes above come to 52704000, so both ceilings fit an int.
constexpr int cMaxDays = 100 * 366;

// Reads one tickets file: every failure names the file and what is wrong in it.
class TTktReader
{
public:
    TTktReader(const QString &pFileName, const IniFile &pIni) : FFile(pFileName), FIni(pIni) {}

    // Absent or not a number: the default; a number outside [pMin, pMax]: an error.
    int Number(const QString &pSection, const QString &pKey, int pDefault, int pMin, int pMax) const
    {
        // The raw text is kept beside the parsed value because it decides how the number is read
        // and is quoted in the error message.
        const QString lText = FIni.readString(pSection, pKey);
        QStringView lDigits(lText);
        const bool lNegative = lDigits.startsWith(u'-');
        // The sign is cut off so that the digit test sees digits alone: "-12" is tested as "12". A
        // lone "+" or "-" leaves nothing and does not count as decimal.
        if (lNegative || lDigits.startsWith(u'+'))
            lDigits = lDigits.mid(1);
        const bool lDecimal = !lDigits.isEmpty() && std::all_of(lDigits.begin(), lDigits.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        // Other forms (hexadecimal, words) read as the settings files always read them.
        bool lOk = !lDecimal;
        // Digits too long for 64 bits make toLongLong clear lOk, so they end in the range error
        // below instead of turning into the default. On the other path lOk is already true and
        // readInteger supplies the value, the default included.
        qlonglong lValue = lDecimal ? lDigits.toLongLong(&lOk) : FIni.readInteger(pSection, pKey, pDefault);
        // Just the decimal path lost its sign above; readInteger has seen the whole text, so its
        // result must not be negated again.
        if (lNegative && lDecimal)
            lValue = -lValue;
        // The default passes through this test too, so a caller's default has to lie within its
        // own bounds. With the port's bounds of 1 to 65535, "70000" fails here and "25" passes.
        if (!lOk || lValue < pMin || lValue > pMax)
            throw EFileError(QStringLiteral("The tickets file %1 is not valid: [%2] %3=%4 is out of range (%5 to %6).")
                                 .arg(FFile, pSection, pKey, lText)
                                 .arg(pMin)
                                 .arg(pMax));
        // Both bounds are ints, so a value that got this far fits and the narrowing loses nothing.
        return int(lValue);
    }

    // A count, with every key of each entry it announces present in the file.
    int Count(const QString &pSection, const QStringList &pWords, int pMax) const
    {
        // Without an Nb key the count is 0 and the list is empty. With Nb=2 and the words id and
        // name, the loop asks for id0, name0, id1 and name1, and the first one missing throws.
        // Callers can then read the entries without testing for presence.
        const int lCount = Number(pSection, kNb, 0, 0, pMax);
        for (int i = 0; i < lCount; ++i)
            for (const QString &lWord : pWords)
                if (!FIni.valueExists(pSection, lWord + QString::number(i)))
                    throw EFileError(QStringLiteral("The tickets file %1 is cut short: [%2] announces %3 entries, "
                                                    "and the key \"%4\" is missing.")
                                         .arg(FFile, pSection)
                                         .arg(lCount)
                                         .arg(lWord + QString::number(i)));
        return lCount;
    }

    // Without the right passphrase a secret deciphers to noise, which must never reach a server.
    QString Secret(const QString &pSection, const QString &pKey, const QString &pInstance) const
    {
        const QString lStored = FIni.readString(pSection, pKey);
        // An empty entry means that no secret was stored, so it is returned before the main window
        // or a passphrase is needed.
        if (lStored.isEmpty())
            return {};
        if (!frmMain)
            throw EZdkError(QStringLiteral("The stored-secret cipher needs the main window."));
        // The messages give the place of the secret, not its stored or deciphered text.
        const QString lWhere = QStringLiteral("[%1] %2 of the tickets file %3 (instance \"%4\")")
                                   .arg(pSection, pKey, FFile, pInstance);
        // A passphrase that cannot be used at all is told apart here from one that is usable but
        // does not match, which shows up after Decrypt.
        if (!frmMain->SecretsReadable()) {
            const QString lWhy = frmMain->PassphraseStatus().Message;
            throw EFileError(QStringLiteral("%1 cannot be deciphered: %2")
                                 .arg(lWhere, lWhy.isEmpty() ? QStringLiteral("no passphrase is set up here.") : lWhy));
        }
        const QString lClear = frmMain->Decrypt(lStored);
        // Characters outside the cipher alphabet show that the text was deciphered with the wrong
        // passphrase or was damaged.
        if (!Cipher::inCipherAlphabet(lClear))
            throw EFileError(QStringLiteral("%1 does not decipher with this installation's passphrase: it was "
                                            "enciphered with another one, or it is damaged.")
                                 .arg(lWhere));
        return lClear;
    }

private:
    QString FFile;
    // Held by reference: the IniFile must outlive the reader. LoadTicketsConfig declares it first,
    // so it is destroyed last.
    const IniFile &FIni;
};

QString Encrypt(const QString &pText)
{
    // The cipher lives in the main window, so saving a configuration without one throws, as
    // reading a stored secret does in TTktReader::Secret.
    if (!frmMain)
        throw EZdkError(QStringLiteral("The stored-secret cipher needs the main window."));
    return frmMain->Encrypt(pText);
}

// Writes the layout that Count checks on loading. The entries (7, North) and (9, South) become
// Nb=2, id0=7, name0=North, id1=9 and name1=South. Reading stops at Nb, so keys with higher
// indexes left by a longer list are not read.
void WritePairs(IniFile &pIni, const QString &pSection, const QVector<std::pair<int, QString>> &pEntries)
{
    pIni.writeInteger(pSection, kNb, int(pEntries.size()));
    for (int i = 0; i < pEntries.size(); ++i) {
        pIni.writeInteger(pSection, Key("id", i), pEntries.at(i).first);
        pIni.writeString(pSection, Key("name", i), pEntries.at(i).second);
    }
}

} // namespace

// Writes the window's fields under the sections and keys that LoadTicketsConfig reads; a key
// renamed on one side must be renamed on the other. The mail server password and the client secret
// go through Encrypt, the other values are written as they are.
void TfrmTicketsConfig::SaveTicketsConfig(const QString &pFileName)
{
    TTicketsTrace trace("SaveTicketsConfig");
    // The file holds enciphered secrets: only its owner reads it.
    if (!QFileInfo::exists(pFileName)) {
        QFile f(pFileName);
        if (!f.open(QIODevice::WriteOnly))
            throw EFileError(QStringLiteral("Cannot create the file %1: %2").arg(pFileName, f.errorString()));
        // The rights are set while the file is still empty, before any secret is written. The end
        // of the block closes f, and IniFile then works on the same path.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    IniFile ini(pFileName);
    // The writes from here to commitBatch form one batch. An exception on the way, for example
    // from Encrypt, leaves commitBatch uncalled.
    ini.beginBatch();
    ini.writeString(kTessaro, QStringLiteral("Guid"), FInstance.Guid);
    ini.writeString(kTessaro, QStringLiteral("DisplayName"), FInstance.DisplayName);
    ini.writeString(kTessaro, QStringLiteral("SaaS"), FInstance.SaaS ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kTessaro, QStringLiteral("Instance"), FInstance.Instance);
    ini.writeString(kTessaro, QStringLiteral("ClientID"), FInstance.ClientID);
    ini.writeString(kTessaro, QStringLiteral("ClientSecret"), Encrypt(FInstance.ClientSecret));
    // The user name and password of this section are written empty, and LoadTicketsConfig does not
    // read them.
    ini.writeString(kTessaro, QStringLiteral("Username"), QString());
    ini.writeString(kTessaro, QStringLiteral("Password"), QString());

    ini.writeString(kSmtp, QStringLiteral("Server"), FSMTPserver.Server);
    ini.writeInteger(kSmtp, QStringLiteral("Port"), FSMTPserver.Port);
    ini.writeString(kSmtp, QStringLiteral("UseSSL"), FSMTPserver.UseSSL ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kSmtp, QStringLiteral("UserName"), FSMTPserver.UserName);
    ini.writeString(kSmtp, QStringLiteral("Password"), Encrypt(FSMTPserver.Password));
    ini.writeString(kSmtp, QStringLiteral("DefaultTo"), FSMTPserver.DefaultTo);
    ini.writeString(kSmtp, QStringLiteral("DefaultCC"), FSMTPserver.DefaultCC);

    QVector<std::pair<int, QString>> pairs;
    for (const tyOrganization &o : FSelectedOrganizations)
        pairs.append({o.id, o.name});
    WritePairs(ini, kOrgas, pairs);
    // The same vector serves both lists: without this clear the organisations would be written
    // again among the teams.
    pairs.clear();
    for (const tyTeam &t : FSelectedTeams)
        pairs.append({t.id, t.name});
    WritePairs(ini, kTeams, pairs);

    ini.writeInteger(kFilter, QStringLiteral("NbMinutes"), FNbMinutes);
    ini.writeInteger(kFilter, QStringLiteral("NbDays"), FNbDays);
    // Nb counts the ignored statuses alone; the two delays share the section but stand outside the
    // count.
    ini.writeInteger(kFilter, kNb, int(FIgnoredStatus.size()));
    for (int i = 0; i < FIgnoredStatus.size(); ++i) {
        ini.writeInteger(kFilter, Key("id", i), FIgnoredStatus.at(i).id);
        ini.writeString(kFilter, Key("SubType", i), FIgnoredStatus.at(i).SubType);
        ini.writeString(kFilter, Key("Reference", i), FIgnoredStatus.at(i)._reference);
    }

    ini.writeString(kRecipients, QStringLiteral("To"), FRecipientTo);
    ini.writeString(kRecipients, QStringLiteral("Cc"), FRecipientCc);

    // The cHtmlFragments table ties an INI section to a member of FHtmlTexts and drives saving and
    // loading alike, so a fragment entered there is handled on both sides. Lines are stored under
    // their bare index: "0", "1" and so on.
    for (const tyHtmlFragment &f : cHtmlFragments) {
        const QString section = QLatin1String(f.Section);
        const QStringList &lines = FHtmlTexts.*f.Member;
        ini.writeInteger(section, kNb, int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            ini.writeString(section, QString::number(i), lines.at(i));
    }
    ini.commitBatch();
}

// Works in three stages: the raw bytes are checked, the values are read into locals, and the
// locals are then copied to the fields. A file that does not exist skips the first stage, and
// missing keys take the defaults given below.
void TfrmTicketsConfig::LoadTicketsConfig(const QString &pFileName)
{
    TTicketsTrace trace("LoadTicketsConfig");
    // A file that is there but cannot be read is an error, not an empty configuration.
    if (QFileInfo::exists(pFileName)) {
        QFile f(pFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot read the tickets file %1: %2").arg(pFileName, f.errorString()));
        const QByteArray bytes = f.readAll();
        // A UTF-16 file has a zero byte beside each ASCII character, so it is refused here as
        // well.
        if (bytes.contains('\0'))
            throw EFileError(QStringLiteral("The tickets file %1 is not a text file.").arg(pFileName));
        // Every line the programs write ends with a line break: without one the last line was cut.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            throw EFileError(QStringLiteral("The tickets file %1 is cut short: its last line is incomplete.")
                                 .arg(pFileName));
    }
    const IniFile ini(pFileName);
    const TTktReader tkt(pFileName, ini);

    // Everything is read before any field changes, so a failure leaves the window as it was.
    tyTessaroItsmInstance inst;
    inst.Guid = ini.readString(kTessaro, QStringLiteral("Guid"));
    inst.DisplayName = ini.readString(kTessaro, QStringLiteral("DisplayName"));
    inst.SaaS = ini.readBool(kTessaro, QStringLiteral("SaaS"), false);
    inst.Instance = ini.readString(kTessaro, QStringLiteral("Instance"));
    inst.ClientID = ini.readString(kTessaro, QStringLiteral("ClientID"));
    // DisplayName has to be read before this line, because the error messages of Secret use it to
    // name the instance.
    inst.ClientSecret = tkt.Secret(kTessaro, QStringLiteral("ClientSecret"), inst.DisplayName);

    tySMTPserver smtp;
    smtp.Server = ini.readString(kSmtp, QStringLiteral("Server"));
    smtp.Port = tkt.Number(kSmtp, QStringLiteral("Port"), 25, 1, 65535);
    smtp.UseSSL = ini.readBool(kSmtp, QStringLiteral("UseSSL"), true);
    smtp.UserName = ini.readString(kSmtp, QStringLiteral("UserName"));
    smtp.Password = tkt.Secret(kSmtp, QStringLiteral("Password"), inst.DisplayName);
    smtp.DefaultTo = ini.readString(kSmtp, QStringLiteral("DefaultTo"));
    smtp.DefaultCC = ini.readString(kSmtp, QStringLiteral("DefaultCC"));

    // Just the names are kept: Count insists that the ids are present, but the organisations are
    // looked up again by name once the instance is set.
    QStringList orgaNames;
    const QStringList pair = {QStringLiteral("id"), QStringLiteral("name")};
    for (int i = 0, n = tkt.Count(kOrgas, pair, cMaxEntries); i < n; ++i)
        orgaNames << ini.readString(kOrgas, Key("name", i));
    // The vector is sized from the checked count. Teams keep their stored ids, unlike the
    // organisations.
    tyTeams teams(tkt.Count(kTeams, pair, cMaxEntries));
    for (int i = 0; i < teams.size(); ++i) {
        // The key is known to exist, so the default of -1 applies to text that is not a number; -1
        // is also the lowest value accepted.
        teams[i].id = tkt.Number(kTeams, Key("id", i), -1, -1, INT_MAX);
        teams[i].name = ini.readString(kTeams, Key("name", i));
    }
    const int nbMinutes = tkt.Number(kFilter, QStringLiteral("NbMinutes"), 15, 0, cMaxMinutes);
    const int nbDays = tkt.Number(kFilter, QStringLiteral("NbDays"), 14, 0, cMaxDays);
    tyTicketStatuts ignored(
        tkt.Count(kFilter, {QStringLiteral("id"), QStringLiteral("SubType"), QStringLiteral("Reference")}, cMaxEntries));
    for (int i = 0; i < ignored.size(); ++i) {
        ignored[i].id = tkt.Number(kFilter, Key("id", i), -1, -1, INT_MAX);
        ignored[i].SubType = ini.readString(kFilter, Key("SubType", i));
        ignored[i]._reference = ini.readString(kFilter, Key("Reference", i));
    }
    const QString to = ini.readString(kRecipients, QStringLiteral("To"));
    const QString cc = ini.readString(kRecipients, QStringLiteral("Cc"));
    tyHtmlTexts texts;
    for (const tyHtmlFragment &f : cHtmlFragments) {
        const QString section = QLatin1String(f.Section);
        // A reference into texts, so the lines appended below land in the matching member.
        QStringList &lines = texts.*f.Member;
        // The single empty word makes Count look for the bare indexes "0", "1" and so on, as
        // SaveTicketsConfig writes them.
        for (int i = 0, n = tkt.Count(section, {QString()}, cMaxLines); i < n; ++i)
            lines << ini.readString(section, QString::number(i));
    }

    FInstance = inst;
    if (!FAuto) {
        // findText gives -1 for a name that is not in the list, and setCurrentIndex(-1) then
        // leaves the box without a selection. In automatic mode the box is left alone.
        const int index = ui->cbInstance->findText(FInstance.DisplayName, Qt::MatchExactly);
        ui->cbInstance->setCurrentIndex(index);
    }
    // Must come before GetOrganizationByName, so that the names are looked up in the instance just
    // loaded and not in the one set before.
    TessaroITSM->SetInstance(FInstance);
    FSMTPserver = smtp;
    FSelectedOrganizations.clear();
    for (const QString &name : orgaNames)
        FSelectedOrganizations.append(TessaroITSM->GetOrganizationByName(name));
    FSelectedTeams = teams;
    FNbMinutes = nbMinutes;
    FNbDays = nbDays;
    FIgnoredStatus = ignored;
    // If either recipient text is filled, Mail_Recipients uses the fixed lists; if both are empty,
    // it works the recipients out from the tickets.
    FRecipientTo = to;
    FRecipientCc = cc;
    FHtmlTexts = texts;
}
