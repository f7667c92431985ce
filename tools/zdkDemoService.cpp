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
// routes.json: {"routes":[{"method":..,"path":..,"file":.. | "items":[..] | "raw":.. | "page":..,
//   "paged":true?, "select":"byName"|"idsInBody"|"moduleAndTypes"|"byOrganizationList"?,
//   "contentType":..?, "public":true?}]}
//   raw                 the file's bytes as they are (contentType, default text/plain)
//   page                an HTML page for every path below "path" (which ends with '/'),
//                       "%PATH%" in the file replaced by the request's path
//   public              reached without the token (a browser has none); a page route's
//                       whole folder
//   paged               slice by the page body of the request
//   byName              one object, the item whose "name" is the query's "name"
//   idsInBody           the items whose "id" is listed in a JSON array body; all without body
//   moduleAndTypes      the items of the query's "module", and of its "types" (comma-separated) when given
//   byOrganizationList  the items whose "organizations" hold the query's "organizationId"; all without
#include "FakeService.h"
#include "TestCa.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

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

nlohmann::ordered_json ReadJson(const QString &pFile)
{
    QFile lFile(pFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pFile.toStdString());
    return nlohmann::ordered_json::parse(lFile.readAll().toStdString());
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

QUrlQuery QueryOf(const tyFakeRequest &pRequest)
{
    // The client does not encode "+" as a blank; keep it literal.
    return QUrlQuery(QString::fromUtf8(QByteArray(pRequest.Query).replace('+', "%2B")));
}

QString QueryValue(const QUrlQuery &pQuery, const QString &pName)
{
    return pQuery.queryItemValue(pName, QUrl::FullyDecoded);
}

tyFakeAnswer Select(const QString &pSelect, const nlohmann::ordered_json &pItems, const tyFakeRequest &pRequest)
{
    const QUrlQuery lQuery = QueryOf(pRequest);
    nlohmann::ordered_json lResult = nlohmann::ordered_json::array();
    if (pSelect == QLatin1String("byName")) {
        const std::string lName = QueryValue(lQuery, QStringLiteral("name")).toStdString();
        for (const auto &lItem : pItems) {
            if (lItem.value("name", std::string()) == lName)
                return TFakeService::jsonValue(lItem);
        }
        return TFakeService::error(404, QStringLiteral("Organization not found"));
    }
    if (pSelect == QLatin1String("idsInBody")) {
        const nlohmann::ordered_json lIds = nlohmann::ordered_json::parse(pRequest.Body.toStdString(), nullptr, false);
        if (pRequest.Body.trimmed().isEmpty())
            return TFakeService::jsonValue(pItems);
        if (!lIds.is_array())
            return TFakeService::error(400, QStringLiteral("A JSON array of ids is expected"));
        for (const auto &lItem : pItems) {
            if (std::find(lIds.begin(), lIds.end(), lItem.value("id", -1)) != lIds.end())
                lResult.push_back(lItem);
        }
        return TFakeService::jsonValue(lResult);
    }
    if (pSelect == QLatin1String("moduleAndTypes")) {
        const std::string lModule = QueryValue(lQuery, QStringLiteral("module")).toStdString();
        const QStringList lTypes =
            QueryValue(lQuery, QStringLiteral("types")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const auto &lItem : pItems) {
            const QString lType = QString::fromStdString(lItem.value("type", std::string()));
            if (lItem.value("module", std::string()) == lModule && (lTypes.isEmpty() || lTypes.contains(lType)))
                lResult.push_back(lItem);
        }
        return TFakeService::jsonValue(lResult);
    }
    if (pSelect == QLatin1String("byOrganizationList")) {
        if (!lQuery.hasQueryItem(QStringLiteral("organizationId")))
            return TFakeService::jsonValue(pItems);
        const int lOrgId = QueryValue(lQuery, QStringLiteral("organizationId")).toInt();
        for (const auto &lItem : pItems) {
            for (const auto &lOrg : lItem.value("organizations", nlohmann::ordered_json::array())) {
                if (lOrg.value("id", -1) == lOrgId) {
                    lResult.push_back(lItem);
                    break;
                }
            }
        }
        return TFakeService::jsonValue(lResult);
    }
    return TFakeService::jsonValue(pItems);
}

QByteArray ReadBytes(const QString &pFile)
{
    QFile lFile(pFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pFile.toStdString());
    return lFile.readAll();
}

void LoadRoutes(TFakeService &pService, const QString &pDataDir, bool pVerbose)
{
    const nlohmann::ordered_json lTable = ReadJson(pDataDir + QStringLiteral("/routes.json"));
    // Pages below a path: one handler for every path no route takes.
    QList<QPair<QByteArray, QByteArray>> lPages;
    for (const auto &lRoute : lTable.at("routes")) {
        const QByteArray lMethod = QByteArray::fromStdString(lRoute.at("method").get<std::string>());
        const QByteArray lPath = QByteArray::fromStdString(lRoute.at("path").get<std::string>());
        if (lRoute.value("public", false))
            pService.addPublicPath(lPath, lRoute.contains("page"));
        const auto lDataFile = [&](const char *pKey) {
            return pDataDir + QLatin1Char('/') + QString::fromStdString(lRoute[pKey].get<std::string>());
        };
        if (lRoute.contains("page")) {
            lPages.append({lPath, ReadBytes(lDataFile("page"))});
            continue;
        }
        if (lRoute.contains("raw")) {
            const QByteArray lBody = ReadBytes(lDataFile("raw"));
            const QByteArray lType = QByteArray::fromStdString(lRoute.value("contentType", std::string("text/plain")));
            pService.addRoute(lMethod, lPath, [lBody, lType, pVerbose](const tyFakeRequest &pRequest) {
                if (pVerbose)
                    std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
                return TFakeService::raw(lBody, 200, lType);
            });
            continue;
        }
        const nlohmann::ordered_json lItems =
            lRoute.contains("file")
                ? ReadJson(pDataDir + QLatin1Char('/') + QString::fromStdString(lRoute["file"].get<std::string>()))
                : lRoute.value("items", nlohmann::ordered_json::array());
        const bool lPaged = lRoute.value("paged", false);
        const QString lSelect = QString::fromStdString(lRoute.value("select", std::string()));
        pService.addRoute(lMethod, lPath, [lItems, lPaged, lSelect, pVerbose](const tyFakeRequest &pRequest) {
            if (pVerbose)
                std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
            if (lPaged)
                return TFakeService::jsonValue(TFakeService::pageAnswer(lItems, pRequest.Body));
            return Select(lSelect, lItems, pRequest);
        });
    }
    pService.setFallbackHandler([lPages, pVerbose](const tyFakeRequest &pRequest) {
        if (pVerbose)
            std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
        for (const auto &[lPrefix, lPage] : lPages)
            if (pRequest.Method == "GET" && pRequest.Path.startsWith(lPrefix))
                return TFakeService::raw(
                    QByteArray(lPage).replace("%PATH%", QString::fromUtf8(pRequest.Path).toHtmlEscaped().toUtf8()), 200,
                    "text/html; charset=utf-8");
        return TFakeService::error(404,
                                   QStringLiteral("No route for %1 %2")
                                       .arg(QString::fromUtf8(pRequest.Method), QString::fromUtf8(pRequest.Target)));
    });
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
        LoadRoutes(lService, lOptions.DataDir, lOptions.Verbose);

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
