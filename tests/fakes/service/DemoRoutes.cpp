/*
 * Builds a small REST service from data: LoadDemoRoutes reads routes.json and registers with
 * TFakeService a handler for each entry, while "page" entries are served by the fallback handler.
 * On a request, a handler backed by items locks its collection and either runs Act, which may
 * change the items, or passes them through Filtered and then to paging or Select. Routes that name
 * the same data file share one TCollection, so a change made by one shows in the others until the
 * process ends; nothing is written back to disk. Time placeholders are expanded in the finished
 * answer, after the lock is released.
 */
#include "DemoRoutes.h"

#include "FakeService.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using TJson = nlohmann::ordered_json;

// Both failures, an unreadable file and malformed JSON, end as std::runtime_error with the file
// name in the text, so a broken data file can be found from the message alone.
TJson ReadJson(const QString &pFile)
{
    QFile lFile(pFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pFile.toStdString());
    try {
        return TJson::parse(lFile.readAll().toStdString());
    } catch (const std::exception &lError) {
        throw std::runtime_error(pFile.toStdString() + ": " + lError.what());
    }
}

// The items of one file, shared by its routes: a create shows in the lists.
struct TCollection
{
    // Guards Items and NextId. The route handlers hold it for the whole of filtering, selecting or
    // acting, because the helpers work on references and pointers into Items.
    std::mutex Mutex;
    TJson Items = TJson::array();
    // The id the next create hands out. Loading a file raises it above the highest integer id
    // found there.
    int NextId = 1;
};
using TCollectionPtr = std::shared_ptr<TCollection>;

// The settings of one routes.json entry, copied into its handler. A non-empty Action decides
// alone; otherwise Filter narrows the items first, and then Paged or, failing that, Select shapes
// the answer.
struct tyRoute
{
    // Key is the member that "byId" compares with the id in the path; Member, when set, makes
    // "byId" answer that member of the item instead of the whole item.
    QString Filter, Action, Select, Key = QStringLiteral("id"), Member;
    bool Paged = false;
    // 0 stands for the action's own status: 201 for the creates, 200 for an update.
    int Status = 0;
    std::vector<std::string> Omit;
};

QUrlQuery QueryOf(const tyFakeRequest &pRequest)
{
    // The client does not encode "+" as a blank; keep it literal.
    return QUrlQuery(QString::fromUtf8(QByteArray(pRequest.Query).replace('+', "%2B")));
}

QString QueryValue(const QUrlQuery &pQuery, const QString &pName)
{
    // Full decoding turns the "%2B" written by QueryOf back into "+": "name=A+B" becomes
    // "name=A%2BB" and is read here as "A+B".
    return pQuery.queryItemValue(pName, QUrl::FullyDecoded);
}

TJson BodyOf(const tyFakeRequest &pRequest)
{
    // Parsing without exceptions: an empty or malformed body gives a discarded value, which is
    // neither object nor array. Callers must therefore test is_object() or is_array() before they
    // read members.
    return TJson::parse(pRequest.Body.toStdString(), nullptr, false);
}

// Gives -1 for an item without an "organization" object or without an id in it, so such an item
// does not match a real organization id.
int OrganizationOf(const TJson &pItem)
{
    const auto lOrg = pItem.find("organization");
    return lOrg != pItem.end() && lOrg->is_object() ? lOrg->value("id", -1) : -1;
}

