// The built workbench run with a .tkt file: it mails the follow-up and exits 0,
// or sends nothing and exits 1; no secret reaches a trace or a file in clear.
#include "FakeService.h"
#include "SmtpSink.h"
#include "TestCa.h"
#include "platform/Cipher.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using json = nlohmann::ordered_json;

namespace {

const QString kClientSecret = QStringLiteral("client-secret-e2e");
const QString kSmtpPassword = QStringLiteral("smtp-s3cret-e2e");

// Every file under pFolder whose bytes hold pNeedle.
QStringList FilesHolding(const QString &pFolder, const QByteArray &pNeedle)
{
    // Hidden files and subfolders are walked too, and each file is read whole. A file that can't
    // be opened is passed over, so an empty result speaks for readable files only.
    QStringList out;
    QDirIterator it(pFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(pNeedle))
            out << f.fileName();
    }
    return out;
}

} // namespace

// Each test drives the program from outside: init starts a new fake service, WriteTkt writes a
// settings file pointing at it, and Run starts the built program on that file. The verdict comes
// from the exit code, standard error, the mail sink and the files left on disk.
class TestTicketsAuto : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Holds auto.tkt, which WriteTkt truncates and rewrites for each run. The folder goes with the
    // test object.
    QTemporaryDir FDir;
    // The passphrase that WriteTkt encrypts with, unless a row asks for another one. The program
    // has to decrypt with the same one.
    QByteArray FPassphrase;

    // Describes a small, consistent world: organization 11 owns team 5, ticket 4242 belongs to
    // both, and operator 1 is the team's only member. The ids in the answers must agree with each
    // other and with those in WriteTkt.
    void Serve()
    {
        tyFakeTokenConfig token;
        token.ClientId = QStringLiteral("client-id");
        token.ClientSecret = kClientSecret;
        FSvc->enableTokenEndpoint(token);
        // The service demands the very token its token endpoint gives out, so the program has to
        // log in with the decrypted client secret first.
        FSvc->setRequiredBearer(token.AccessToken);
        json params = json::array();
        params.push_back({{"id", 1}, {"description", "Instance id"}, {"value", "Auto-Test"}});
        FSvc->addRoute("POST", "/api/configuration-parameters", TFakeService::jsonValue(params));
        FSvc->addRoute("GET", "/api/organization/by-name",
                       TFakeService::jsonValue({{"id", 11},
                                                {"name", "Société é"},
                                                {"ticketingModuleEnabled", true},
                                                {"teams", json::array({{{"id", 5}, {"name", "Ops"}}})}}));
        // The user id -1 with an empty name makes the ticket unassigned. That is why sends()
        // expects the "Unassigned é" heading in the mail.
        const json ticket = {{"id", 4242},
                             {"title", "Serveur arrêté"},
                             {"type", "INCIDENT"},
                             {"organization", {{"id", 11}, {"name", "Société é"}}},
                             {"assignedTeam", {{"id", 5}, {"name", "Ops"}}},
                             {"assignedUser", {{"id", -1}, {"name", ""}}},
                             {"creationDate", "2020-01-01T00:00:00.000Z"},
                             {"lastUpdate", "2020-01-01T00:00:00.000Z"},
                             {"status", {{"id", 1}, {"reference", "New"}}},
                             {"priority", {{"id", 1}, {"reference", "High"}}}};
        // The answer depends on the request body: with a "search" key it is an empty page, without
        // one it is the page holding the ticket. The ticket thus comes from one kind of query
        // only.
        FSvc->addRoute("GET", "/api/ticket/list/open", [ticket](const tyFakeRequest &r) {
            const json body = json::parse(r.Body.toStdString());
            return TFakeService::jsonValue(
                TFakeService::pageAnswer(body.contains("search") ? json::array() : json::array({ticket}), r.Body));
        });
        FSvc->addPagedRoute("POST", "/api/task/list/pending", json::array());
        FSvc->addPagedRoute("POST", "/api/operators/list",
                            json::array({{{"id", 1}, {"status", "ACTIVE"}, {"notificationEmail", "ops@x.org"}}}));
        FSvc->addRoute("GET", "/api/teams/5",
                       TFakeService::jsonValue({{"id", 5}, {"name", "Ops"}, {"members", json::array({{{"id", 1}}})}}));
    }

    // Both secrets are written encrypted under pPassphrase. To and Cc under [Recipients] stay
    // empty, so the recipients are computed and the mail itself goes to DefaultTo and DefaultCC. A
    // different pGuid makes the file describe another instance.
    QString WriteTkt(int pSmtpPort, const QByteArray &pPassphrase, const QString &pGuid = QStringLiteral("Auto-Test"))
    {
        const QString file = FDir.filePath(QStringLiteral("auto.tkt"));
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Each arg() call fills the lowest-numbered marker left, so the port takes %1 and the guid
        // takes %5 although %5 stands first in the text. %TITLE% has no number and reaches the
        // file untouched.
        const QString text =
            QStringLiteral("[TessaroITSM]\nGuid=%5\nDisplayName=E2E instance\nSaaS=0\nInstance=127.0.0.1:%1\n"
                           "ClientID=client-id\nClientSecret=%2\nUsername=\nPassword=\n"
                           "[SMTPserver]\nServer=localhost\nPort=%3\nUseSSL=1\nUserName=mailer\nPassword=%4\n"
                           "DefaultTo=boss@x.org\nDefaultCC=copy@x.org; second@x.org\n"
                           "[SelectedOrganizations]\nNb=1\nid0=11\nname0=Société é\n"
                           "[SelectedTeams]\nNb=1\nid0=5\nname0=Ops\n"
                           "[Filter]\nNbMinutes=15\nNbDays=14\nNb=0\n[Recipients]\nTo=\nCc=\n"
                           "[H1]\nNb=1\n0=<h1>%TITLE%</h1>\n[Unassigned.Title]\nNb=1\n0=<h2>Unassigned é</h2>\n")
                .arg(FSvc->port())
                .arg(Cipher::encrypt(kClientSecret, pPassphrase))
                .arg(pSmtpPort)
                .arg(Cipher::encrypt(kSmtpPassword, pPassphrase))
                .arg(pGuid);
        // The accented names are written as UTF-8. Returning destroys the local QFile, which
        // flushes and closes it before Run starts the program.
        f.write(text.toUtf8());
        return file;
    }

    // Returns the program's own exit code, or a negative value that no test expects: -1 when it
    // did not finish within 120 seconds or did not start, -2 when it crashed, -3 when there was no
    // temporary folder. pErr is filled only once the program has ended by itself.
    int Run(const QString &pFile, QByteArray *pErr = nullptr)
    {
        QProcess p;
        // As cron starts it: no runtime folder. Qt then makes one in the temporary folder,
        // which is the run's own, so the test's temporary folder is left as it was.
        QTemporaryDir lRunTmp;
        if (!lRunTmp.isValid())
            return -3;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), lRunTmp.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZDK_BINARY_DIR "/app/zdkTessaroITSM"), {pFile});
        if (!p.waitForFinished(120000)) {
            p.kill();
            // The killed process is waited for, so that the QProcess is not destroyed while its
            // child still runs.
            p.waitForFinished();
            return -1;
        }
        const QByteArray err = p.readAllStandardError();
        if (pErr)
            *pErr = err;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    // Compares lists of file names with an empty list, so a failure names the files concerned.
    // Runs after success and failure alike, since an error path can write traces too.
    void NoSecretLeft()
    {
        for (const QString &secret : {kClientSecret, kSmtpPassword}) {
            QCOMPARE(FilesHolding(QDir::homePath(), secret.toUtf8()), QStringList());
            QCOMPARE(FilesHolding(QStringLiteral(ZDK_BINARY_DIR "/app"), secret.toUtf8()), QStringList());
        }
    }

