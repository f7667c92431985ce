// The tickets configuration file (.tkt): an INI file with the window's fields.
#include "tickets/uTicketsConfig.h"

#include "app/uMain.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "tickets/uTicketsTrace.h"
#include "ui_uTicketsConfig.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kTessaro = QStringLiteral("TessaroITSM");
const QString kSmtp = QStringLiteral("SMTPserver");
const QString kOrgas = QStringLiteral("SelectedOrganizations");
const QString kTeams = QStringLiteral("SelectedTeams");
const QString kFilter = QStringLiteral("Filter");
const QString kRecipients = QStringLiteral("Recipients");
const QString kNb = QStringLiteral("Nb");

QString Key(const char *pWord, int pIndex)
{
    return QLatin1String(pWord) + QString::number(pIndex);
}

// Nb read back, never below 0 nor past what a file can sensibly hold.
int ReadNb(const IniFile &pIni, const QString &pSection)
{
    return qBound(0, pIni.readInteger(pSection, kNb, 0), 100000);
}

QString Encrypt(const QString &pText)
{
    if (!frmMain)
        throw EZdkError(QStringLiteral("The stored-secret cipher needs the main window."));
    return frmMain->Encrypt(pText);
}

QString Decrypt(const QString &pText)
{
    if (pText.isEmpty())
        return {};
    if (!frmMain)
        throw EZdkError(QStringLiteral("The stored-secret cipher needs the main window."));
    return frmMain->Decrypt(pText);
}

void WritePairs(IniFile &pIni, const QString &pSection, const QVector<std::pair<int, QString>> &pEntries)
{
    pIni.writeInteger(pSection, kNb, int(pEntries.size()));
    for (int i = 0; i < pEntries.size(); ++i) {
        pIni.writeInteger(pSection, Key("id", i), pEntries.at(i).first);
        pIni.writeString(pSection, Key("name", i), pEntries.at(i).second);
    }
}

} // namespace