// Returns a copy of the items that pass the route's filter, in their stored order. A request that
// lacks the filter's criterion gets all items. An unknown filter name raises when a request
// arrives, not while the table is loaded.
TJson Filtered(const tyRoute &pRoute, const TJson &pItems, const tyFakeRequest &pRequest)
{
    if (pRoute.Filter.isEmpty())
        return pItems;
    std::function<bool(const TJson &)> lKeep;
    if (pRoute.Filter == QLatin1String("organizationIdQuery")) {
        const QUrlQuery lQuery = QueryOf(pRequest);
        if (!lQuery.hasQueryItem(QStringLiteral("organizationId")))
            return pItems;
        // Text that is not a number becomes 0 here, so it selects organization 0 rather than
        // raising an error.
        const int lOrg = QueryValue(lQuery, QStringLiteral("organizationId")).toInt();
        lKeep = [lOrg](const TJson &i) { return OrganizationOf(i) == lOrg; };
    } else if (pRoute.Filter == QLatin1String("organizationIdBody")) {
        const TJson lBody = BodyOf(pRequest);
        if (!lBody.is_object() || !lBody.contains("organizationId"))
            return pItems;
        const int lOrg = lBody.value("organizationId", -1);
        const QString lSearch = QString::fromStdString(lBody.value("search", std::string()));
        lKeep = [lOrg, lSearch](const TJson &i) {
            if (OrganizationOf(i) != lOrg)
                return false;
            // The search text is optional and narrows within the organization: a case-insensitive
            // hit in either title or description is enough.
            return lSearch.isEmpty() ||
                   QString::fromStdString(i.value("title", std::string())).contains(lSearch, Qt::CaseInsensitive) ||
                   QString::fromStdString(i.value("description", std::string())).contains(lSearch, Qt::CaseInsensitive);
        };
    } else if (pRoute.Filter == QLatin1String("securedDataLinks")) {
        const TJson lBody = BodyOf(pRequest);
        if (!lBody.is_object())
            return pItems;
        static const std::pair<const char *, const char *> cKinds[] = {{"serverId", "SRV"},
                                                                       {"dbServerId", "DTB"},
                                                                       {"sapId", "SAP"},
                                                                       {"organizationId", "ORG"},
                                                                       {"vaultId", "VLT"}};
        std::string lKind;
        int lId = -1;
        // There is no break, so when the body names several of these members the last one in table
        // order wins: {"serverId": 4, "vaultId": 2} ends as kind "VLT" with id 2.
        for (const auto &[lMember, lCode] : cKinds) {
            if (lBody.contains(lMember)) {
                lKind = lCode;
                lId = lBody.value(lMember, -1);
            }
        }
        const QString lSearch = QString::fromStdString(lBody.value("search", std::string()));
        lKeep = [lKind, lId, lSearch](const TJson &i) {
            // Without any of the known members in the body lKind stays empty and every item counts
            // as linked, which leaves the search text as the only criterion.
            bool lLinked = lKind.empty();
            // The default of -2 differs from the -1 used for lId, so a link without an id can't
            // match by both sides falling back to their defaults.
            for (const auto &l : i.value("links", TJson::array()))
                lLinked = lLinked || (l.value("kind", std::string()) == lKind && l.value("id", -2) == lId);
            if (!lLinked || lSearch.isEmpty())
                return lLinked;
            return QString::fromStdString(i.value("description", std::string()))
                       .contains(lSearch, Qt::CaseInsensitive) ||
                   QString::fromStdString(i.value("username", std::string())).contains(lSearch, Qt::CaseInsensitive);
        };
    } else {
        throw std::runtime_error("unknown filter " + pRoute.Filter.toStdString());
    }
    TJson lResult = TJson::array();
    for (const auto &lItem : pItems)
        if (lKeep(lItem))
            lResult.push_back(lItem);
    return lResult;
}

// Strips the route's Omit members in place, so callers pass a copy and the stored items keep them.
// Names an item doesn't have are ignored.
void OmitMembers(const tyRoute &pRoute, TJson &pValue)
{
    if (pRoute.Omit.empty())
        return;
    const auto lStrip = [&pRoute](TJson &pItem) {
        if (pItem.is_object())
            for (const std::string &lName : pRoute.Omit)
                pItem.erase(lName);
    };
    // Three shapes arrive here: a plain list, a page whose entries lie under "content", and a
    // single item. An object with a "content" member is taken for a page, so its own members stay
    // untouched.
    if (pValue.is_array())
        for (auto &lItem : pValue)
            lStrip(lItem);
    else if (pValue.is_object() && pValue.contains("content"))
        for (auto &lItem : pValue["content"])
            lStrip(lItem);
    else
        lStrip(pValue);
}

