// zdkDemoSapControl: a demo SAP start service on loopback for trying the console
// without an SAP host.
//
//   zdkDemoSapControl --state-dir DIR [--instance NN | --instances NN,NN,...]
//                     [--ca-dir DIR] [--account-file FILE]
//
//   --state-dir DIR     folder for the run's certificate authority (DIR/ca.pem,
//                       made anew at each start); clients trust it through
//                       SSL_CERT_FILE=DIR/ca.pem
//   --instance NN       instance number (default 00): HTTP on 5NN13, HTTPS on 5NN14
//   --instances LIST    several instances, each on its two ports; an instance
//                       with a folder tools/demo-data/sapcontrol/NN answers from
//                       its files first (NN.xml per web method; OSExecute.json:
//                       [{"command": prefix, "exitcode": n, "lines": [...]}, ...])
//   --ca-dir DIR        serve with the authority and server certificate another
//                       demo server already made in DIR, instead of a new one
//   --account-file FILE the account of the protected methods: user name on the
//                       first line, password on the second (default: made anew)
//
// It answers every web method the console calls: process lists in every
// status colour, Java processes in every state, a long log file and an
// OSExecute answer. The account of the protected methods is made at each start
// and printed, then "listening on ..." once both ports answer; it stops on
// SIGTERM or SIGINT.
#include "FakeSapControl.h"
#include "TestCa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

[[noreturn]] void Usage(const char *pWhy)
{
    std::cerr << "zdkDemoSapControl: " << pWhy << "\n"
              << "usage: zdkDemoSapControl --state-dir DIR [--instance NN | --instances NN,NN,...] [--ca-dir DIR] "
                 "[--account-file FILE]\n";
    std::exit(2);
}

QString NewPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return password;
}

// Long enough to try Stop on.
QByteArray LongLogFile(int pEntries)
{
    QByteArray xml = "<SAPControl:ReadLogFileResponse xmlns:SAPControl=\"urn:SAPControl\">"
                     "<format>Date;Time;Severity;Text</format><startcookie>START-1</startcookie>"
                     "<endcookie>END-" +
                     QByteArray::number(pEntries) + "</endcookie><fields>";
    static const char *const severities[] = {"Info", "Info", "Warning", "Info", "Error"};
    for (int i = 0; i < pEntries; ++i) {
        const int minute = i % 60, hour = (i / 60) % 24;
        xml += "<item>2026-12-17;" + QByteArray::number(hour).rightJustified(2, '0') + ":" +
               QByteArray::number(minute).rightJustified(2, '0') + ":00;" + severities[i % 5] + ";Work process " +
               QByteArray::number(i % 20) + " handled request " + QByteArray::number(i) + "</item>";
    }
    return xml + "</fields></SAPControl:ReadLogFileResponse>";
}

