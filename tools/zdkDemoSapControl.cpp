// zdkDemoSapControl: a demo SAP start service on loopback for trying the console
// without an SAP host.
//
//   zdkDemoSapControl --state-dir DIR [--instance NN]
//
//   --state-dir DIR  folder for the run's certificate authority (DIR/ca.pem,
//                    made anew at each start); clients trust it through
//                    SSL_CERT_FILE=DIR/ca.pem
//   --instance NN    instance number (default 00): HTTP on 5NN13, HTTPS on 5NN14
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
              << "usage: zdkDemoSapControl --state-dir DIR [--instance NN]\n";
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

void Serve(TFakeSapControlServer &pServer, const QString &pUser, const QString &pPassword)
{
    pServer.setCredentials(pUser, pPassword);
    const QDir data(QStringLiteral(ZDK_DEMO_SAPCONTROL_DATA));
    for (const QString &name : data.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One item per line in the files, for reading; no text between elements on the wire.
        QByteArray xml;
        for (const QByteArray &line : file.readAll().split('\n'))
            xml += line.trimmed();
        pServer.setAnswer(name.chopped(4), xml);
    }
    pServer.setAnswer(QStringLiteral("ReadLogFile"), LongLogFile(20000));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString stateDir;
    int instance = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--state-dir") && i + 1 < args.size()) {
            stateDir = args[++i];
        } else if (args[i] == QLatin1String("--instance") && i + 1 < args.size()) {
            bool ok = false;
            instance = args[++i].toInt(&ok);
            if (!ok || instance < 0 || instance > 99)
                Usage("the instance number is 00 to 99");
        } else {
            Usage("unknown argument");
        }
    }
    if (stateDir.isEmpty())
        Usage("--state-dir is required");

    try {
        const TTestCa ca(stateDir);
        const QString user = QStringLiteral("demoadm");
        const QString password = NewPassword();
        const int base = 50000 + instance * 100;
        TFakeSapControlServer http(false, base + 13, &ca);
        TFakeSapControlServer https(true, base + 14, &ca);
        Serve(http, user, password);
        Serve(https, user, password);

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::cout << "account: " << user.toStdString() << " / " << password.toStdString() << "\n"
                  << "trust: SSL_CERT_FILE=" << ca.caFile().toStdString() << "\n"
                  << "listening on 127.0.0.1:" << base + 13 << " (HTTP) and 127.0.0.1:" << base + 14 << " (HTTPS)"
                  << std::endl;
        while (!gStop)
            QThread::msleep(100);
    } catch (const std::exception &e) {
        std::cerr << "zdkDemoSapControl: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