// The result points into pItems and holds only as long as that array is neither changed nor
// destroyed. An id that is not entirely a number, such as "12a", gives null just like an id that
// isn't found; with duplicates the first item wins.
const TJson *FindByKey(const TJson &pItems, const std::string &pKey, const QByteArray &pId)
{
    bool lOk = false;
    const int lId = pId.toInt(&lOk);
    if (!lOk)
        return nullptr;
    for (const auto &lItem : pItems)
        if (lItem.is_object() && lItem.value(pKey, TJson()) == lId)
            return &lItem;
    return nullptr;
}

// The first selections of the demo: organisations, parameters, objects, teams.
tyFakeAnswer Select(const tyRoute &pRoute, const TJson &pItems, const tyFakeRequest &pRequest)
{
    const QUrlQuery lQuery = QueryOf(pRequest);
    TJson lResult = TJson::array();
    const QString &lSelect = pRoute.Select;
    if (lSelect == QLatin1String("byId")) {
        const TJson *lItem = FindByKey(pItems, pRoute.Key.toStdString(), pRequest.PathId);
        if (!lItem)
            return TFakeService::error(404, QStringLiteral("No item %1").arg(QString::fromUtf8(pRequest.PathId)));
        // An item without the requested member answers JSON null, not a 404. The value is a copy,
        // which OmitMembers may then change.
        TJson lAnswer = pRoute.Member.isEmpty() ? *lItem : lItem->value(pRoute.Member.toStdString(), TJson());
        OmitMembers(pRoute, lAnswer);
        return TFakeService::jsonValue(lAnswer);
    }
    if (lSelect == QLatin1String("byName")) {
        // One object, the item whose "name" is the query's "name".
        const std::string lName = QueryValue(lQuery, QStringLiteral("name")).toStdString();
        for (const auto &lItem : pItems) {
            if (lItem.value("name", std::string()) == lName)
                return TFakeService::jsonValue(lItem);
        }
        return TFakeService::error(404, QStringLiteral("Organization not found"));
    }
    if (lSelect == QLatin1String("idsInBody")) {
        // The items whose "id" is listed in a JSON array body; all without body.
        const TJson lIds = BodyOf(pRequest);
        // The empty body has to be tested before is_array(): it parses to a discarded value and
        // would otherwise end in the 400 below.
        if (pRequest.Body.trimmed().isEmpty())
            return TFakeService::jsonValue(pItems);
        if (!lIds.is_array())
            return TFakeService::error(400, QStringLiteral("A JSON array of ids is expected"));
        for (const auto &lItem : pItems) {
            // The answer follows the order of the collection, not of the ids: [9, 3] gives item 3
            // first if it is stored first. Ids without an item are passed over silently.
            if (std::find(lIds.begin(), lIds.end(), lItem.value("id", -1)) != lIds.end())
                lResult.push_back(lItem);
        }
        return TFakeService::jsonValue(lResult);
    }
    if (lSelect == QLatin1String("moduleAndTypes")) {
        // The items of the query's "module", and of its "types" (comma-separated) when given.
        const std::string lModule = QueryValue(lQuery, QStringLiteral("module")).toStdString();
        // Skipping empty parts makes a missing or empty "types" an empty list, which lets all
        // types of the module through; "A,,B" gives just A and B.
        const QStringList lTypes =
            QueryValue(lQuery, QStringLiteral("types")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const auto &lItem : pItems) {
            const QString lType = QString::fromStdString(lItem.value("type", std::string()));
            if (lItem.value("module", std::string()) == lModule && (lTypes.isEmpty() || lTypes.contains(lType)))
                lResult.push_back(lItem);
        }
        return TFakeService::jsonValue(lResult);
    }
    if (lSelect == QLatin1String("byOrganizationList")) {
        // The items whose "organizations" hold the query's "organizationId"; all without.
        if (!lQuery.hasQueryItem(QStringLiteral("organizationId")))
            return TFakeService::jsonValue(pItems);
        const int lOrgId = QueryValue(lQuery, QStringLiteral("organizationId")).toInt();
        for (const auto &lItem : pItems) {
            for (const auto &lOrg : lItem.value("organizations", TJson::array())) {
                if (lOrg.value("id", -1) == lOrgId) {
                    lResult.push_back(lItem);
                    // Stops at the first hit so that an item naming the organization twice is
                    // listed once.
                    break;
                }
            }
        }
        return TFakeService::jsonValue(lResult);
    }
    // An empty Select means the whole list, handled below; any other name that got this far is a
    // mistake in the table and raises.
    if (!lSelect.isEmpty())
        throw std::runtime_error("unknown select " + lSelect.toStdString());
    TJson lAll = pItems;
    OmitMembers(pRoute, lAll);
    return TFakeService::jsonValue(lAll);
}