private slots:
    void initTestCase()
    {
        TTestCa::shared().trustForProcess();
        // Run copies this process's environment, so the program inherits UTC and does not depend
        // on the machine's time zone.
        qputenv("TZ", "UTC");
        // Done before the first run, so that the passphrase already exists when the program looks
        // for it.
        FPassphrase = Cipher::loadOrCreatePassphrase();
    }
    void init()
    {
        // A new service for each test and each data row: the error route set for "tickets 500"
        // does not carry over to another row.
        FSvc = std::make_unique<TFakeService>();
        Serve();
    }
    void cleanup() { FSvc.reset(); }

    void sends()
    {
        // The sink is given the user name and password that the file holds in encrypted form, so a
        // delivered mail shows the password was decrypted properly.
        TSmtpSink sink(QStringLiteral("starttls"), QStringLiteral("mailer"), kSmtpPassword);
        QVERIFY(sink.port() > 0);
        QByteArray err;
        QCOMPARE(Run(WriteTkt(sink.port(), FPassphrase), &err), 0);
        // A scheduled job mails whatever lands on standard error: a run that went well writes nothing there.
        QCOMPARE(err, QByteArray());
        QVERIFY(sink.waitFor(1));
        const auto got = sink.received();
        QCOMPARE(got.size(), 1);
        const auto &m = got.first();
        // The envelope lists To first and then both Cc addresses. The "; " that separates them in
        // the file has become ", " in the Cc header checked below.
        QCOMPARE(
            m.Envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
            QStringList({QStringLiteral("boss@x.org"), QStringLiteral("copy@x.org"), QStringLiteral("second@x.org")}));
        QVERIFY(m.Envelope.value(QStringLiteral("tls")).toBool());
        QCOMPARE(Header(m.Message, "To"), QByteArray("boss@x.org"));
        QCOMPARE(Header(m.Message, "Cc"), QByteArray("copy@x.org, second@x.org"));
        // A second, independent parser reads the message and must report an empty list of defects.
        QCOMPARE(PythonReadsMail(m.Message).value(QStringLiteral("defects")), QJsonValue(QJsonArray()));
        QCOMPARE(Header(m.Message, "Subject"), QByteArray("Tessaro ITSM tickets follow-up"));
        const QString body = DecodedBody(m.Message);
        QVERIFY(body.startsWith(QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n")));
        QVERIFY(body.contains(QStringLiteral("<h2>Unassigned é</h2>")));
        QVERIFY(body.contains(QStringLiteral("<td nowrap>Société é</td>")));
        QVERIFY(body.contains(QStringLiteral("/operators/tickets/all/4242\">4242</a>")));
        // Computed recipients are listed in the DEBUG block only.
        QVERIFY(body.contains(QStringLiteral("    <p><b>SendTo:</b><br>\r\n    ops@x.org</p>")));
        NoSecretLeft();
    }

    // Each failure: exit 1, a message on standard error, nothing received.
    void fails_data()
    {
        // "kind" selects what fails() changes before the run, and "message" is a piece of text
        // that standard error must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addRow("SMTP server down") << "smtp down"
                                          << "Cannot connect to the SMTP server localhost";
        QTest::addRow("token refused") << "other passphrase"
                                       << "E2E instance";
        QTest::addRow("unreadable file") << "binary"
                                         << "auto.tkt";
        QTest::addRow("service call fails") << "tickets 500"
                                            << "open tickets";
    }
    void fails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TSmtpSink sink(QStringLiteral("starttls"), QStringLiteral("mailer"), kSmtpPassword);
        QVERIFY(sink.port() > 0);
        int port = sink.port();
        QByteArray passphrase = FPassphrase;
        // Nothing is expected to listen on port 1, so the connection fails although the sink is
        // up.
        if (kind == QLatin1String("smtp down"))
            port = 1;
        // The program decrypts with its own passphrase and so cannot recover the client secret
        // written under this one.
        if (kind == QLatin1String("other passphrase"))
            passphrase = Cipher::randomPassphrase();
        // Has to take the place of the route that Serve added for the same path.
        if (kind == QLatin1String("tickets 500"))
            FSvc->addRoute("GET", "/api/ticket/list/open", TFakeService::error(500, QStringLiteral("boom")));
        // Another instance id: no token cached by an earlier run stands in for the refused one.
        const QString file = WriteTkt(port, passphrase,
                                      kind == QLatin1String("other passphrase") ? QStringLiteral("Refused-Test")
                                                                                : QStringLiteral("Auto-Test"));
        if (kind == QLatin1String("binary")) {
            QFile f(file);
            f.open(QIODevice::Append);
            // The explicit length is needed: without it the literal would end at its first zero
            // byte and nothing would be appended.
            f.write(QByteArray("\0\0", 2));
        }
        QByteArray err;
        QCOMPARE(Run(file, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
        // Gives a mail sent late the time to arrive; counting at once could miss it.
        QTest::qWait(300);
        QCOMPARE(sink.received().size(), 0);
        NoSecretLeft();
    }
};

// No display is needed: the test itself has no window.
QTEST_GUILESS_MAIN(TestTicketsAuto)
#include "tst_tickets_auto.moc"