void LoadAnswers(TFakeSapControlServer &pServer, const QDir &pData)
{
    for (const QString &name : pData.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(pData.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One item per line in the files, for reading; no text between elements on the wire.
        QByteArray xml;
        for (const QByteArray &line : file.readAll().split('\n'))
            xml += line.trimmed();
        pServer.setAnswer(name.chopped(4), xml);
    }
}

QByteArray XmlText(const QString &pText)
{
    return pText.toHtmlEscaped().toUtf8();
}

// OSExecute answers by command: the first entry whose command begins the request's.
void LoadCommands(TFakeSapControlServer &pServer, const QString &pFile)
{
    QFile file(pFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        QByteArray xml = "<SAPControl:OSExecuteResponse xmlns:SAPControl=\"urn:SAPControl\"><exitcode>" +
                         QByteArray::number(e.value(QStringLiteral("exitcode")).toInt()) +
                         "</exitcode><pid>4711</pid><lines>";
        for (const QJsonValue &line : e.value(QStringLiteral("lines")).toArray())
            xml += "<item>" + XmlText(line.toString()) + "</item>";
        xml += "</lines></SAPControl:OSExecuteResponse>";
        pServer.setAnswerFor(QStringLiteral("OSExecute"),
                             "<command>" + XmlText(e.value(QStringLiteral("command")).toString()), xml);
    }
}

void Serve(TFakeSapControlServer &pServer, int pInstance, const QString &pUser, const QString &pPassword)
{
    pServer.setCredentials(pUser, pPassword);
    LoadAnswers(pServer, QDir(QStringLiteral(ZDK_DEMO_SAPCONTROL_DATA)));
    pServer.setAnswer(QStringLiteral("ReadLogFile"), LongLogFile(20000));
    // The collector's demo: each instance answers from its own files first.
    const QDir own(QStringLiteral(ZDK_DEMO_INSTANCE_DATA "/%1").arg(pInstance, 2, 10, QLatin1Char('0')));
    if (own.exists()) {
        LoadAnswers(pServer, own);
        LoadCommands(pServer, own.filePath(QStringLiteral("OSExecute.json")));
    }
}

QList<int> ParseInstances(const QString &pList)
{
    QList<int> instances;
    for (const QString &part : pList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 99)
            Usage("the instance numbers are 00 to 99");
        instances.append(n);
    }
    if (instances.isEmpty())
        Usage("no instance number given");
    return instances;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString stateDir;
    QString caDir;
    QString accountFile;
    QList<int> instances{0};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--state-dir") && i + 1 < args.size()) {
            stateDir = args[++i];
        } else if ((args[i] == QLatin1String("--instance") || args[i] == QLatin1String("--instances")) &&
                   i + 1 < args.size()) {
            instances = ParseInstances(args[++i]);
        } else if (args[i] == QLatin1String("--ca-dir") && i + 1 < args.size()) {
            caDir = args[++i];
        } else if (args[i] == QLatin1String("--account-file") && i + 1 < args.size()) {
            accountFile = args[++i];
        } else {
            Usage("unknown argument");
        }
    }
    if (stateDir.isEmpty() && caDir.isEmpty())
        Usage("--state-dir or --ca-dir is required");

    try {
        const std::unique_ptr<TTestCa> ca =
            caDir.isEmpty() ? std::make_unique<TTestCa>(stateDir) : TTestCa::existing(caDir);
        QString user = QStringLiteral("demoadm");
        QString password = NewPassword();
        if (!accountFile.isEmpty()) {
            QFile file(accountFile);
            if (!file.open(QIODevice::ReadOnly))
                Usage("the account file cannot be read");
            const QList<QByteArray> lines = file.readAll().split('\n');
            if (lines.size() < 2 || lines[0].trimmed().isEmpty() || lines[1].isEmpty())
                Usage("the account file holds the user name and the password on two lines");
            user = QString::fromUtf8(lines[0].trimmed());
            password = QString::fromUtf8(lines[1]);
        }
        std::vector<std::unique_ptr<TFakeSapControlServer>> servers;
        QStringList ports;
        for (const int instance : instances) {
            const int base = 50000 + instance * 100;
            servers.push_back(std::make_unique<TFakeSapControlServer>(false, base + 13, ca.get()));
            Serve(*servers.back(), instance, user, password);
            servers.push_back(std::make_unique<TFakeSapControlServer>(true, base + 14, ca.get()));
            Serve(*servers.back(), instance, user, password);
            ports << QStringLiteral("127.0.0.1:%1 (HTTP) and 127.0.0.1:%2 (HTTPS)").arg(base + 13).arg(base + 14);
        }

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // A password given in a file is not echoed: whoever wrote the file knows it.
        std::cout << "account: " << user.toStdString() << " / "
                  << (accountFile.isEmpty() ? password.toStdString() : std::string("(from the account file)")) << "\n"
                  << "trust: SSL_CERT_FILE=" << ca->caFile().toStdString() << "\n"
                  << "listening on " << ports.join(QStringLiteral(", ")).toStdString() << std::endl;
        while (!gStop)
            QThread::msleep(100);
    } catch (const std::exception &e) {
        std::cerr << "zdkDemoSapControl: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