// Answers a stored table as rows of cells, narrowed by the parameters in the body. The export is
// found by its percent-decoded name; there is no early exit, so the last of several with the same
// name is used.
tyFakeAnswer Export(const TJson &pItems, const tyFakeRequest &pRequest)
{
    const std::string lName = QUrl::fromPercentEncoding(pRequest.PathId).toStdString();
    const TJson *lExport = nullptr;
    for (const auto &lItem : pItems)
        if (lItem.value("name", std::string()) == lName)
            lExport = &lItem;
    if (!lExport)
        return TFakeService::error(404, QStringLiteral("Export not found"));
    const TJson &lColumns = lExport->at("columns");
    // Which column each parameter of the body narrows.
    std::vector<std::pair<size_t, std::string>> lWhere;
    const TJson lBody = BodyOf(pRequest);
    // Maps a parameter's name to the column it narrows. With columns C1 and C2 and {"p": "C2"},
    // the body [{"name": "p", "value": "X"}] gives the pair (1, "X"), which keeps the rows whose
    // second cell is "X". Parameters without a mapping yield an empty column name and are ignored,
    // and a body that is no array narrows nothing.
    const TJson lParamColumns = lExport->value("parameterColumns", TJson::object());
    if (lBody.is_array()) {
        for (const auto &lParam : lBody) {
            const std::string lColumn = lParamColumns.value(lParam.value("name", std::string()), std::string());
            for (size_t c = 0; c < lColumns.size() && !lColumn.empty(); ++c)
                if (lColumns[c].value("columnName", std::string()) == lColumn)
                    lWhere.emplace_back(c, lParam.value("value", std::string()));
        }
    }
    TJson lRows = TJson::array();
    for (const auto &lRow : lExport->at("rows")) {
        bool lKeep = true;
        // All conditions must hold together. The comparison is with a JSON string, so a cell
        // stored as a number does not equal its text form.
        for (const auto &[lColumn, lValue] : lWhere)
            lKeep = lKeep && lRow.at(lColumn) == lValue;
        if (!lKeep)
            continue;
        TJson lCells = TJson::array();
        // Bounded by the shorter of the two, so a row with fewer values than columns just gives
        // fewer cells.
        for (size_t c = 0; c < lColumns.size() && c < lRow.size(); ++c)
            lCells.push_back(
                {{"type", lColumns[c].at("type")}, {"columnName", lColumns[c].at("columnName")}, {"value", lRow[c]}});
        lRows.push_back({{"cells", std::move(lCells)}});
    }
    TJson lAnswer;
    lAnswer["id"] = lExport->value("id", 0);
    lAnswer["name"] = lName;
    lAnswer["author"] = lExport->value("author", std::string());
    // Left as a placeholder: the route handler replaces it with the current time when it expands
    // the finished body.
    lAnswer["timestamp"] = "{{now}}";
    // Grows with the result by integer division: 130 rows give 40 + 6 = 46. It must be computed
    // before lRows is moved into the answer below.
    lAnswer["executionTimeInMs"] = 40 + int(lRows.size() / 20);
    lAnswer["timedOut"] = false;
    lAnswer["rows"] = std::move(lRows);
    return TFakeService::jsonValue(lAnswer);
}

