#pragma once
// The SMTP sink of tests/fakes/smtp run by the system's Python (the one that
// has aiosmtpd), on a free port, saving what it receives into a folder.
#include "TestCa.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TSmtpSink
{
public:
    struct tyReceived
    {
        QByteArray Message;
        QJsonObject Envelope;
    };

    // pMode: "plain", "starttls" or "tls".
    explicit TSmtpSink(const QString &pMode, const QString &pUser = QString(), const QString &pPassword = QString(),
                       const QStringList &pExtra = {})
    {
        const TTestCa &ca = TTestCa::shared();
        QStringList args{QStringLiteral(ZDK_TEST_DATA "/../fakes/smtp/smtp_sink.py"),
                         QStringLiteral("--mode"),
                         pMode,
                         QStringLiteral("--cert"),
                         ca.certFile(),
                         QStringLiteral("--key"),
                         ca.keyFile(),
                         QStringLiteral("--out"),
                         FOut.path()};
        if (!pUser.isEmpty())
            args << QStringLiteral("--user") << pUser << QStringLiteral("--password") << pPassword;
        args << pExtra;
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral("/usr/bin/python3"), args);
        if (!FProcess.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && !FProcess.canReadLine(); ++i)
            FProcess.waitForReadyRead(100);
        const QByteArray line = FProcess.readLine().trimmed();
        if (line.startsWith("port "))
            FPort = line.mid(5).toInt();
    }
    ~TSmtpSink()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    int port() const { return FPort; }
    QString folder() const { return FOut.path(); }

    QList<tyReceived> received() const
    {
        QList<tyReceived> out;
        const QDir dir(FOut.path());
        for (const QString &name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile m(dir.filePath(name));
            QFile e(dir.filePath(QString(name).replace(QStringLiteral(".eml"), QStringLiteral(".json"))));
            if (!m.open(QIODevice::ReadOnly) || !e.open(QIODevice::ReadOnly))
                continue;
            out.append({m.readAll(), QJsonDocument::fromJson(e.readAll()).object()});
        }
        return out;
    }
    // Waits until pCount messages are saved (the sink writes after it answers).
    bool waitFor(int pCount, int pMs = 5000) const
    {
        return QTest::qWaitFor([&] { return received().size() >= pCount; }, pMs);
    }

private:
    QTemporaryDir FOut;
    QProcess FProcess;
    int FPort = 0;
};

// The decoded body of a quoted-printable message (CRLF kept).
inline QString DecodedBody(const QByteArray &pMessage)
{
    const qsizetype start = pMessage.indexOf("\r\n\r\n");
    const QByteArray body = pMessage.mid(start + 4);
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == '=') {
            if (body.mid(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            out.append(char(body.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            continue;
        }
        out.append(body.at(i));
    }
    return QString::fromUtf8(out);
}

// A header of the message, unfolded, empty when absent.
inline QByteArray Header(const QByteArray &pMessage, const QByteArray &pName)
{
    const QByteArray head = pMessage.left(pMessage.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].toLower().startsWith(pName.toLower() + ":")) {
            QByteArray value = lines[i].mid(pName.size() + 1);
            while (i + 1 < lines.size() && (lines[i + 1].startsWith(' ') || lines[i + 1].startsWith('\t')))
                value = value.chopped(value.endsWith('\r') ? 1 : 0) + lines[++i];
            return value.trimmed();
        }
    return {};
}

// What the system's Python mail package makes of a message (tests/fakes/smtp/read_mail.py):
// "defects", "From", "Reply-To", "To", "Cc" ([name, address] pairs), "Subject", "body",
// "longestHeaderLine". Empty when Python could not read it.
inline QJsonObject PythonReadsMail(const QByteArray &pMessage)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZDK_TEST_DATA "/../fakes/smtp/read_mail.py")});
    if (!p.waitForStarted(10000))
        return {};
    p.write(pMessage);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