void TfrmTicketsConfig::SaveTicketsConfig(const QString &pFileName)
{
    TTicketsTrace trace("SaveTicketsConfig");
    // The file holds enciphered secrets: only its owner reads it.
    if (!QFileInfo::exists(pFileName)) {
        QFile f(pFileName);
        if (!f.open(QIODevice::WriteOnly))
            throw EFileError(QStringLiteral("Cannot create the file %1: %2").arg(pFileName, f.errorString()));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    IniFile ini(pFileName);
    ini.beginBatch();
    ini.writeString(kTessaro, QStringLiteral("Guid"), FInstance.Guid);
    ini.writeString(kTessaro, QStringLiteral("DisplayName"), FInstance.DisplayName);
    ini.writeString(kTessaro, QStringLiteral("SaaS"), FInstance.SaaS ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kTessaro, QStringLiteral("Instance"), FInstance.Instance);
    ini.writeString(kTessaro, QStringLiteral("ClientID"), FInstance.ClientID);
    ini.writeString(kTessaro, QStringLiteral("ClientSecret"), Encrypt(FInstance.ClientSecret));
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
    pairs.clear();
    for (const tyTeam &t : FSelectedTeams)
        pairs.append({t.id, t.name});
    WritePairs(ini, kTeams, pairs);

    ini.writeInteger(kFilter, QStringLiteral("NbMinutes"), FNbMinutes);
    ini.writeInteger(kFilter, QStringLiteral("NbDays"), FNbDays);
    ini.writeInteger(kFilter, kNb, int(FIgnoredStatus.size()));
    for (int i = 0; i < FIgnoredStatus.size(); ++i) {
        ini.writeInteger(kFilter, Key("id", i), FIgnoredStatus.at(i).id);
        ini.writeString(kFilter, Key("SubType", i), FIgnoredStatus.at(i).SubType);
        ini.writeString(kFilter, Key("Reference", i), FIgnoredStatus.at(i)._reference);
    }

    ini.writeString(kRecipients, QStringLiteral("To"), FRecipientTo);
    ini.writeString(kRecipients, QStringLiteral("Cc"), FRecipientCc);

    for (const tyHtmlFragment &f : cHtmlFragments) {
        const QString section = QLatin1String(f.Section);
        const QStringList &lines = FHtmlTexts.*f.Member;
        ini.writeInteger(section, kNb, int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            ini.writeString(section, QString::number(i), lines.at(i));
    }
    ini.commitBatch();
}

void TfrmTicketsConfig::LoadTicketsConfig(const QString &pFileName)
{
    TTicketsTrace trace("LoadTicketsConfig");
    // A file that is there but cannot be read is an error, not an empty configuration.
    if (QFileInfo::exists(pFileName)) {
        QFile f(pFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot read the tickets file %1: %2").arg(pFileName, f.errorString()));
        if (f.readAll().contains('\0'))
            throw EFileError(QStringLiteral("The tickets file %1 is not a text file.").arg(pFileName));
    }
    const IniFile ini(pFileName);

    // Everything is read before any field changes, so a failure leaves the window as it was.
    tyTessaroItsmInstance inst;
    inst.Guid = ini.readString(kTessaro, QStringLiteral("Guid"));
    inst.DisplayName = ini.readString(kTessaro, QStringLiteral("DisplayName"));
    inst.SaaS = ini.readBool(kTessaro, QStringLiteral("SaaS"), false);
    inst.Instance = ini.readString(kTessaro, QStringLiteral("Instance"));
    inst.ClientID = ini.readString(kTessaro, QStringLiteral("ClientID"));
    inst.ClientSecret = Decrypt(ini.readString(kTessaro, QStringLiteral("ClientSecret")));

    tySMTPserver smtp;
    smtp.Server = ini.readString(kSmtp, QStringLiteral("Server"));
    smtp.Port = ini.readInteger(kSmtp, QStringLiteral("Port"), 25);
    smtp.UseSSL = ini.readBool(kSmtp, QStringLiteral("UseSSL"), true);
    smtp.UserName = ini.readString(kSmtp, QStringLiteral("UserName"));
    smtp.Password = Decrypt(ini.readString(kSmtp, QStringLiteral("Password")));
    smtp.DefaultTo = ini.readString(kSmtp, QStringLiteral("DefaultTo"));
    smtp.DefaultCC = ini.readString(kSmtp, QStringLiteral("DefaultCC"));

    QStringList orgaNames;
    for (int i = 0, n = ReadNb(ini, kOrgas); i < n; ++i)
        orgaNames << ini.readString(kOrgas, Key("name", i));
    tyTeams teams(ReadNb(ini, kTeams));
    for (int i = 0; i < teams.size(); ++i) {
        teams[i].id = ini.readInteger(kTeams, Key("id", i), -1);
        teams[i].name = ini.readString(kTeams, Key("name", i));
    }
    const int nbMinutes = ini.readInteger(kFilter, QStringLiteral("NbMinutes"), 15);
    const int nbDays = ini.readInteger(kFilter, QStringLiteral("NbDays"), 14);
    tyTicketStatuts ignored(ReadNb(ini, kFilter));
    for (int i = 0; i < ignored.size(); ++i) {
        ignored[i].id = ini.readInteger(kFilter, Key("id", i), -1);
        ignored[i].SubType = ini.readString(kFilter, Key("SubType", i));
        ignored[i]._reference = ini.readString(kFilter, Key("Reference", i));
    }
    const QString to = ini.readString(kRecipients, QStringLiteral("To"));
    const QString cc = ini.readString(kRecipients, QStringLiteral("Cc"));
    tyHtmlTexts texts;
    for (const tyHtmlFragment &f : cHtmlFragments) {
        const QString section = QLatin1String(f.Section);
        QStringList &lines = texts.*f.Member;
        for (int i = 0, n = ReadNb(ini, section); i < n; ++i)
            lines << ini.readString(section, QString::number(i));
    }

    FInstance = inst;
    if (!FAuto) {
        const int index = ui->cbInstance->findText(FInstance.DisplayName, Qt::MatchExactly);
        ui->cbInstance->setCurrentIndex(index);
    }
    TessaroITSM->SetInstance(FInstance);
    FSMTPserver = smtp;
    FSelectedOrganizations.clear();
    for (const QString &name : orgaNames)
        FSelectedOrganizations.append(TessaroITSM->GetOrganizationByName(name));
    FSelectedTeams = teams;
    FNbMinutes = nbMinutes;
    FNbDays = nbDays;
    FIgnoredStatus = ignored;
    FRecipientTo = to;
    FRecipientCc = cc;
    FHtmlTexts = texts;
}