// Runs the route's action on the shared collection; the caller must hold pData.Mutex. "export" and
// "decrypt" come before the body check because their bodies, an array of parameters and a bare
// passphrase, are not JSON objects.
tyFakeAnswer Act(const tyRoute &pRoute, TCollection &pData, const tyFakeRequest &pRequest)
{
    if (pRoute.Action == QLatin1String("export"))
        return Export(pData.Items, pRequest);
    if (pRoute.Action == QLatin1String("decrypt")) {
        const TJson *lItem = FindByKey(pData.Items, "id", pRequest.PathId);
        if (!lItem)
            return TFakeService::error(404, QStringLiteral("Secured data not found"));
        // An entry without a passphrase gives out its secret whatever the body holds. Otherwise
        // the raw body must equal the passphrase exactly, including blanks and line ends.
        const std::string lPassphrase = lItem->value("passphrase", std::string());
        if (!lPassphrase.empty() && pRequest.Body.toStdString() != lPassphrase)
            return TFakeService::error(403, QStringLiteral("Wrong passphrase"));
        return TFakeService::raw(QByteArray::fromStdString(lItem->value("secret", std::string())), 200);
    }
    const TJson lBody = BodyOf(pRequest);
    if (!lBody.is_object())
        return TFakeService::error(400, QStringLiteral("A JSON object is expected"));
    if (pRoute.Action == QLatin1String("create")) {
        TJson lItem = lBody;
        // Overwrites an id sent by the client, so the numbering stays with the collection.
        lItem["id"] = pData.NextId++;
        pData.Items.push_back(lItem);
        return TFakeService::jsonValue(TJson{{"id", lItem["id"]}}, pRoute.Status ? pRoute.Status : 201);
    }
    if (pRoute.Action == QLatin1String("createSecured")) {
        // As the service keeps it: the password enciphered (here: moved to "secret"), the
        // passphrase kept for the decipher check, the entry found through its vault.
        TJson lItem = lBody;
        lItem["id"] = pData.NextId++;
        lItem["secret"] = lBody.value("password", std::string());
        lItem["password"] = "********";
        lItem["passphrase"] = lBody.value("passphrase", std::string());
        // Reads the member set on the line before, so the order of these two matters.
        lItem["passphraseProtected"] = !lItem["passphrase"].get<std::string>().empty();
        TJson lLinks = TJson::array();
        // The link has the form the "securedDataLinks" filter compares, so a later list by
        // "vaultId" finds the entry. Without a vault object the entry gets no links and shows only
        // in lists that ask for no link.
        if (lBody.contains("vault") && lBody.at("vault").is_object())
            lLinks.push_back(TJson{{"kind", "VLT"}, {"id", lBody.at("vault").value("id", -1)}});
        lItem["links"] = std::move(lLinks);
        pData.Items.push_back(lItem);
        return TFakeService::jsonValue(TJson{{"id", lItem["id"]}}, pRoute.Status ? pRoute.Status : 201);
    }
    if (pRoute.Action == QLatin1String("update")) {
        for (auto &lItem : pData.Items) {
            // The contains() test matters: without it, a body and an item that both lack an id
            // would compare as null with null and match.
            if (lItem.value("id", TJson()) == lBody.value("id", TJson()) && lBody.contains("id")) {
                // Merges rather than replaces: members missing from the body keep their stored
                // values, and one sent as null is stored as null.
                for (auto it = lBody.begin(); it != lBody.end(); ++it)
                    lItem[it.key()] = it.value();
                return TFakeService::jsonValue(lItem, pRoute.Status ? pRoute.Status : 200);
            }
        }
        return TFakeService::error(404, QStringLiteral("No item with this id"));
    }
    throw std::runtime_error("unknown action " + pRoute.Action.toStdString());
}

QString Text(const TJson &pRoute, const char *pName, const QString &pDefault = QString())
{
    return QString::fromStdString(pRoute.value(pName, pDefault.toStdString()));
}

} // namespace

