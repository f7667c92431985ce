// zdkDemoService: a small demo instance of the ITSM REST service on loopback,
// for trying the workbench without a real service.
//
//   zdkDemoService --port N --state-dir DIR [--data-dir DIR] [--verbose]
//
//   --port N         port on 127.0.0.1 (0 = any free port; the one taken is printed)
//   --state-dir DIR  folder for the run's certificate authority and server key
//                    (DIR/ca.pem, DIR/server.pem, DIR/server-key.pem, made anew at
//                    each start) and the access token (DIR/access-token, kept)
//   --data-dir DIR   JSON fixtures and their route table routes.json
//                    (default: tools/demo-data of the source tree)
//   --verbose        print the method and target of every request
//
// Once ready it prints "listening on 127.0.0.1:N" on standard output; it stops on
// SIGTERM or SIGINT. Clients trust the server through SSL_CERT_FILE=DIR/ca.pem;
// the base URL of the instance is https://127.0.0.1:N. The token endpoint gives
// a token for either grant to any client id and secret of 4 characters or more;
// every other route wants that token as "Authorization: Bearer ...".
//
// The data folder holds the route table routes.json and its files; both are written by
// tools/demo-data/generate.py (the members of a route: tests/fakes/service/DemoRoutes.h).
// Timestamps in the data are relative to the time of each request.
#include "DemoRoutes.h"
#include "FakeService.h"
#include "TestCa.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <openssl/rand.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

struct tyOptions
{
    int Port = -1;
    QString StateDir;
    QString DataDir = QStringLiteral(ZDK_DEMO_DATA);
    bool Verbose = false;
};

[[noreturn]] void Usage(const char *pWhy)
{
    std::cerr << "zdkDemoService: " << pWhy << "\n"
              << "usage: zdkDemoService --port N --state-dir DIR [--data-dir DIR] [--verbose]\n";
    std::exit(2);
}

tyOptions ParseOptions(int pArgc, char **pArgv)
{
    tyOptions lOptions;
    for (int lIndex = 1; lIndex < pArgc; ++lIndex) {
        const std::string lArg = pArgv[lIndex];
        const auto lValue = [&]() -> QString {
            if (lIndex + 1 >= pArgc)
                Usage("missing value");
            return QString::fromLocal8Bit(pArgv[++lIndex]);
        };
        if (lArg == "--port") {
            bool lOk = false;
            lOptions.Port = lValue().toInt(&lOk);
            if (!lOk || lOptions.Port < 0 || lOptions.Port > 65535)
                Usage("bad port");
        } else if (lArg == "--state-dir") {
            lOptions.StateDir = lValue();
        } else if (lArg == "--data-dir") {
            lOptions.DataDir = lValue();
        } else if (lArg == "--verbose") {
            lOptions.Verbose = true;
        } else {
            Usage("unknown argument");
        }
    }
    if (lOptions.Port < 0 || lOptions.StateDir.isEmpty())
        Usage("--port and --state-dir are required");
    return lOptions;
}

// Kept across runs, so that a token the workbench cached stays good after a restart.
QByteArray AccessToken(const QString &pStateDir)
{
    const QString lPath = pStateDir + QStringLiteral("/access-token");
    QFile lFile(lPath);
    if (lFile.open(QIODevice::ReadOnly)) {
        const QByteArray lToken = lFile.readAll().trimmed();
        if (!lToken.isEmpty())
            return lToken;
        lFile.close();
    }
    QByteArray lRaw(24, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(lRaw.data()), static_cast<int>(lRaw.size())) != 1)
        throw std::runtime_error("no random bytes");
    const QByteArray lToken = "demo-" + lRaw.toHex();
    if (!lFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || lFile.write(lToken) != lToken.size())
        throw std::runtime_error("cannot write " + lPath.toStdString());
    lFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return lToken;
}

} // namespace

int main(int pArgc, char **pArgv)
{
    const tyOptions lOptions = ParseOptions(pArgc, pArgv);

    // Blocked before the server's threads exist, so only sigwait below sees them.
    sigset_t lSignals;
    sigemptyset(&lSignals);
    sigaddset(&lSignals, SIGTERM);
    sigaddset(&lSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &lSignals, nullptr);

    try {
        if (!QDir().mkpath(lOptions.StateDir))
            throw std::runtime_error("cannot create " + lOptions.StateDir.toStdString());
        TTestCa lCa(lOptions.StateDir);
        TFakeService lService(&lCa, lOptions.Port, true);

        tyFakeTokenConfig lToken;
        lToken.MinLength = 4;
        lToken.AccessToken = AccessToken(lOptions.StateDir);
        lService.enableTokenEndpoint(lToken);
        lService.setRequiredBearer(lToken.AccessToken);
        tyDemoOptions lDemo;
        lDemo.Verbose = lOptions.Verbose;
        LoadDemoRoutes(lService, lOptions.DataDir, lDemo);

        std::cout << "listening on 127.0.0.1:" << lService.port() << std::endl;
        int lSignal = 0;
        sigwait(&lSignals, &lSignal);
        lService.stop();
    } catch (const std::exception &lError) {
        std::cerr << "zdkDemoService: " << lError.what() << std::endl;
        return 1;
    }
    return 0;
}
