// The late-tickets follow-up: the .tkt file, selections and fetches, the mail
// and its cells, recipients, and the two store dialogs.
#include "../service/ServiceTestKit.h"
#include "SmtpSink.h"
#include "TicketsTestKit.h"
#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "tickets/uTicketsConfig.h"
#include "tickets/uTicketsStatuses.h"
#include "ui_uTicketsConfig.h"

#include <QApplication>
#include <QListWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Reads a whole file as UTF-8 for comparisons. The result of open is not looked at: a file that is
// not there gives an empty string, so the test fails at its own check on the contents.
QString Text(const QString &pFile)
{
    QFile f(pFile);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Replaces the file with exactly these bytes. Without the Text flag no line end is converted and a
// zero byte goes through, which unreadableFileChangesNothing needs. Truncate lets the rows of a
// data-driven test reuse one file name without a longer earlier row leaving its tail behind.
void Write(const QString &pFile, const QByteArray &pText)
{
    QFile f(pFile);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(pText);
}

// Turns the JSON that Ticket() builds for the fake service into the program's own ticket, so the
// mail tests can fill FTickets without a fetch. The parameter is const, so operator[] cannot add a
// key: every key read here has to be present in the JSON. Fields not copied, tenExchangesAdded
// among them, keep the defaults of tyTicket.
tyTicket T(const json &pJson)
{
    tyTicket t;
    t.id = pJson["id"];
    t.title = QString::fromStdString(pJson["title"]);
    t._type = QString::fromStdString(pJson["type"]);
    t.organization.name = QString::fromStdString(pJson["organization"]["name"]);
    t.assignedTeam.id = pJson["assignedTeam"]["id"];
    t.assignedTeam.name = QString::fromStdString(pJson["assignedTeam"]["name"]);
    t.assignedUser.id = pJson["assignedUser"]["id"];
    t.assignedUser.name = QString::fromStdString(pJson["assignedUser"]["name"]);
    t.creationDate = QString::fromStdString(pJson["creationDate"]);
    t.lastUpdate = QString::fromStdString(pJson["lastUpdate"]);
    t.status._reference = QString::fromStdString(pJson["status"]["reference"]);
    t.priority.reference = QString::fromStdString(pJson["priority"]["reference"]);
    return t;
}

// Builds a task for the mail tests with the team fixed at 7. A negative user means nobody: the id
// stays -1 and the full name is empty, while user 3 becomes "User 3". The strings are read as
// Latin-1, so pass plain ASCII.
tyArticle A(const char *pOrga, const char *pSource, const char *pDescription, const char *pDeadline, int pUser = -1,
            const char *pStatus = "Todo")
{
    tyArticle a;
    a.organization.name = QLatin1String(pOrga);
    a.source = QLatin1String(pSource);
    a.description = QLatin1String(pDescription);
    a.deadlineDate = QLatin1String(pDeadline);
    a.team = {7, QStringLiteral("Team 7")};
    a.user.id = pUser;
    a.user.fullName = pUser >= 0 ? QStringLiteral("User %1").arg(pUser) : QString();
    a.status.reference = QLatin1String(pStatus);
    return a;
}

// 15 June 2024, 10:00 local (the tests run with TZ=UTC).
TDateTime Clock()
{
    return EncodeDateTime(2024, 6, 15, 10, 0, 0, 0);
}

// Keeps the last text given to the exception box. The hook set in testMailCannotConnect captures
// nothing, so it needs a place of static duration to leave the text for the check that follows.
QString &LastBox()
{
    static QString text;
    return text;
}

// Splits a file the way FHtmlContent holds the mail, one entry per line. A final line end would
// give one entry too many: "a\nb\n" splits into "a", "b" and "", and the last is dropped. Only one
// is dropped, so a real blank line at the end of the mail still counts.
QStringList Lines(const QString &pFile)
{
    QStringList l = Text(pFile).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

// Qt Test runs initTestCase once, then each private slot in order, calling it once per row of its
// _data partner and calling init before each call. All tests share one world W with its fake
// service and its store, but each makes its own windows, so window state never passes from one
// test to the next.
class TestTickets : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTicketsWorld> W;
    // Shared by the whole run and removed with the test object. A test that must not find
    // another's file has to use its own file name here.
    QTemporaryDir FDir;

    // Makes a window whose clock is stopped at Clock(), so that ages and the extraction time come
    // out the same on every run. A window made directly would use whatever FNow starts with.
    std::unique_ptr<TfrmTicketsConfig> Window()
    {
        auto w = std::make_unique<TfrmTicketsConfig>();
        w->FNow = &Clock;
        return w;
    }

private slots:
    // Trusting the test authority comes before the world is built, so it is in place for the
    // connection checked on the last line. If that check fails, Qt Test runs none of the tests,
    // rather than letting each fail on its own.
    void initTestCase()
    {
        TTestCa::shared().trustForProcess();
        W = std::make_unique<TTicketsWorld>();
        QVERIFY(TessaroITSM->ApiAccessOk());
    }
    // Takes the world down while qExec is still running, before main() destroys the test object
    // and then the application.
    void cleanupTestCase() { W.reset(); }
    // Empties what earlier tests put on the fake service. It does not reset everything: operators,
    // teams, added routes and the rows of the store stay as they were left, so a test that depends
    // on those sets them itself, as computedRecipients and the two dialog tests do.
    void init()
    {
        W->Organizations.clear();
        W->Tickets.clear();
        W->Searched.clear();
        W->Tasks.clear();
        // Reading a file switches the module's instance: each test starts on the fake one.
        TessaroITSM->SetInstance(W->Instance());
        QVERIFY(TessaroITSM->ApiAccessOk());
    }

    // ---- the .tkt file --------------------------------------------------------------------------
    void fileRoundTrip()
    {
        // The service knows Alpha as 11 with one team, and Beta & Co as 12 with none. The file
        // will hold 99 for Alpha, so a window that reads 11 back has found the organisation by its
        // name and not by the stored id.
        W->AddOrganization("Alpha", 11, true, json::array({{{"id", 5}, {"name", "Ops"}}}));
        W->AddOrganization("Beta & Co", 12, true);
        auto w = Window();
        w->FInstance = W->Instance();
        // The two secrets to follow are this password and the client secret of the instance. Both
        // must be missing from the file's text and from the trace, and still be whole after
        // reading.
        w->FSMTPserver = {QStringLiteral("smtp.example.com"),
                          587,
                          false,
                          QStringLiteral("mailer"),
                          QStringLiteral("smtp-s3cret"),
                          QStringLiteral("a@x.org"),
                          QStringLiteral("b@x.org")};
        w->FSelectedOrganizations = {tyOrganization(), tyOrganization()};
        w->FSelectedOrganizations[0].id = 99; // the service's id replaces it on reading
        w->FSelectedOrganizations[0].name = QStringLiteral("Alpha");
        w->FSelectedOrganizations[1].id = 12;
        w->FSelectedOrganizations[1].name = QStringLiteral("Beta & Co");
        w->FSelectedTeams = {tyTeam()};
        w->FSelectedTeams[0].id = 5;
        w->FSelectedTeams[0].name = QStringLiteral("Ops");
        // 30 and 3 differ from the defaults of 15 and 14 that fileReadRules checks, so finding
        // them again proves that they came from the file.
        w->FNbMinutes = 30;
        w->FNbDays = 3;
        w->FIgnoredStatus = {{1, QStringLiteral("INCIDENT"), QStringLiteral("New"), 0},
                             {8, QStringLiteral("CHANGE"), QStringLiteral("Acknowledged"), 0},
                             {21, QStringLiteral("REQUEST"), QStringLiteral("Waiting"), 0}};
        w->FRecipientTo = QStringLiteral("x@y.org; z@y.org");
        w->FRecipientCc = QStringLiteral("c@y.org");
        // The default fragments go in first, so that the other sections have contents to compare;
        // only Why is then replaced. Its first line has leading blanks and an accent, to show that
        // blanks are lost on reading and that the text survives as UTF-8.
        w->InitHtmlTexts();
        w->FHtmlTexts.Why = QStringList{QStringLiteral("    <p>indented é</p>"), QStringLiteral("second")};
        const QString file = FDir.filePath(QStringLiteral("round.tkt"));
        // Started before the save and asked only after the load, so the secrets are looked for in
        // the traces of both.
        TTraceRecorder trace;
        w->SaveTicketsConfig(file);

        const QString text = Text(file);
        QVERIFY(!text.contains(QStringLiteral("smtp-s3cret")));
        QVERIFY(!text.contains(QStringLiteral("client-secret")));
        QVERIFY(text.contains(QStringLiteral("[TessaroITSM]\nGuid=Tickets-Test\nDisplayName=Fake\nSaaS=0\n")));
        // These are the empty credentials of the instance: an empty password is written as an
        // empty value and not enciphered. The spelling tells the section, since the SMTP section
        // writes its key as UserName and has a name here.
        QVERIFY(text.contains(QStringLiteral("\nUsername=\nPassword=\n")));
        QVERIFY(text.contains(QStringLiteral("[SelectedOrganizations]\nNb=2\nid0=99\nname0=Alpha\nid1=12\n")));
        QVERIFY(text.contains(QStringLiteral("[Filter]\nNbMinutes=30\nNbDays=3\nNb=3\nid0=1\nSubType0=INCIDENT\n")));
        QVERIFY(text.indexOf(QStringLiteral("[CSS]")) < text.indexOf(QStringLiteral("[Why]")));
        // The file carries enciphered secrets, so neither the group nor others may read it.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // A second window does the reading, so nothing checked below can be left over from the one
        // that wrote the file.
        auto r = Window();
        r->LoadTicketsConfig(file);
        QVERIFY(!trace.mentions(QStringLiteral("smtp-s3cret")));
        QVERIFY(!trace.mentions(QStringLiteral("client-secret")));
        QCOMPARE(r->FInstance.ClientSecret, QStringLiteral("client-secret"));
        QCOMPARE(r->FInstance.Instance, W->Instance().Instance);
        QCOMPARE(r->FSMTPserver.Server, QStringLiteral("smtp.example.com"));
        QCOMPARE(r->FSMTPserver.Port, 587);
        QCOMPARE(r->FSMTPserver.UseSSL, false);
        QCOMPARE(r->FSMTPserver.Password, QStringLiteral("smtp-s3cret"));
        QCOMPARE(r->FSMTPserver.DefaultCC, QStringLiteral("b@x.org"));
        QCOMPARE(r->FSelectedOrganizations.size(), 2);
        QCOMPARE(r->FSelectedOrganizations[0].id, 11);
        // The saved organisation had no teams and the file has no place for them under it, so this
        // one team was fetched from the service during the load.
        QCOMPARE(r->FSelectedOrganizations[0].teams.size(), 1);
        QCOMPARE(r->FSelectedOrganizations[1].name, QStringLiteral("Beta & Co"));
        QCOMPARE(r->FSelectedTeams[0].id, 5);
        QCOMPARE(r->FNbMinutes, 30);
        QCOMPARE(r->FNbDays, 3);
        QCOMPARE(r->FIgnoredStatus.size(), 3);
        QCOMPARE(r->FIgnoredStatus[2]._reference, QStringLiteral("Waiting"));
        QCOMPARE(r->FRecipientTo, QStringLiteral("x@y.org; z@y.org"));
        QStringList css = w->FHtmlTexts.CSS; // values are trimmed on reading, indentation included
        for (QString &l : css)
            l = l.trimmed();
        QCOMPARE(r->FHtmlTexts.CSS, css);
        QCOMPARE(r->FHtmlTexts.Why, QStringList({QStringLiteral("<p>indented é</p>"), QStringLiteral("second")}));
    }

    // Saving updates keys in place and does not rewrite the sections: after five organisations and
    // then two, the keys numbered 2 to 4 are still in the file. Reading has to stop at Nb=2, or
    // organisations the user removed would come back.
    void surplusKeysStay()
    {
        auto w = Window();
        w->FInstance = W->Instance();
        for (int i = 0; i < 5; ++i) {
            tyOrganization o;
            o.id = i;
            o.name = QStringLiteral("Org %1").arg(i);
            w->FSelectedOrganizations << o;
        }
        const QString file = FDir.filePath(QStringLiteral("surplus.tkt"));
        w->SaveTicketsConfig(file);
        // Shrinking the list and saving to the same path is what leaves the surplus keys. With
        // another file name there would be nothing to find.
        w->FSelectedOrganizations.resize(2);
        w->SaveTicketsConfig(file);
        const IniFile ini(file);
        QCOMPARE(ini.readString(QStringLiteral("SelectedOrganizations"), QStringLiteral("name4")),
                 QStringLiteral("Org 4"));
        auto r = Window();
        r->LoadTicketsConfig(file);
        QCOMPARE(r->FSelectedOrganizations.size(), 2);
    }

    // Values as another program or a person may have written them.
    void fileReadRules_data()
    {
        // Each text is placed after an instance section that fileReadRules writes itself. The
        // other columns are what the window must hold afterwards: port 25 and SSL on where the
        // file says nothing usable.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("useSsl");
        QTest::addColumn<QStringList>("why");
        QTest::addColumn<QString>("server");
        QTest::addRow("missing keys and sections")
            << QByteArray("[SMTPserver]\n") << 25 << true << QStringList() << QString();
        // A port that is not a number falls back to 25, unlike a number outside the range, which
        // fileRefused expects to stop the load. For the flag, "yes" leaves SSL on. The server
        // loses the blanks around the value and then its quotes.
        QTest::addRow("bad port and flag")
            << QByteArray("[SMTPserver]\nPort=abc\nUseSSL=yes\nServer=  \"smtp.x.org\" \n") << 25 << true
            << QStringList() << QStringLiteral("smtp.x.org");
        // A plain 0 does turn SSL off. The blanks after the equals sign are trimmed, so an
        // indented fragment written without quotes loses its indentation.
        QTest::addRow("flag off, indented line")
            << QByteArray("[SMTPserver]\nPort=2525\nUseSSL=0\n[Why]\nNb=1\n0=    <p>x</p>\n") << 2525 << false
            << QStringList({QStringLiteral("<p>x</p>")}) << QString();
        QTest::addRow("Nb bounds the lines") << QByteArray("[Why]\nNb=1\n0=a\n1=surplus\n") << 25 << true
                                             << QStringList({QStringLiteral("a")}) << QString();
    }
    void fileReadRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, port);
        QFETCH(bool, useSsl);
        QFETCH(QStringList, why);
        QFETCH(QString, server);
        const QString file = FDir.filePath(QStringLiteral("rules.tkt"));
        // The address is taken from the running fake service, because the load switches the module
        // to the instance named in the file.
        Write(file, "[TessaroITSM]\nGuid=Tickets-Test\nInstance=" + W->Instance().Instance.toUtf8() + "\n" + text);
        auto r = Window();
        // Fills in the defaults on purpose. Without this the CSS would be empty before the load,
        // and the check below that a missing section empties it would prove nothing.
        r->InitHtmlTexts();
        r->LoadTicketsConfig(file);
        QCOMPARE(r->FSMTPserver.Port, port);
        QCOMPARE(r->FSMTPserver.UseSSL, useSsl);
        QCOMPARE(r->FSMTPserver.Server, server);
        QCOMPARE(r->FHtmlTexts.Why, why);
        QCOMPARE(r->FHtmlTexts.CSS, QStringList()); // a missing section is empty, not the default
        // No row has a [Filter] section, so these are the delays used when the keys are missing:
        // 15 minutes without an assignment and 14 days without an update.
        QCOMPARE(r->FNbMinutes, 15);
        QCOMPARE(r->FNbDays, 14);
    }

    // A file cut short, a secret that does not decipher, a number out of its
    // range: the load fails naming the file and what is wrong, and changes nothing.
    void fileRefused_data()
    {
        // The markers @secret@ and @noise@ stand in the texts until fileRefused replaces them,
        // because enciphering goes through the main window. Each message is a fragment of the one
        // expected, chosen to name the section and the key at fault.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wrongCheck"); // the installation's passphrase is not the one of its settings
        QTest::addColumn<QString>("message");
        // A complete and valid file that two rows spoil in different ways. Chopping three bytes
        // leaves "0=<p>x</" with no line end: the count and the key still agree, so only the
        // unfinished last line shows the cut. The last row leaves the text whole and changes the
        // installation's passphrase check instead.
        const QByteArray lWhole = "[SMTPserver]\nServer=smtp.x.org\nPassword=@secret@\n"
                                  "[SelectedOrganizations]\nNb=1\nid0=11\nname0=Alpha\n[Why]\nNb=1\n0=<p>x</p>\n";
        QTest::addRow("cut in its last line") << lWhole.chopped(3) << false << u"is cut short: its last line"_s;
        // Entry 0 is complete, so the first key reported is id1. Nb is a promise: fewer entries
        // than announced is taken for a damaged file, while more are ignored, as the surplus tests
        // show.
        QTest::addRow("organisations past the file")
            << QByteArray("[SelectedOrganizations]\nNb=3\nid0=11\nname0=Alpha\n") << false
            << u"[SelectedOrganizations] announces 3 entries, and the key \"id1\" is missing"_s;
        QTest::addRow("fragment lines past the file")
            << QByteArray("[Why]\nNb=2\n0=a\n") << false << u"[Why] announces 2 entries, and the key \"1\""_s;
        // The id and the subtype are there but not the reference, so every key of an entry is
        // required and not just the first.
        QTest::addRow("statuses past the file")
            << QByteArray("[Filter]\nNb=1\nid0=4\nSubType0=INCIDENT\n") << false << u"the key \"Reference0\""_s;
        // 99999999999 does not fit in 32 bits. It has to be reported as written, neither wrapped
        // to some other port nor replaced by 25 as unreadable text is.
        QTest::addRow("port past the range") << QByteArray("[SMTPserver]\nPort=99999999999\n") << false
                                             << u"[SMTPserver] Port=99999999999 is out of range (1 to 65535)"_s;
        QTest::addRow("port zero") << QByteArray("[SMTPserver]\nPort=0\n") << false << u"Port=0 is out of range"_s;
        QTest::addRow("negative count") << QByteArray("[Why]\nNb=-3\n0=a\n") << false
                                        << u"[Why] Nb=-3 is out of range"_s;
        // There is no entry at all behind this count, yet the message is about the range. The
        // ceiling of 1000 is checked before any key is looked for.
        QTest::addRow("count past the ceiling") << QByteArray("[SelectedOrganizations]\nNb=100000\n") << false
                                                << u"Nb=100000 is out of range (0 to 1000)"_s;
        QTest::addRow("negative delay") << QByteArray("[Filter]\nNbDays=-1\n") << false
                                        << u"[Filter] NbDays=-1 is out of range"_s;
        // 4294967296 is 2 to the power 32. Cut to 32 bits it would become 0 and pass for an
        // ordinary id, so the range has to be checked on the full number.
        QTest::addRow("team id past the range")
            << QByteArray("[SelectedTeams]\nNb=1\nid0=4294967296\nname0=Ops\n") << false
            << u"[SelectedTeams] id0=4294967296 is out of range"_s;
        // This value is enciphered with the right passphrase, but its clear text has control
        // characters between the "s" and the "t". Deciphering without an error is therefore not
        // enough: the result is examined too.
        QTest::addRow("secret outside the alphabet")
            << QByteArray("[SMTPserver]\nPassword=@noise@\n") << false
            << u"[SMTPserver] Password of the tickets file"_s;
        QTest::addRow("passphrase of another installation")
            << lWhole << true << u"[SMTPserver] Password of the tickets file"_s;
    }
    void fileRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wrongCheck);
        QFETCH(QString, message);
        text.replace("@secret@", W->Main->Encrypt(u"smtp-s3cret"_s).toLatin1());
        // What a secret enciphered with another passphrase may decipher to.
        text.replace("@noise@", W->Main->Encrypt(u"s"_s + QChar(0x01) + QChar(0x1F) + u't').toLatin1());
        const QString file = FDir.filePath(u"refused.tkt"_s);
        Write(file, "[TessaroITSM]\nGuid=Tickets-Test\nInstance=" + W->Instance().Instance.toUtf8() + "\n" + text);
        // Read before anything is changed, and declared before the guard that refers to it, so
        // that it is still alive when the guard runs.
        const QString lCheck = Cipher::storedCheck();
        // Puts the passphrase check back however the test ends, since a failed check returns at
        // once and the settings are shared by the tests that follow. If there was no check before,
        // the key is deleted and not written empty. ReadConfig then makes the main window take up
        // the restored settings.
        const auto lRestore = qScopeGuard([this, &lCheck] {
            IniFile lSettings(Cipher::settingsFile());
            if (lCheck.isEmpty())
                lSettings.deleteKey(u"Cipher"_s, u"PassphraseCheck"_s);
            else
                lSettings.writeString(u"Cipher"_s, u"PassphraseCheck"_s, lCheck);
            W->Main->ReadConfig();
        });
        // Stores the check of another passphrase and has the main window read it. The test goes on
        // only if the window now reports its secrets as unreadable; otherwise a later refusal
        // could have some other cause.
        if (wrongCheck) {
            IniFile(Cipher::settingsFile())
                .writeString(u"Cipher"_s, u"PassphraseCheck"_s, Cipher::passphraseCheck("another passphrase"));
            W->Main->ReadConfig();
            QVERIFY(!W->Main->SecretsReadable());
        }
        auto r = Window();
        // A marker for the "changes nothing" half of the rule. Several rows hold a server or other
        // valid keys before the bad one, so a load that assigned values as it went would overwrite
        // this.
        r->FSMTPserver.Server = u"kept"_s;
        // Written out as a try block because the message matters: it must contain both the
        // expected fragment and the path of the file. Only EFileError is accepted here.
        try {
            r->LoadTicketsConfig(file);
            QFAIL("the file was read");
        } catch (const EFileError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        }
        QCOMPARE(r->FSMTPserver.Server, u"kept"_s);
    }

    void unreadableFileChangesNothing()
    {
        const QString file = FDir.filePath(QStringLiteral("binary.tkt"));
        // The length is given because the literal holds a zero byte, where a QByteArray made from
        // the pointer alone would stop: 13 bytes for the section line and 11 for "Server=a", the
        // zero, "b" and the line end make 24.
        Write(file, QByteArray("[SMTPserver]\nServer=a\0b\n", 24));
        auto r = Window();
        r->FSMTPserver.Server = QStringLiteral("kept");
        QVERIFY_THROWS_EXCEPTION(EFileError, r->LoadTicketsConfig(file));
        QCOMPARE(r->FSMTPserver.Server, QStringLiteral("kept"));
    }

    // ---- selections ------------------------------------------------------------------------------
    void selections()
    {
        auto w = Window();
        // Ops belongs to alpha only and Dev to both alpha and Beta, so Dev shows whether a shared
        // team is listed twice. The third organisation has no ticketing module and must not appear
        // at all.
        tyOrganization a, b, c;
        a.id = 1, a.name = QStringLiteral("alpha"), a.ticketingModuleEnabled = true;
        a.teams = {{5, QStringLiteral("Ops")}, {6, QStringLiteral("Dev")}};
        b.id = 2, b.name = QStringLiteral("Beta"), b.ticketingModuleEnabled = true;
        b.teams = {{6, QStringLiteral("Dev")}};
        c.id = 3, c.name = QStringLiteral("NoTickets"), c.ticketingModuleEnabled = false;
        w->FOrganizations = {a, b, c};
        w->FSelectedOrganizations = {b};
        // A selected team that no organisation here has. It shows when the selection is rebuilt:
        // it survives changes to the organisations and goes only when a team is ticked.
        w->FSelectedTeams = {tyTeam()};
        w->FSelectedTeams[0].name = QStringLiteral("Gone");
        w->ShowOrgas();
        QCOMPARE(w->clbOrga()->count(), 2); // only organisations with the ticketing module
        QCOMPARE(w->clbOrga()->item(1)->checkState(), Qt::Checked);
        // Invert: alpha ticked, Beta unticked; the teams are rebuilt once, after all items changed.
        w->UI()->bbtOrgasInvert->click();
        QCOMPARE(w->FSelectedOrganizations.size(), 1);
        QCOMPARE(w->FSelectedOrganizations[0].id, 1);
        QCOMPARE(w->clbTeams()->count(), 2);
        QCOMPARE(w->FSelectedTeams.size(), 1); // not rebuilt until the teams are ticked
        w->UI()->bbtOrgasAll->click();
        QCOMPARE(w->clbTeams()->count(), 2); // Dev once
        // Row 1 is Dev, with id 6: the teams are not in order of name, or Dev would come before
        // Ops. This tick rebuilds the selection from the ticked rows, so "Gone" drops out and one
        // team remains.
        w->clbTeams()->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(w->FSelectedTeams.size(), 1);
        QCOMPARE(w->FSelectedTeams[0].id, 6);
        // Unticking an organisation never unticks a selected team.
        w->clbOrga()->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(w->clbTeams()->item(1)->checkState(), Qt::Checked);

        // Two statuses with the same label are both ignored.
        w->FStatuses = {{1, QStringLiteral("INCIDENT"), QStringLiteral("New"), 0},
                        {21, QStringLiteral("INCIDENT"), QStringLiteral("New"), 0},
                        {2, QStringLiteral("INCIDENT"), QStringLiteral("Acknowledged"), 0}};
        w->ShowStatuses();
        // Ids 1 and 21 share the label INCIDENT / New, so one tick has to take both. If only one
        // were ignored, tickets with the same visible status would still be listed.
        w->clbxStatus()->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(w->FIgnoredStatus.size(), 2);
    }

    void compareTasks_data()
    {
        QTest::addColumn<QStringList>("a"); // organisation, source, description, deadline
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<int>("sign");
        QTest::addRow("case of a-z ignored")
            << QStringList{QStringLiteral("alpha"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
            << QStringList{QStringLiteral("Beta"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")} << -1;
        // Folding stops at the letters a to z, so accented letters compare by code: é is 233 and É
        // is 201, which puts É first and makes the result positive.
        QTest::addRow("only a-z folded") << QStringList{QStringLiteral("é"), QStringLiteral(""), QStringLiteral(""),
                                                        QStringLiteral("")}
                                         << QStringList{QStringLiteral("É"), QStringLiteral(""), QStringLiteral(""),
                                                        QStringLiteral("")}
                                         << 1;
        // The source decides although the descriptions point the other way, a before b against z
        // after a. A comparison that took the description first would give the opposite sign.
        QTest::addRow("source before description")
            << QStringList{QStringLiteral("O"), QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("")}
            << QStringList{QStringLiteral("O"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("")} << -1;
        QTest::addRow("earlier deadline first")
            << QStringList{QStringLiteral("O"), QStringLiteral("s"), QStringLiteral("d"),
                           QStringLiteral("2024-03-02T00:00:00.000Z")}
            << QStringList{QStringLiteral("O"), QStringLiteral("s"), QStringLiteral("d"),
                           QStringLiteral("2024-03-01T00:00:00.000Z")}
            << 1;
        // With the other fields equal, a task without a deadline comes before any dated one, just
        // as an empty string sorts before any other.
        QTest::addRow("empty deadline first")
            << QStringList{QStringLiteral("O"), QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("")}
            << QStringList{QStringLiteral("O"), QStringLiteral("s"), QStringLiteral("d"),
                           QStringLiteral("2024-03-01T00:00:00.000Z")}
            << -1;
        QTest::addRow("equal") << QStringList{QStringLiteral("O"), QStringLiteral("S"), QStringLiteral("d"),
                                              QStringLiteral("")}
                               << QStringList{QStringLiteral("o"), QStringLiteral("s"), QStringLiteral("D"),
                                              QStringLiteral("")}
                               << 0;
    }
    void compareTasks()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(int, sign);
        const auto task = [](const QStringList &p) {
            tyArticle t;
            t.organization.name = p[0];
            t.source = p[1];
            t.description = p[2];
            t.deadlineDate = p[3];
            return t;
        };
        // Only the sign is part of the contract, so any result is reduced to -1, 0 or 1. The
        // second call swaps the tasks and expects the opposite sign, which a sort needs to give a
        // consistent order.
        const int r = TfrmTicketsConfig::CompareTasks(task(a), task(b));
        QCOMPARE((r > 0) - (r < 0), sign);
        const int back = TfrmTicketsConfig::CompareTasks(task(b), task(a));
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    // Tickets of the selected organisations, flagged by either search; tasks sorted stably.
    void fetches()
    {
        // Three tickets that differ only in their id, so that nothing but the searches can set one
        // apart. Ticket 2 is found by a search and gets flagged. Id 9 is found too but is not
        // among the tickets, and the count of 3 shows that it is not added.
        W->Tickets[11] = json::array({Ticket(1, "Alpha", 5, "Ops", 3, "Ann", "2024-06-01T00:00:00.000Z", ""),
                                      Ticket(2, "Alpha", 5, "Ops", 3, "Ann", "2024-06-01T00:00:00.000Z", ""),
                                      Ticket(3, "Alpha", 5, "Ops", 3, "Ann", "2024-06-01T00:00:00.000Z", "")});
        W->Searched[11] = {2, 9};
        // "Alpha" and "alpha" count as the same organisation, so the source orders these: "a"
        // comes first although it was given second. The two "b" tasks are then ordered by
        // deadline, 1 March before 2 March.
        W->Tasks[11] = json::array({Task("Alpha", "b", "x", "2024-03-02T00:00:00.000Z"),
                                    Task("alpha", "a", "x", "2024-03-02T00:00:00.000Z"),
                                    Task("Alpha", "b", "x", "2024-03-01T00:00:00.000Z")});
        auto w = Window();
        tyOrganization o;
        o.id = 11;
        o.name = QStringLiteral("Alpha");
        w->FSelectedOrganizations = {o};
        // Forgets the requests made so far, so that the count below covers GetTickets alone.
        W->Svc.clearRequests();
        w->GetTickets();
        QCOMPARE(w->FTickets.size(), 3);
        QCOMPARE(w->FTickets[0].tenExchangesAdded, false);
        QCOMPARE(w->FTickets[1].tenExchangesAdded, true);
        QCOMPARE(w->FExtractionTickets, Clock());
        const tyFakeRequests searches = W->Svc.requestsTo("/api/ticket/list/open");
        // For one organisation, GetTickets calls this address three times: once for the tickets
        // and once for each of the two searches. The text in the third body is what the search
        // looks for on the service, so it must stay in French, accents included.
        QCOMPARE(searches.size(), 3);
        QCOMPARE(QString::fromStdString(json::parse(searches[2].Body.toStdString())["search"]),
                 QStringLiteral("10 échanges ont été ajoutés automatiquement par le superviseur"));
        w->GetTasks();
        QCOMPARE(w->FTasks.size(), 3);
        QCOMPARE(w->FTasks[0].source, QStringLiteral("a"));
        QCOMPARE(w->FTasks[1].deadlineDate, QStringLiteral("2024-03-01T00:00:00.000Z"));
    }

    // ---- the mail ----------------------------------------------------------------------------------
    void goldenMail()
    {
        // Compares a whole generated mail with a stored one. The names and titles contain <, > and
        // & so that the escaping shows in the result. No fetch is made: the extraction time, from
        // which ages are counted, is set by hand along with the tickets and the task.
        auto w = Window();
        w->InitHtmlTexts();
        w->FExtractionTickets = Clock();
        tyOrganization o;
        o.id = 11;
        o.name = QStringLiteral("Alpha <1>");
        w->FSelectedOrganizations = {o};
        w->FSelectedTeams = {tyTeam()};
        w->FSelectedTeams[0].id = 5;
        w->FSelectedTeams[0].name = QStringLiteral("Ops");
        // One ticket for each list. 101 has no user and is 90 minutes old, past the 15 allowed.
        // 102 is assigned, but was last updated on 20 May at 12:00, which is 25 days and 22 hours
        // before the clock and past the 14 days.
        w->FTickets = {T(Ticket(101, "Alpha <1>", 5, "Ops", -1, "", "2024-06-15T08:30:00.000Z",
                                "2024-06-15T08:30:00.000Z", "New", "INCIDENT", "High", "Disk; full & hot")),
                       T(Ticket(102, "Alpha <1>", 5, "Ops", 3, "Ann Lee", "2024-05-01T00:00:00.000Z",
                                "2024-05-20T12:00:00.000Z", "Waiting", "REQUEST", "Low", "Old one"))};
        w->FTickets[1].tenExchangesAdded = true;
        w->FTasks = {A("Alpha <1>", "Scheduler", "Backup tapes", "2024-06-10T09:00:00.000Z", 3, "In progress")};
        // Both the semicolon and the comma separate addresses, and blanks around them are dropped.
        // Since a text is given, no recipient is computed from the teams and users.
        w->FRecipientTo = QStringLiteral("x@y.org; z@y.org,w@y.org");
        w->GenerateMail();
        QCOMPARE(w->FslMailTo,
                 QStringList({QStringLiteral("x@y.org"), QStringLiteral("z@y.org"), QStringLiteral("w@y.org")}));
        const QString golden = QStringLiteral(ZDK_TEST_DATA "/tickets/golden_mail.html");
        // The fake service listens on a port that can differ from run to run and that ends up in
        // the mail. Replacing it on each line with the word PORT keeps the stored mail independent
        // of it.
        const QString port = QString::number(W->Svc.port());
        QStringList got = w->FHtmlContent;
        for (QString &l : got)
            l.replace(port, QStringLiteral("PORT"));
        // With the variable set, the stored mail is replaced before the comparison, which then
        // compares the output with itself. Use it after a wanted change to the mail, and read the
        // difference in the stored file.
        if (qEnvironmentVariableIsSet("ZDK_WRITE_GOLDEN"))
            Write(golden, got.join(QLatin1Char('\n')).toUtf8() + "\n");
        QCOMPARE(got, Lines(golden));
    }

    // Which tickets and tasks each part lists, by the clock (10:00, 15 June 2024, TZ=UTC).
    void boundaries_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QString>("expected"); // a text that must be in the mail, or "!" and one that must not
        // Created at 09:45, it is exactly 15 minutes old at 10:00. The limit is exclusive: a
        // ticket is listed once it is older than the delay, not when it reaches it.
        QTest::addRow("unassigned 15 min: not listed") << "2024-06-15T09:45:00.000Z"
                                                       << "2024-06-15T09:45:00.000Z"
                                                       << ""
                                                       << "New"
                                                       << ""
                                                       << "<p>All tickets have been assigned.</p>";
        // Created at 06:44, the ticket is 3 hours and 16 minutes old, and the age shown is cut
        // down to whole hours. The name is two blanks while the user id is 3, so it is a blank
        // name, not the id, that makes a ticket unassigned.
        QTest::addRow("unassigned 16 min: listed, age in hours") << "2024-06-15T06:44:00.000Z"
                                                                 << "2024-06-15T09:45:00.000Z"
                                                                 << "  "
                                                                 << "New"
                                                                 << ""
                                                                 << "(3&nbsp;hours)";
        // From 1 June 10:00 to 15 June 10:00 is exactly 14 days, which is not yet late. The next
        // row takes one minute off the update time and is listed, still shown as 14 days since the
        // rest is cut off.
        QTest::addRow("14 days without update: not listed") << "2024-05-01T00:00:00.000Z"
                                                            << "2024-06-01T10:00:00.000Z"
                                                            << "Ann"
                                                            << "Waiting"
                                                            << ""
                                                            << "<p>All tickets have been updated recently.</p>";
        QTest::addRow("14 days and a minute: listed") << "2024-05-01T00:00:00.000Z"
                                                      << "2024-06-01T09:59:00.000Z"
                                                      << "Ann"
                                                      << "Waiting"
                                                      << ""
                                                      << "(14&nbsp;days)";
        // More than 45 days without an update, far past the limit, so only the ignored status can
        // keep this ticket out of the list.
        QTest::addRow("ignored status: not listed") << "2024-05-01T00:00:00.000Z"
                                                    << "2024-05-01T00:00:00.000Z"
                                                    << "Ann"
                                                    << "Ignored"
                                                    << ""
                                                    << "<p>All tickets have been updated recently.</p>";
        // The deadline passed 23 hours before the clock. A task is listed only after a full day,
        // as the next row shows with 25 hours, cut down to 1. The mail writes "days" even for one.
        QTest::addRow("task late by 23 hours: not listed") << "2024-06-15T09:59:00.000Z"
                                                           << "2024-06-15T09:59:00.000Z"
                                                           << "Ann"
                                                           << "New"
                                                           << "2024-06-14T11:00:00.000Z"
                                                           << "!Backup";
        QTest::addRow("task late by 25 hours: 1 day") << "2024-06-15T09:59:00.000Z"
                                                      << "2024-06-15T09:59:00.000Z"
                                                      << "Ann"
                                                      << "New"
                                                      << "2024-06-14T09:00:00.000Z"
                                                      << "(1&nbsp;days)";
    }
    void boundaries()
    {
        QFETCH(QString, created);
        QFETCH(QString, updated);
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(QString, deadline);
        QFETCH(QString, expected);
        auto w = Window();
        w->InitHtmlTexts();
        w->FExtractionTickets = Clock();
        w->FSelectedTeams = {tyTeam()};
        w->FSelectedTeams[0].id = 5;
        w->FIgnoredStatus = {{9, QStringLiteral("INCIDENT"), QStringLiteral("Ignored"), 0}};
        // Built with empty dates and name, which the row then fills in. The id of the assigned
        // user stays 3 in every row, so the unassigned rows depend on the name alone.
        tyTicket t = T(Ticket(7, "O", 5, "Ops", 3, "", "", ""));
        t.creationDate = created;
        t.lastUpdate = updated;
        t.assignedUser.name = user;
        t.status._reference = status;
        w->FTickets = {t};
        // Rows without a deadline get no task at all. The temporary byte array lives until the end
        // of the statement, and A() has copied the text by then.
        if (!deadline.isEmpty())
            w->FTasks = {A("O", "S", "Backup", deadline.toLatin1().constData())};
        // A fixed recipient keeps the computation from teams and operators out of these rows; it
        // has its own test below.
        w->FRecipientTo = QStringLiteral("fixed@x.org");
        w->GenerateMail();
        const QString mail = w->FHtmlContent.join(QLatin1Char('\n'));
        if (expected.startsWith(QLatin1Char('!')))
            QVERIFY2(!mail.contains(expected.mid(1)), qPrintable(mail));
        else
            QVERIFY2(mail.contains(expected), qPrintable(mail));
    }

    // Computed recipients: To from the listed tickets' teams and users, Cc from the other chosen teams.
    void computedRecipients()
    {
        // Each operator stands for one rule: 3 is inactive, 4 has no address, and 5 has the
        // address of 1 in capitals. These must add nothing, which leaves one, two and six as the
        // only addresses.
        W->SetOperators(json::array({{{"id", 1}, {"status", "ACTIVE"}, {"notificationEmail", "one@x.org"}},
                                     {{"id", 2}, {"status", "ACTIVE"}, {"notificationEmail", "two@x.org"}},
                                     {{"id", 3}, {"status", "INACTIVE"}, {"notificationEmail", "three@x.org"}},
                                     {{"id", 4}, {"status", "ACTIVE"}, {"notificationEmail", ""}},
                                     {{"id", 5}, {"status", "ACTIVE"}, {"notificationEmail", "ONE@x.org"}},
                                     {{"id", 6}, {"status", "ACTIVE"}, {"notificationEmail", "six@x.org"}}}));
        W->AddTeam(5, json::array({1, 3, 4}));
        W->AddTeam(8, json::array({1, 5, 6}));
        auto w = Window();
        w->InitHtmlTexts();
        w->FExtractionTickets = Clock();
        w->FSelectedTeams = {tyTeam(), tyTeam()};
        w->FSelectedTeams[0].id = 5;
        w->FSelectedTeams[1].id = 8;
        // Unassigned ticket of team 5 -> TEAM-5; a late ticket of user 2 -> USR-2.
        w->FTickets = {T(Ticket(1, "O", 5, "Ops", -1, "", "2024-06-15T08:00:00.000Z", "2024-06-15T08:00:00.000Z")),
                       T(Ticket(2, "O", 5, "Ops", 2, "Two", "2024-05-01T00:00:00.000Z", "2024-05-01T00:00:00.000Z"))};
        // The second round would go wrong if the first stored its result as a fixed recipient or
        // added to the earlier lists.
        for (int round = 0; round < 2; ++round) {
            w->GenerateMail();
            QCOMPARE(w->FslMailTo, QStringList({QStringLiteral("one@x.org"), QStringLiteral("two@x.org")}));
            QCOMPARE(w->FslMailCc, QStringList({QStringLiteral("six@x.org")}));
            // The texts stay empty: a second generation computes again, a saved file stays automatic.
            QVERIFY(w->FRecipientTo.isEmpty());
            QVERIFY(w->FHtmlContent.contains(QStringLiteral("    one@x.org, two@x.org</p>")));
        }
        // Each source is there once after two rounds, so the list starts afresh with every
        // generation. Ticket 1 has no user and calls on its team; ticket 2 is late and calls on
        // its user.
        QCOMPARE(w->FSlRecipientTo, QStringList({QStringLiteral("TEAM-5"), QStringLiteral("USR-2")}));
    }

    void cells_data()
    {
        // A severity of -1 means that the window gets no priority row at all. That and the unset
        // severity 0 must both end as P5, so a ticket always gets a priority cell.
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("cell");
        QTest::addRow("P1") << 1 << "<td align=\"center\" color=#FFFFFF bgcolor=#F24F29>P1</td>";
        QTest::addRow("P2") << 2 << "<td align=\"center\" color=#000000 bgcolor=#FFA500>P2</td>";
        QTest::addRow("P4") << 4 << "<td align=\"center\" color=#000000 bgcolor=#00FF00>P4</td>";
        QTest::addRow("unset severity: P5") << 0 << "<td align=\"center\" color=#000000 bgcolor=#87CEEB>P5</td>";
        QTest::addRow("no matching row: P5") << -1 << "<td align=\"center\" color=#000000 bgcolor=#87CEEB>P5</td>";
    }
    void cells()
    {
        QFETCH(int, severity);
        QFETCH(QString, cell);
        auto w = Window();
        // Only the colours that the rows reach are set. RGB keeps red in its lowest byte while the
        // mail writes red first, so the cell has to be built from the parts and not from the
        // number printed in hexadecimal.
        w->FStyles.severityVeryHigh = RGB(0xF2, 0x4F, 0x29);
        w->FStyles.severityHigh = RGB(0xFF, 0xA5, 0x00);
        w->FStyles.severityLow = RGB(0x00, 0xFF, 0x00);
        w->FStyles.severityInfo = RGB(0x87, 0xCE, 0xEB);
        if (severity >= 0)
            w->FPriorities = {{1, QStringLiteral("INCIDENT"), QStringLiteral("High"), severity}};
        QCOMPARE(w->GetHtmlTdPriority(T(Ticket(1, "O", 5, "Ops", 1, "A", "", ""))), cell);
    }

    void statusCells()
    {
        auto w = Window();
        // 12610396 is C06B5C in hexadecimal, with blue in the highest byte. Read from the lowest
        // byte up it gives 5C, 6B, C0, hence #5C6BC0 in the cell. The text on this dark background
        // turns white.
        w->FStatuses = {{1, QStringLiteral("INCIDENT"), QStringLiteral("Planned (without SLA)"), 12610396}};
        tyTicket t = T(Ticket(1, "O", 5, "Ops", 1, "A", "", "", "Planned (without SLA)"));
        QCOMPARE(w->GetHtmlTdStatus(t), QStringLiteral("<td align=\"center\" nowrap color=#FFFFFF bgcolor=#5C6BC0>"
                                                       "Planned (without SLA)</td>"));
        // A status without a row is still shown, black on white. Its name comes from the service,
        // so it has to be escaped before it goes into the HTML.
        t.status._reference = QStringLiteral("Unknown <x>");
        QCOMPARE(w->GetHtmlTdStatus(t),
                 QStringLiteral("<td align=\"center\" nowrap color=#000000 bgcolor=#FFFFFF>Unknown &lt;x&gt;</td>"));
        // The status of a task is found whatever its case and shown as it was spelled. The
        // spelling itself has to match: "To do" with a blank is unknown and gets the neutral
        // colours.
        QCOMPARE(TfrmTicketsConfig::GetHtmlTdTaskStatus(A("O", "s", "d", "", -1, "todo")),
                 QStringLiteral("<td align=\"center\" nowrap color=#000000 bgcolor=#EF9A9A>todo</td>"));
        QCOMPARE(TfrmTicketsConfig::GetHtmlTdTaskStatus(A("O", "s", "d", "", -1, "To do")),
                 QStringLiteral("<td align=\"center\" nowrap color=#000000 bgcolor=#FFFFFF>To do</td>"));
    }

    // ---- the window ---------------------------------------------------------------------------------
    // Save takes every editor's text, whether or not the editor lost the focus.
    void saveTakesEditors()
    {
        auto w = Window();
        w->InitHtmlTexts();
        w->ShowHtmlTexts();
        w->FMassUpd = false;
        // The text is set on the editor and Save is clicked from code, so no loss of focus comes
        // in between to store it. The preview must follow at once too.
        w->Editor(50)->setText(QStringLiteral("<h1>%TITLE% typed</h1>\n"));
        QCOMPARE(w->Preview(50)->text(), QStringLiteral("<h1>%TITLE% typed</h1>\n"));
        // The dialog answers with a .txt name, and the file is then found under .tkt: the
        // extension is replaced, not added. The answer has to be given before the click, because
        // the click runs the dialog.
        const QString file = FDir.filePath(QStringLiteral("typed.txt"));
        SaveDialogSetNextAnswer(file);
        w->UI()->bbtSave->click();
        const IniFile ini(FDir.filePath(QStringLiteral("typed.tkt")));
        // The typed text ends with a line end, yet one line is stored. Counting an empty line
        // after it would make the fragment grow.
        QCOMPARE(ini.readInteger(QStringLiteral("H1"), QStringLiteral("Nb"), -1), 1);
        QCOMPARE(ini.readString(QStringLiteral("H1"), QStringLiteral("0")), QStringLiteral("<h1>%TITLE% typed</h1>"));
    }

    // Open fills the controls and the lists; the delays drive the fields.
    void openShowsFile()
    {
        W->AddOrganization("Alpha", 11, true, json::array({{{"id", 5}, {"name", "Ops"}}}));
        auto w = Window();
        w->FInstance = W->Instance();
        w->FSMTPserver.Server = QStringLiteral("smtp.x.org");
        w->FSMTPserver.Port = 2525;
        w->FRecipientTo = QStringLiteral("fixed@x.org");
        // Saved without an id. The load still ticks Alpha and lists its team, because
        // organisations are matched by name with those of the service.
        tyOrganization o;
        o.name = QStringLiteral("Alpha");
        w->FSelectedOrganizations = {o};
        w->FNbDays = 9;
        w->InitHtmlTexts();
        const QString file = FDir.filePath(QStringLiteral("open.tkt"));
        w->SaveTicketsConfig(file);

        auto r = Window();
        // From here on everything goes through the button, so the filling of the controls is
        // tested and not just the load. The radio button is on "fixed" because the file has a To
        // address, and the window ends on its test page.
        OpenDialogSetNextAnswer(file);
        r->UI()->bbtLoad->click();
        QCOMPARE(r->UI()->ledtServer->text(), QStringLiteral("smtp.x.org"));
        QCOMPARE(r->UI()->ledtPort->text(), QStringLiteral("2525"));
        QCOMPARE(r->UI()->ledtNbDays->value(), 9);
        QVERIFY(r->UI()->rbFixed->isChecked());
        QCOMPARE(r->UI()->ledtTo->text(), QStringLiteral("fixed@x.org"));
        QCOMPARE(r->clbOrga()->count(), 1);
        QCOMPARE(r->clbOrga()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(r->clbTeams()->count(), 1);
        QCOMPARE(r->UI()->PageControl->currentWidget(), r->UI()->tshTest);
        // Moving the field must change the value the window works with straight away, without a
        // save or another load.
        r->UI()->ledtNbMinutes->setValue(40);
        QCOMPARE(r->FNbMinutes, 40);
        // A cancelled dialog changes nothing.
        OpenDialogSetNextAnswer(QString());
        // A null file name is how the dialog reports a cancel. The window keeps what the first
        // load put there.
        r->UI()->bbtLoad->click();
        QCOMPARE(r->UI()->ledtServer->text(), QStringLiteral("smtp.x.org"));
    }

    // The demo's tickets file carries the default fragments (lines with leading blanks quoted, so they stay).
    void demoTemplate()
    {
        // Rebuilds the text of the demo's file from the current default fragments and compares it
        // with the stored one, so a change to a default fragment fails here until the demo file
        // follows. The words between @ signs are part of the stored text and are compared as they
        // are.
        auto w = Window();
        w->InitHtmlTexts();
        QString text = QStringLiteral(
            "[TessaroITSM]\nGuid=5D7C1E8A-3B2F-4C61-9A0E-7E4D2B6F1A01\nDisplayName=Demo (127.0.0.1:@PORT@)\nSaaS=0\n"
            "Instance=127.0.0.1:@PORT@\nClientID=demo-admin\nClientSecret=@CLIENT_SECRET@\nUsername=\nPassword=\n"
            "[SMTPserver]\nServer=127.0.0.1\nPort=@SMTP_PORT@\nUseSSL=0\nUserName=\nPassword=\n"
            "DefaultTo=team-leads@tessaro-demo.example\nDefaultCC=service-desk@tessaro-demo.example\n"
            "[SelectedOrganizations]\nNb=2\nid0=1\nname0=Helvetia Logistique SA\nid1=3\nname1=Atelier Moreau Sàrl\n"
            "[SelectedTeams]\nNb=2\nid0=21\nname0=Exploitation Systèmes\nid1=23\nname1=Service Desk\n"
            "[Filter]\nNbMinutes=15\nNbDays=14\nNb=0\n[Recipients]\nTo=\nCc=\n");
        // The table gives both the section names and their order, and f.Member picks the matching
        // list out of FHtmlTexts. A fragment added to the table is therefore covered without a
        // change here.
        for (const tyHtmlFragment &f : cHtmlFragments) {
            const QStringList &lines = w->FHtmlTexts.*f.Member;
            text += QStringLiteral("[%1]\nNb=%2\n").arg(QLatin1String(f.Section)).arg(lines.size());
            // A line that starts with a blank is put in quotes, as reading would otherwise trim
            // its indentation. The line goes in with the last arg call, so a % inside it, as in
            // %TITLE%, is not searched again for a place to fill.
            for (int i = 0; i < lines.size(); ++i)
                text += QStringLiteral("%1=%2\n").arg(i).arg(
                    lines[i].startsWith(QLatin1Char(' ')) ? QLatin1Char('"') + lines[i] + QLatin1Char('"') : lines[i]);
        }
        const QString file = QStringLiteral(ZDK_TEST_DATA "/../../tools/demo-data/Demo.tkt");
        // The same switch as for the stored mail: when set, the demo file is written anew before
        // it is compared.
        if (qEnvironmentVariableIsSet("ZDK_WRITE_GOLDEN"))
            Write(file, text.toUtf8());
        QCOMPARE(Text(file), text);
        // Read back as the window reads it, every fragment is the default.
        const IniFile ini(file);
        // Reads each line through IniFile as well, since equal text alone would not show that the
        // quotes come off and the indentation stays.
        for (const tyHtmlFragment &f : cHtmlFragments)
            for (int i = 0; i < (w->FHtmlTexts.*f.Member).size(); ++i)
                QCOMPARE(ini.readString(QLatin1String(f.Section), QString::number(i)), (w->FHtmlTexts.*f.Member)[i]);
    }

    // The SMTP tab's test: the box proposes the default "To"; a cancel sends to it.
    void testMail_data()
    {
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("answer");    // null: the box was cancelled
        QTest::addColumn<QString>("recipient"); // empty: nothing sent, no message
        // QString() is null and means cancel, while "" in the last row is an empty text that was
        // confirmed. The cancel still sends, to the proposed address; the mail is held back only
        // when no address is left.
        QTest::addRow("cancelled: the proposal") << "proposal@x.org" << QString() << "proposal@x.org";
        QTest::addRow("typed address") << "proposal@x.org"
                                       << "typed@x.org"
                                       << "typed@x.org";
        QTest::addRow("nothing proposed, nothing typed") << ""
                                                         << ""
                                                         << "";
    }
    void testMail()
    {
        QFETCH(QString, proposal);
        QFETCH(QString, answer);
        QFETCH(QString, recipient);
        // The sink takes the message on a local port in plain text, which is why SSL is switched
        // off below and the port field is filled from it.
        TSmtpSink sink(QStringLiteral("plain"));
        QVERIFY(sink.port() > 0);
        auto w = Window();
        w->UI()->ledtServer->setText(QStringLiteral("localhost"));
        w->UI()->ledtPort->setText(QString::number(sink.port()));
        w->UI()->chkSSL->setChecked(false);
        w->UI()->ledtDefaultTo->setText(proposal);
        TfrmTicketsConfig::InputSetNextAnswer(answer);
        // A message box is answered in advance only where one is expected. The texts taken after
        // the click tell whether it was really shown.
        if (!recipient.isEmpty())
            MessageDlgSetNextAnswer(QMessageBox::Ok);
        w->UI()->bbtMailTest->click();
        const QStringList texts = MessageDlgTakeTexts();
        if (recipient.isEmpty()) {
            QVERIFY(texts.isEmpty());
            // Gives a message that should not exist 200 ms to arrive, with the event loop running.
            // Checking at once could pass merely because the sink had not seen it yet.
            QTest::qWait(200);
            QCOMPARE(sink.received().size(), 0);
            return;
        }
        QCOMPARE(texts, QStringList({QStringLiteral("Check your inbox, the email has been sent.")}));
        QVERIFY(sink.waitFor(1));
        const auto got = sink.received().first();
        // The envelope is what decides delivery, so the recipient is checked there and not in the
        // message headers.
        QCOMPARE(got.Envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(), QStringList({recipient}));
        QCOMPARE(Header(got.Message, "Subject"), QByteArray("SMTP gateway test"));
    }

    void testMailCannotConnect()
    {
        TZdkApplication::SetExceptionBoxHook([](const QString &pText) { LastBox() = pText; });
        auto w = Window();
        w->UI()->ledtServer->setText(QStringLiteral("127.0.0.1"));
        w->UI()->ledtPort->setText(QStringLiteral("1"));
        w->UI()->chkSSL->setChecked(false);
        TfrmTicketsConfig::InputSetNextAnswer(QStringLiteral("a@x.org"));
        w->UI()->bbtMailTest->click();
        // The hook is removed before the checks, because a failed check returns from the test and
        // would leave it in place for the following ones.
        TZdkApplication::SetExceptionBoxHook(nullptr);
        QVERIFY2(LastBox().contains(QStringLiteral("Cannot connect to the SMTP server 127.0.0.1, port 1")),
                 qPrintable(LastBox()));
        // The failure shows in the exception box alone: the message that the mail was sent must
        // not appear as well.
        QVERIFY(MessageDlgTakeTexts().isEmpty());
    }

    // "Send with Outlook": an unsent message for the desktop's mail program, owner-only; none: the box says so.
    void draftForMailProgram()
    {
        auto w = Window();
        w->InitHtmlTexts();
        w->FRecipientTo = QStringLiteral("a@x.org; b@x.org");
        w->FRecipientCc = QStringLiteral("c@x.org");
        w->GenerateMail();
        QString opened;
        // Stands in for the desktop, so no mail program starts. It writes to a local variable by
        // reference, so it must not outlive this test: it is replaced further down and cleared on
        // the last line.
        OpenDocumentSetHandler([&opened](const QString &pFile) {
            opened = pFile;
            return true;
        });
        w->UI()->bbtSendWithOutlook->click();
        QVERIFY(opened.endsWith(QStringLiteral(".eml")));
        QFile f(opened);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray m = f.readAll();
        // This header makes Outlook open the file as a draft that can still be sent, and not as a
        // message received. The semicolon of the recipient field becomes a comma in To, as mail
        // headers require.
        QCOMPARE(Header(m, "X-Unsent"), QByteArray("1"));
        QCOMPARE(Header(m, "To"), QByteArray("a@x.org, b@x.org"));
        QCOMPARE(Header(m, "Cc"), QByteArray("c@x.org"));
        // The lines of the mail are joined with CR LF, the line end of mail messages. Trimming
        // takes off what the encoding of the body leaves after the last line.
        QCOMPARE(DecodedBody(m).trimmed(), w->FHtmlContent.join(QStringLiteral("\r\n")));
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Returning false plays a desktop where nothing opens the file. The answer to the box is
        // queued before the click, which then has to show exactly one text.
        OpenDocumentSetHandler([](const QString &) { return false; });
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        w->UI()->bbtSendWithOutlook->click();
        const QStringList texts = MessageDlgTakeTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().startsWith(QStringLiteral("No mail program could open the message")));
        OpenDocumentSetHandler({});
    }

    // Choosing an instance loads its organisations and starts the selections again.
    void instanceChange()
    {
        W->AddOrganization("Alpha", 11, true, json::array({{{"id", 5}, {"name", "Ops"}}}));
        // Gamma has no ticketing module. It is fetched with the others, so two organisations are
        // known, but only one is offered in the list.
        W->AddOrganization("Gamma", 13, false);
        W->Main->FConfig.Instances = {W->Instance()};
        auto w = Window();
        tyOrganization stale;
        stale.id = 11; // an id of the other instance: it must not tick Alpha here
        w->FSelectedOrganizations = {stale};
        // Ignored statuses go with the instance too, since their ids belong to the store rows of
        // the earlier choice. Anything left here would filter tickets the user never chose to
        // hide.
        w->FIgnoredStatus = {{1, QStringLiteral("X"), QStringLiteral("Y"), 0}};
        w->cbInstanceChange(0);
        QVERIFY(w->FSelectedOrganizations.isEmpty());
        QVERIFY(w->FIgnoredStatus.isEmpty());
        QCOMPARE(w->FOrganizations.size(), 2);
        QCOMPARE(w->clbOrga()->count(), 1);
        QCOMPARE(w->clbOrga()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(w->FOrganizations[0].teams.size(), 1); // read again by name, with the teams
    }

    // Tag 53 hands the main window's instance back, however the window switched it.
    void lateTicketsButtonRestoresInstance()
    {
        RegisterTicketWindows(*W->Main);
        tyTessaroItsmInstance other = W->Instance();
        other.ClientID = QStringLiteral("other-client");
        bool switched = false;
        // The click below does not return until the modal window closes, so this has to be armed
        // first. It acts like a user of the window: it switches the instance and then cancels.
        // Should no such window be open it does nothing, and "switched" stays false.
        QTimer::singleShot(50, [other, &switched] {
            auto *modal = qobject_cast<TfrmTicketsConfig *>(QApplication::activeModalWidget());
            if (!modal)
                return;
            TessaroITSM->SetInstance(other);
            switched = TessaroITSM->Instance().ClientID == other.ClientID;
            modal->reject();
        });
        QPushButton *button = W->Main->findChild<QPushButton *>(QStringLiteral("bbtTickets_LateTickets"));
        QVERIFY(button);
        // Enabled by hand, since click() does nothing on a disabled button.
        button->setEnabled(true);
        button->click();
        // Confirms that the instance was really another one while the window was open. Without
        // this, finding "client-id" again would prove nothing.
        QVERIFY(switched);
        QCOMPARE(TessaroITSM->Instance().ClientID, QStringLiteral("client-id"));
    }

    // ---- the two store dialogs ----------------------------------------------------------------------
    void statusDialog()
    {
        // Empties the table, because the first use of the dialog differs from later ones: only an
        // empty table is filled with the fixed rows.
        auto del = TessaroITSM->DB_CreateCommand();
        del->SetSQL(QStringLiteral("DELETE FROM Tickets_Status"));
        del->Execute();
        json objects =
            json::array({{{"id", 500}, {"module", "TICKETING"}, {"subType", "INCIDENT"}, {"reference", "New"}},
                         {{"id", 501}, {"module", "TICKETING"}, {"subType", "INCIDENT"}, {"reference", "Waiting"}}});
        W->Svc.addRoute("GET", "/api/repository/objects", TFakeService::jsonValue(objects));
        // First use: eleven fixed rows, the service's from 21, default colours. Cancel keeps them.
        bool seen = false;
        // Replaces the modal run of the dialog. The function gets the dialog ready to use, and its
        // result plays the button that closes it: false for Cancel, true for OK.
        TicketsDialogsSetExec([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmTicketsStatuses *>(d);
            seen =
                dlg->ListBox->count() == 13 && dlg->ListBox->item(0)->text() == QStringLiteral("CHANGE / Acknowledged");
            dlg->ListBox->setCurrentRow(0);
            TfrmTicketsStatuses::ColorSetNextAnswer(QColor(1, 2, 3));
            dlg->bbtColor->click();
            return false;
        });
        ManageStatuses();
        QVERIFY(seen);
        tyTicketStatuts s = TessaroITSM->DB_GetTicketStatus();
        // Eleven fixed rows and the two of the service make 13, and they are in the store although
        // the dialog was cancelled. Cancel gives up the chosen colour only; the rows were stored
        // without waiting for OK.
        QCOMPARE(s.size(), 13);
        // Refers to s and does not copy it, so after s is read again below the same function
        // searches the new rows. The id has to exist, because the result of the search is used
        // without a test.
        const auto find = [&](int id) {
            return *std::find_if(s.begin(), s.end(), [&](auto &x) { return x.id == id; });
        };
        QCOMPARE(find(21).Color, 7566309);  // "New" of the service, on the "New" colour
        QCOMPARE(find(22).Color, 10350310); // "Waiting"
        QCOMPARE(find(8).Color, 15855596);  // unchanged by Cancel
        // Later use: a new status (case-insensitive key) gets MAX+1 and white; OK writes the colours.
        objects.push_back({{"id", 502}, {"subType", "incident"}, {"reference", "new"}});
        // Of the two additions only this one is new: "incident / new" matches an existing key once
        // case is ignored. The highest id so far is 22, so this row gets 23, and the total goes
        // from 13 to 14.
        objects.push_back({{"id", 503}, {"subType", "PROBLEM"}, {"reference", "Solved later"}});
        W->Svc.addRoute("GET", "/api/repository/objects", TFakeService::jsonValue(objects));
        TicketsDialogsSetExec([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmTicketsStatuses *>(d);
            dlg->ListBox->setCurrentRow(0);
            TfrmTicketsStatuses::ColorSetNextAnswer(QColor(1, 2, 3));
            dlg->bbtColor->click();
            return true;
        });
        ManageStatuses();
        s = TessaroITSM->DB_GetTicketStatus();
        QCOMPARE(s.size(), 14);
        QCOMPARE(find(23)._reference, QStringLiteral("Solved later"));
        // 16777215 is FFFFFF in hexadecimal, which is white: unlike the rows of the first use, a
        // later status gets no colour from its name.
        QCOMPARE(find(23).Color, 16777215);
        QCOMPARE(find(8).Color, RGB(1, 2, 3));
        // Hands the dialogs back to their normal run, as the function above refers to variables of
        // this test.
        TicketsDialogsSetExec({});
    }

    void severityDialog()
    {
        // Starts from an empty table, as the status test does, so that the ids and the counts
        // below depend only on the two priorities served here.
        auto del = TessaroITSM->DB_CreateCommand();
        del->SetSQL(QStringLiteral("DELETE FROM Tickets_Priority"));
        del->Execute();
        W->Svc.addRoute(
            "GET", "/api/repository/objects",
            TFakeService::jsonValue(json::array({{{"id", 40}, {"subType", "INCIDENT"}, {"reference", "High  "}},
                                                 {{"id", 41}, {"subType", "INCIDENT"}, {"reference", "Low"}}})));
        TicketsDialogsSetExec([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmTicketsSeverities *>(d);
            dlg->ListBox->setCurrentRow(0);
            // Sets severity 2 on the first priority, and the cancel then has to lose it. The row
            // is stored all the same with severity 0, the unset value, and without the trailing
            // blanks of "High  ".
            dlg->findChild<QPushButton *>(QStringLiteral("bbtSeverity2"))->click();
            return false;
        });
        ManageSeverities();
        tyTicketPriorities p = TessaroITSM->DB_GetTicketPriorities();
        QCOMPARE(p.size(), 2);
        QCOMPARE(p[0]._reference, QStringLiteral("High"));
        QCOMPARE(p[0].Severity, 0);
        // A renamed priority keeps its row; OK writes every entry.
        W->Svc.addRoute(
            "GET", "/api/repository/objects",
            TFakeService::jsonValue(json::array({{{"id", 40}, {"subType", "INCIDENT"}, {"reference", "Renamed"}},
                                                 {{"id", 42}, {"subType", "CHANGE"}, {"reference", "Low"}}})));
        TicketsDialogsSetExec([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmTicketsSeverities *>(d);
            // The rows are ordered by type and then by name: CHANGE / Low, INCIDENT / High,
            // INCIDENT / Low. The new CHANGE entry takes row 0, which moves High to row 1.
            dlg->ListBox->setCurrentRow(1); // INCIDENT / High
            dlg->findChild<QPushButton *>(QStringLiteral("bbtSeverity2"))->click();
            return true;
        });
        ManageSeverities();
        p = TessaroITSM->DB_GetTicketPriorities();
        // Nothing is removed and nothing renamed: 40 keeps the name High although the service now
        // says "Renamed", 41 stays although the service no longer lists it, and 42 is added. That
        // makes three.
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0].SubType, QStringLiteral("CHANGE"));
        QCOMPARE(p[1]._reference, QStringLiteral("High"));
        QCOMPARE(p[1].Severity, 2);
        TicketsDialogsSetExec({});
    }
};

int main(int argc, char **argv)
{
    // The mail's examples are in UTC and English dates.
    qputenv("TZ", "UTC");
    // Makes the C library take up the time zone set just above. Both this and the locale come
    // before the application and the tests, so that no date is converted or formatted under the
    // machine's own settings.
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first and its widgets never outlive the
    // QApplication they need.
    TestTickets t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_tickets.moc"