// Replaces "{{now}}", optionally followed by offsets of sign, digits and unit (d, h, m), with a
// UTC time. The offsets add up: "{{now-1d+2h}}" is -86400 + 7200 = -79200 seconds from pNow. Text
// that starts like a placeholder but doesn't parse is kept unchanged.
QByteArray ExpandTimePlaceholders(const QByteArray &pText, const QDateTime &pNow)
{
    static const QByteArray cOpen = "{{now";
    qsizetype lAt = pText.indexOf(cOpen);
    if (lAt < 0)
        return pText;
    QByteArray lOut;
    lOut.reserve(pText.size());
    // Everything before this position has been copied to lOut or replaced; each search resumes
    // from here.
    qsizetype lDone = 0;
    const QDateTime lNow = pNow.toUTC();
    for (; lAt >= 0; lAt = pText.indexOf(cOpen, lDone)) {
        lOut.append(pText.constData() + lDone, lAt - lDone);
        qsizetype i = lAt + cOpen.size();
        qint64 lSeconds = 0;
        bool lOk = true;
        while (lOk && i < pText.size() && (pText[i] == '+' || pText[i] == '-')) {
            const int lSign = pText[i] == '-' ? -1 : 1;
            qsizetype j = ++i;
            while (j < pText.size() && pText[j] >= '0' && pText[j] <= '9')
                ++j;
            // A sign without digits gives an empty text, which fails the conversion, clears lOk
            // and so keeps the placeholder as text.
            const qint64 lValue = pText.mid(i, j - i).toLongLong(&lOk);
            // When the text ends within the digits lOk is still true, but i points at a digit, so
            // the test for "}}" below fails and the text is kept.
            if (!lOk || j >= pText.size())
                break;
            const char lUnit = pText[j];
            const qint64 lScale = lUnit == 'd' ? 86400 : lUnit == 'h' ? 3600 : lUnit == 'm' ? 60 : 0;
            // An unknown unit has scale 0, which ends the loop and rejects the whole placeholder.
            lOk = lScale != 0;
            lSeconds += lSign * lValue * lScale;
            i = j + 1;
        }
        if (lOk && pText.mid(i, 2) == "}}") {
            // The milliseconds are the literal ".000", whatever fraction pNow carries.
            lOut.append(lNow.addSecs(lSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000Z")).toLatin1());
            lDone = i + 2;
        } else { // not a placeholder: kept as it stands
            lOut.append(cOpen);
            // Moves past the opening only; the rest of the failed placeholder is copied with the
            // next stretch, and a real one inside it is still found.
            lDone = lAt + cOpen.size();
        }
    }
    lOut.append(pText.constData() + lDone, pText.size() - lDone);
    return lOut;
}

namespace {
QByteArray ReadBytes(const QString &pFile)
{
    QFile lFile(pFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + pFile.toStdString());
    return lFile.readAll();
}
} // namespace

// Registers the whole table with the service. Data files, raw bodies and pages are read here once,
// so a missing one raises std::runtime_error at start and later edits on disk have no effect.
void LoadDemoRoutes(TFakeService &pService, const QString &pDataDir, const tyDemoOptions &pOptions)
{
    const TJson lTable = ReadJson(pDataDir + QStringLiteral("/routes.json"));
    QHash<QString, TCollectionPtr> lFiles;
    // Kept as a function and called for each answer, so times move on while the service runs; a
    // caller can pass a fixed clock to get repeatable answers.
    const auto lNow = pOptions.Now ? pOptions.Now : [] { return QDateTime::currentDateTimeUtc(); };
    // Pages below a path: one handler for every path no route takes.
    QList<QPair<QByteArray, QByteArray>> lPages;
    for (const auto &lEntry : lTable.at("routes")) {
        const QByteArray lMethod = QByteArray::fromStdString(lEntry.at("method").get<std::string>());
        const QByteArray lPath = QByteArray::fromStdString(lEntry.at("path").get<std::string>());
        if (lEntry.value("public", false))
            pService.addPublicPath(lPath, lEntry.contains("page"));
        if (lEntry.contains("page")) {
            // Pages are matched by prefix in table order and the first match wins, so "/a/b" must
            // stand before "/a" to be reached.
            lPages.append({lPath, ReadBytes(pDataDir + QLatin1Char('/') + Text(lEntry, "page"))});
            continue;
        }
        if (lEntry.contains("raw")) {
            const QByteArray lBody = ReadBytes(pDataDir + QLatin1Char('/') + Text(lEntry, "raw"));
            const QByteArray lType = Text(lEntry, "contentType", QStringLiteral("text/plain")).toUtf8();
            const bool lVerbose = pOptions.Verbose;
            // The captures are copies because the handler outlives this loop. The file's bytes go
            // out as they are, without expanding time placeholders.
            pService.addRoute(lMethod, lPath, [lBody, lType, lVerbose](const tyFakeRequest &pRequest) {
                if (lVerbose)
                    std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
                return TFakeService::raw(lBody, 200, lType);
            });
            continue;
        }
        TCollectionPtr lData;
        if (lEntry.contains("file")) {
            const QString lFile = Text(lEntry, "file");
            // The first route naming a file loads it and later ones get the same pointer; this
            // sharing is what makes a create visible in another route's list.
            lData = lFiles.value(lFile);
            if (!lData) {
                lData = std::make_shared<TCollection>();
                lData->Items = ReadJson(pDataDir + QLatin1Char('/') + lFile);
                // Leaves NextId one above the highest integer id, and at least 1: ids 3, 7 and 5
                // take it from 1 to 4, 8 and 8. No lock is needed, as no handler knows this
                // collection yet.
                for (const auto &lItem : lData->Items)
                    if (lItem.is_object() && lItem.value("id", TJson()).is_number_integer())
                        lData->NextId = std::max(lData->NextId, lItem["id"].get<int>() + 1);
                lFiles.insert(lFile, lData);
            }
        } else {
            // Items written into the table itself belong to this route alone.
            lData = std::make_shared<TCollection>();
            lData->Items = lEntry.value("items", TJson::array());
        }
        tyRoute lRoute;
        lRoute.Filter = Text(lEntry, "filter");
        lRoute.Action = Text(lEntry, "action");
        lRoute.Select = Text(lEntry, "select");
        lRoute.Key = Text(lEntry, "key", QStringLiteral("id"));
        lRoute.Member = Text(lEntry, "member");
        lRoute.Paged = lEntry.value("paged", false);
        lRoute.Status = lEntry.value("status", 0);
        lRoute.Omit = lEntry.value("omit", std::vector<std::string>());
        const bool lVerbose = pOptions.Verbose;
        // lData is captured as a shared pointer, which keeps the collection alive after lFiles
        // goes out of scope at the end of the load.
        pService.addRoute(lMethod, lPath, [lRoute, lData, lVerbose, lNow](const tyFakeRequest &pRequest) {
            if (lVerbose)
                std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
            tyFakeAnswer lAnswer;
            {
                // Held for reads too, since another route on the same file may be adding or
                // changing items. The block ends before the body is expanded, so that work doesn't
                // hold up other requests.
                std::lock_guard lLock(lData->Mutex);
                if (!lRoute.Action.isEmpty()) {
                    lAnswer = Act(lRoute, *lData, pRequest);
                } else {
                    const TJson lItems = Filtered(lRoute, lData->Items, pRequest);
                    // Paging takes precedence: a paged route never reaches Select. Members are
                    // stripped after the page is cut, from its entries only.
                    if (lRoute.Paged) {
                        TJson lPage = TFakeService::pageAnswer(lItems, pRequest.Body);
                        OmitMembers(lRoute, lPage);
                        lAnswer = TFakeService::jsonValue(lPage);
                    } else {
                        lAnswer = Select(lRoute, lItems, pRequest);
                    }
                }
            }
            // Expanding the answer instead of the stored items keeps the placeholders in the
            // collection, so each request sees times relative to its own moment.
            lAnswer.Body = ExpandTimePlaceholders(lAnswer.Body, lNow());
            // With a charset the server library leaves large answers uncompressed: its
            // brotli at the slowest setting took seconds per server list.
            if (lAnswer.ContentType == "application/json")
                lAnswer.ContentType = "application/json;charset=UTF-8";
            return lAnswer;
        });
    }
    const bool lVerbose = pOptions.Verbose;
    pService.setFallbackHandler([lPages, lVerbose](const tyFakeRequest &pRequest) {
        if (lVerbose)
            std::cout << pRequest.Method.constData() << ' ' << pRequest.Target.constData() << std::endl;
        // Pages answer GET only; other methods, and paths below no page, fall through to the 404.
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
