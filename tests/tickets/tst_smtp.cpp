// The SMTP mailer against a real SMTP server on loopback: plain, STARTTLS and
// TLS from the first byte, authentication, refusals, and the message's form.
#include "SmtpSink.h"
#include "platform/Exceptions.h"
#include "platform/SmtpMailer.h"

#include <QJsonArray>
#include <QTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Delivery, refusal and connection tests go through SmtpSend, the first two against a sink process
// of their own; the remaining tests call the address, encoding and message builders directly,
// without a server. Message() is the shared starting point.
class TestSmtp : public QObject
{
    Q_OBJECT

    static tyMailMessage Message()
    {
        tyMailMessage m;
        m.From = QStringLiteral("no-reply@example.com");
        // The recipients mix a display name, a semicolon and, in Cc, a trailing comma whose empty
        // piece must not become a recipient.
        m.To = QStringLiteral("Anne <anne@example.com>; bob@example.com");
        m.Cc = QStringLiteral("carl@example.com,");
        m.Subject = QStringLiteral("Tessaro ITSM tickets follow-up");
        // The body holds what transport can damage: accents, a line with a lone dot, which ends
        // the data in SMTP, and a line of 107 characters (3 + 100 + 4) that has to be wrapped.
        m.Html = QStringLiteral("<p>Résumé é</p>\n.\n<p>") + QString(100, QLatin1Char('x')) + QStringLiteral("</p>");
        return m;
    }

private slots:
    // Must come before the TLS rows: the sink presents the certificate of this same test CA.
    void initTestCase() { TTestCa::shared().trustForProcess(); }

    // Delivery in each mode: envelope, TLS and AUTH as the server saw them.
    void delivers_data()
    {
        // "mode" sets up the server, "useSsl" and "implicit" the client. An empty "user" turns
        // authentication off on both sides.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("useSsl");
        QTest::addColumn<bool>("implicit");
        QTest::addColumn<QString>("user");
        QTest::addRow("plain, no TLS") << "plain" << false << false << "";
        QTest::addRow("STARTTLS with AUTH") << "starttls" << true << false << "smtp-user";
        QTest::addRow("TLS at once with AUTH") << "tls" << true << true << "smtp-user";
        QTest::addRow("STARTTLS without AUTH") << "starttls" << true << false << "";
    }
    void delivers()
    {
        QFETCH(QString, mode);
        QFETCH(bool, useSsl);
        QFETCH(bool, implicit);
        QFETCH(QString, user);
        TSmtpSink sink(mode, user, QStringLiteral("s3cret"));
        QVERIFY(sink.port() > 0);
        tySmtpSettings s;
        s.Server = QStringLiteral("localhost");
        s.Port = sink.port();
        s.UseSSL = useSsl;
        // Making the implicit TLS port equal to the sink's port is what asks for TLS from the
        // first byte; the other rows keep 465, so that an encrypted connection starts with
        // STARTTLS.
        s.ImplicitTlsPort = implicit ? sink.port() : 465;
        s.User = user;
        // Set even when the user is empty: a password alone must lead neither to authentication
        // nor to a refusal.
        s.Password = QStringLiteral("s3cret");
        SmtpSend(s, Message());
        // Without this wait, first() could be called on an empty list.
        QVERIFY(sink.waitFor(1));
        const auto got = sink.received().first();
        QCOMPARE(got.Envelope.value(QStringLiteral("mail_from")).toString(), QStringLiteral("no-reply@example.com"));
        // The envelope carries bare addresses, To and Cc together, while the To header checked
        // below keeps the display name and joins with commas.
        QCOMPARE(got.Envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
                 QStringList({QStringLiteral("anne@example.com"), QStringLiteral("bob@example.com"),
                              QStringLiteral("carl@example.com")}));
        QCOMPARE(got.Envelope.value(QStringLiteral("tls")).toBool(), useSsl);
        QCOMPARE(got.Envelope.value(QStringLiteral("authenticated")).toBool(), !user.isEmpty());
        QCOMPARE(Header(got.Message, "To"), QByteArray("Anne <anne@example.com>, bob@example.com"));
        // Also fails when Python could not read the message: the value is then undefined, which
        // differs from an empty array.
        QCOMPARE(PythonReadsMail(got.Message).value(QStringLiteral("defects")), QJsonValue(QJsonArray()));
        QCOMPARE(Header(got.Message, "Reply-To"), QByteArray("no-reply@example.com"));
        QCOMPARE(Header(got.Message, "Subject"), QByteArray("Tessaro ITSM tickets follow-up"));
        QVERIFY(!Header(got.Message, "Message-ID").isEmpty());
        QVERIFY(!Header(got.Message, "Date").isEmpty());
        // The line breaks arrive as CRLF, so the expected text is converted; trimming ignores line
        // breaks after the body.
        QCOMPARE(DecodedBody(got.Message).trimmed(),
                 Message().Html.replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    }

    // Nothing is delivered, and the error names what went wrong and where.
    void refuses_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("useSsl");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("message");
        QTest::addRow("STARTTLS required, server offers none")
            << "plain" << true << "" << QStringList() << "offers no TLS";
        QTest::addRow("wrong password") << "starttls" << true << "wrong" << QStringList() << "refused the user name";
        // One refused recipient out of three must stop the whole mail, including for the two that
        // the server would take.
        QTest::addRow("recipient refused")
            << "plain" << false << ""
            << QStringList({QStringLiteral("--refuse-rcpt"), QStringLiteral("bob@example.com")})
            << "did not take the mail";
        QTest::addRow("password without TLS") << "plain" << false << "s3cret" << QStringList() << "in clear";
    }
    void refuses()
    {
        QFETCH(QString, mode);
        QFETCH(bool, useSsl);
        QFETCH(QString, password);
        QFETCH(QStringList, extra);
        QFETCH(QString, message);
        // True only for the "wrong password" row, where the sink expects "s3cret" and the client
        // sends "wrong". In the "password without TLS" row the sink is given no user.
        const bool auth = !password.isEmpty() && mode != QLatin1String("plain");
        TSmtpSink sink(mode, auth ? QStringLiteral("smtp-user") : QString(), QStringLiteral("s3cret"), extra);
        QVERIFY(sink.port() > 0);
        tySmtpSettings s;
        s.Server = QStringLiteral("localhost");
        s.Port = sink.port();
        s.UseSSL = useSsl;
        if (!password.isEmpty()) {
            s.User = QStringLiteral("smtp-user");
            s.Password = password;
        }
        try {
            SmtpSend(s, Message());
            QFAIL("no error");
        } catch (const ETransportError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The refusal to send a password in clear is the one error not required to name the
            // port.
            if (message != QLatin1String("in clear"))
                QVERIFY2(e.message().contains(QStringLiteral("port %1").arg(sink.port())), qPrintable(e.message()));
            // This bites in the "password without TLS" row, the only one where the client holds
            // this password.
            QVERIFY(!e.message().contains(QStringLiteral("s3cret")));
        }
        // The sink saves after it answers, so a message wrongly accepted needs a moment to show up
        // before the count can prove anything.
        QTest::qWait(200);
        QCOMPARE(sink.received().size(), 0);
    }

    void noServerListening()
    {
        // A port that was free a moment ago: nothing listens on it.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the system choose a free one; getsockname then reads it
        // back.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        // The port is stored in network byte order: 8080 read without ntohs would be 36895 on a
        // little-endian machine.
        const int port = ntohs(addr.sin_port);
        ::close(fd);
        tySmtpSettings s;
        s.Server = QStringLiteral("127.0.0.1");
        s.Port = port;
        s.UseSSL = false;
        try {
            SmtpSend(s, Message());
            QFAIL("no error");
        } catch (const ETransportError &e) {
            // Only the start is compared, since the reason that may follow depends on the system.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Cannot connect to the SMTP server 127.0.0.1, port %1").arg(port)),
                     qPrintable(e.message()));
        }
    }

    void splitsAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("addresses");
        QTest::addRow("mixed separators")
            << "a@x.org; b@x.org,c@x.org"
            << QStringList({QStringLiteral("a@x.org"), QStringLiteral("b@x.org"), QStringLiteral("c@x.org")});
        QTest::addRow("empty pieces") << ";a@x.org;;" << QStringList({QStringLiteral("a@x.org")});
        QTest::addRow("display name") << "A B <a@x.org>" << QStringList({QStringLiteral("a@x.org")});
        // Blank text gives an empty list, not a list with one empty address.
        QTest::addRow("nothing") << " " << QStringList();
    }
    void splitsAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, addresses);
        QCOMPARE(MailSplitAddresses(text), addresses);
    }

    void quotedPrintable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        // é is the two UTF-8 bytes C3 A9, and the equals sign must itself be escaped because it
        // introduces an escape.
        QTest::addRow("accent") << "é=" << QByteArray("=C3=A9=3D");
        // A blank at the end of a line may be stripped on the way, so it is encoded; the bare line
        // feed becomes CRLF.
        QTest::addRow("trailing blank") << "a \nb" << QByteArray("a=20\r\nb");
        // With the dot encoded at the start of a line, no line can be taken for the end of the
        // data.
        QTest::addRow("leading dot") << ".\n.x" << QByteArray("=2E\r\n=2Ex");
        // The limit of 76 characters includes the soft break's "=": 80 letters become 75 plus "=",
        // then the remaining 5.
        QTest::addRow("long line") << QString(80, QLatin1Char('y'))
                                   << QByteArray(75, 'y') + "=\r\n" + QByteArray(5, 'y');
    }
    void quotedPrintable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(MailQuotedPrintable(text), encoded);
    }

    // Another mail program reads the headers as they were meant: no defect, names and subject decoded,
    // lists cut where the user cut them, every header line folded within 76 characters.
    void readsClean_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("toRead"); // "name|address"
        QTest::addColumn<QStringList>("ccRead");
        QTest::addRow("list cut by a semicolon")
            << "a@x.org; b@x.org"
            << "c@x.org;d@x.org"
            << "Tessaro ITSM tickets follow-up" << QStringList{u"|a@x.org"_s, u"|b@x.org"_s}
            << QStringList{u"|c@x.org"_s, u"|d@x.org"_s};
        // The emoji takes two UTF-16 units and four UTF-8 bytes, so an encoded word cut inside it
        // would not read back.
        QTest::addRow("names beyond ASCII") << "Rémi Dupré <remi@x.org>, Zoë <zoe@x.org>"
                                            << "🙂 Ünal <u@x.org>"
                                            << "Suivi é" << QStringList{u"Rémi Dupré|remi@x.org"_s, u"Zoë|zoe@x.org"_s}
                                            << QStringList{u"🙂 Ünal|u@x.org"_s};
        // The comma inside quotes must not cut the list, and the escaped quotes must come back
        // without their backslashes.
        QTest::addRow("quoted name with a comma, name with a period")
            << "\"Doe, John\" <j@x.org>; J. Doe <jd@x.org>"
            << "\"Say \\\"hi\\\"\" <s@x.org>"
            << "x" << QStringList{u"Doe, John|j@x.org"_s, u"J. Doe|jd@x.org"_s} << QStringList{u"Say \"hi\"|s@x.org"_s};
        // The subject is 159 characters of plain words, so it must be folded at blanks without
        // losing or adding any.
        QTest::addRow("long ASCII subject, many recipients")
            << "one@x.org, two@x.org, three@x.org, four@x.org, five@x.org, six@x.org, seven@x.org"
            << "" << QStringLiteral("Tessaro ITSM tickets follow-up, ").repeated(5).trimmed()
            << QStringList{u"|one@x.org"_s,  u"|two@x.org"_s, u"|three@x.org"_s, u"|four@x.org"_s,
                           u"|five@x.org"_s, u"|six@x.org"_s, u"|seven@x.org"_s}
            << QStringList();
        QTest::addRow("long subject beyond ASCII, long name")
            << QStringLiteral("Équipe d’exploitation des serveurs de production du siège <ops@x.org>") << ""
            << QStringLiteral("Suivi des tickets — équipe « Opérations » ").repeated(4).trimmed()
            << QStringList{u"Équipe d’exploitation des serveurs de production du siège|ops@x.org"_s} << QStringList();
        // The first word must come back as typed, not decoded. The 90 letters offer no blank to
        // fold at, yet the line limit still holds.
        QTest::addRow("text that looks encoded, one long word")
            << "a@x.org"
            << "" << QStringLiteral("=?UTF-8?B?eA==?= ") + QString(90, QLatin1Char('w')) << QStringList{u"|a@x.org"_s}
            << QStringList();
    }
    void readsClean()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        QFETCH(QStringList, toRead);
        QFETCH(QStringList, ccRead);
        tyMailMessage m = Message();
        m.From = QStringLiteral("Zendrak Méthodes <no-reply@example.com>");
        m.To = to;
        m.Cc = cc;
        m.Subject = subject;
        const QJsonObject read = PythonReadsMail(MailBuildMessage(m));
        // Needed before the next check: on an empty object the missing "defects" would turn into
        // an empty array and pass.
        QVERIFY(!read.isEmpty());
        QCOMPARE(read.value(QStringLiteral("defects")).toArray(), QJsonArray());
        const auto pairs = [&read](const char *pHeader) {
            QStringList out;
            for (const QJsonValue &p : read.value(QLatin1String(pHeader)).toArray())
                out << p[0].toString().simplified() + u'|' + p[1].toString();
            return out;
        };
        // Python keeps the blank between two encoded words of a name, which the standard drops:
        // names are compared with their blanks simplified.
        QCOMPARE(pairs("To"), toRead);
        QCOMPARE(pairs("Cc"), ccRead);
        QCOMPARE(pairs("From"), QStringList{u"Zendrak Méthodes|no-reply@example.com"_s});
        // Compared exactly, unlike the names: folding or splitting must not change a single blank.
        QCOMPARE(read.value(QStringLiteral("Subject")).toString(), subject);
        QVERIFY2(read.value(QStringLiteral("longestHeaderLine")).toInt() <= 76,
                 qPrintable(QString::number(read.value(QStringLiteral("longestHeaderLine")).toInt())));
        QCOMPARE(read.value(QStringLiteral("body")).toString().remove(u'\r').trimmed(), m.Html);
    }

    void headerInjection()
    {
        tyMailMessage m = Message();
        m.Subject = QStringLiteral("Hello\r\nBcc: evil@example.com");
        const QByteArray built = MailBuildMessage(m);
        // The text may stay within the Subject line; what must not happen is that it starts a
        // header line of its own.
        QVERIFY(!built.contains("\r\nBcc:"));
        m.Draft = true;
        QCOMPARE(Header(MailBuildMessage(m), "X-Unsent"), QByteArray("1"));
    }
};

// The tests need an event loop for their waits but no window, so a core application is enough and
// no display is required.
QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
