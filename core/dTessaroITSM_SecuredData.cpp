// The vault: entries linked to an object, one entry, its deciphered password, a new entry.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uInventoryFields.h"

namespace {

// The list body member of each kind of object; a code outside these names no object.
QString VaultBodyMember(const QString &pWhat)
{
    // Built once, on the first call, and searched from the top. The match is exact and
    // case-sensitive: "SRV" gives "serverId", while "srv" finds nothing.
    static const QList<QPair<QString, QString>> kKinds{
        {QStringLiteral("SRV"), QStringLiteral("serverId")}, {QStringLiteral("DTB"), QStringLiteral("dbServerId")},
        {QStringLiteral("SAP"), QStringLiteral("sapId")},    {QStringLiteral("ORG"), QStringLiteral("organizationId")},
        {QStringLiteral("VLT"), QStringLiteral("vaultId")},
    };
    for (const auto &k : kKinds)
        if (k.first == pWhat)
            return k.second;
    // ListSecDataFromSomething tests for this empty result: it then counts the links of all
    // objects and saves nothing to the store.
    return QString();
}

const TJsonFields<tySecuredData> &SecuredDataListFields()
{
    // The description is expanded once and the same table serves every later list call, so callers
    // get a reference that stays valid until the program ends.
    static const TJsonFields<tySecuredData> f = SecuredDataDescription().AllMembers();
    return f;
}

// The passphrase protection is given by the list only.
const TJsonFields<tySecuredData> &SecuredDataGetFields()
{
    // These names pick which members a single read fills. A member added to the record reaches
    // GetSecuredData only when its name is added here too.
    static const TJsonFields<tySecuredData> f = SecuredDataDescription().Members(
        {"id", "organization", "vault", "type", "description", "username", "password"});
    return f;
}

// The passphrase goes alone as a plain-text body; no body without one.
tyRestCall DecipherCall(int pID, const QString &pKey)
{
    tyRestCall c;
    c.Method = QByteArrayLiteral("POST");
    c.Path = QStringLiteral("/api/secured-data/%1/decrypt").arg(pID);
    c.ContentType = QByteArrayLiteral("text/plain");
    // With an empty key the POST goes out without a body, which differs from sending an empty one.
    c.HasBody = !pKey.isEmpty();
    c.Body = pKey.toUtf8();
    return c;
}

// The ordered JSON type keeps insertion order, so "id" is written before "name". CreateBody uses
// this for both the organization and the vault.
nlohmann::ordered_json NameObject(const tyName &pName)
{
    nlohmann::ordered_json o;
    o["id"] = pName.id;
    o["name"] = pName.name.toStdString();
    return o;
}

// Builds the JSON text of a new entry. Members are written in the order they are inserted here,
// since ordered_json does not sort its keys, so moving a line changes the text sent.
QByteArray CreateBody(const tySecuredData &pSecData, const QString &pPassphrase)
{
    using ojson = nlohmann::ordered_json;
    ojson data = ojson::object();
    // All seven custom fields go out as empty strings, in exactly this order; nothing from
    // pSecData fills them.
    for (const char *f : {"field1", "field7", "field6", "field3", "field2", "field5", "field4"})
        data[f] = "";
    ojson body;
    body["data"] = data;
    body["description"] = pSecData.description.toStdString();
    body["organization"] = NameObject(pSecData.organization);
    // The flag is written in both branches, but the "passphrase" member exists only when there is
    // one. An empty passphrase therefore gives "passphraseProtected": false and no "passphrase"
    // key.
    if (!pPassphrase.isEmpty()) {
        body["passphrase"] = pPassphrase.toStdString();
        body["passphraseProtected"] = true;
    } else {
        body["passphraseProtected"] = false;
    }
    body["password"] = pSecData.password.toStdString();
    ojson type;
    type["id"] = pSecData.typeSecureData.id;
    type["reference"] = pSecData.typeSecureData.reference.toStdString();
    body["type"] = type;
    body["username"] = pSecData.username.toStdString();
    body["vault"] = NameObject(pSecData.vault);
    return JsonBodyText(body, false);
}

QString Quoted(const QString &pText)
{
    return QLatin1Char('"') + pText + QLatin1Char('"');
}

} // namespace

tySecuredDatas TTessaroITSM::ListSecDataFromSomething(const QString &pWhat, int pID, const QString &pSearch, int pPage)
{
    const QString lMember = VaultBodyMember(pWhat);
    // The store's key for this object: "SRV" with id 12 gives "SRV12". The count below and the
    // save after the request must use the same text, or saved entries would not be found again.
    const QString lLink = pWhat + QString::number(pID);
    // A lone "-" means no search for the service, yet it is not an empty string. The store tests
    // below look at pSearch itself, so "-" asks the service for the whole list and neither reads
    // nor writes the store's copy.
    const bool lSearch = !pSearch.isEmpty() && pSearch != QLatin1String("-");
    // Filled by AnswerFirst through its reference capture. If it ends up non-empty, it is returned
    // in place of the service's result.
    tySecuredDatas lStored;

    tyPagedCall c;
    c.Name = QStringLiteral("TTessaroITSM.ListSecDataFromSomething");
    c.TraceArguments = [&](int) {
        SendDebug(QStringLiteral("What = ") + Quoted(pWhat));
        SendInteger(QStringLiteral("Id"), pID);
        SendDebug(QStringLiteral("Search = ") + Quoted(pSearch));
    };
    c.Path = QStringLiteral("/api/secured-data/list");
    // Captures by reference, so the locals and arguments must outlive the call object; both end
    // with this method. A null search pointer stands for no search.
    c.Body = [&](int pWirePage, int pPageSize) {
        return BeanPageBody(pWirePage, pPageSize, lMember, pID, lSearch ? &pSearch : nullptr);
    };
    c.PageSize = 200;
    // The answer's body decides, whatever the status.
    c.TestStatus = false;
    c.Checks.EmptyBody = QStringLiteral("RESTResponse.Content.Trim = '");
    c.Checks.WrongKind = QStringLiteral("NOT Assigned(JSONValue) OR NOT (JSONValue IS TJSONObject)");
    c.Checks.NoContent = QStringLiteral("NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)");
    c.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0");
    c.PumpPerRecord = false;
    // A whole list without search may come from the store's copy of the object's entries.
    c.AnswerFirst = [&](int pPage) {
        // The store is used for page 1 only, with an open database and an empty search; in all
        // other cases the service is asked. This pPage is the lambda's own argument and hides the
        // method's.
        if (pPage != 1 || !Db_IsOpen() || !pSearch.isEmpty())
            return false;
        std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
        // Without a known member there is no link to look for, so the rows of the whole table are
        // counted instead.
        if (lMember.isEmpty()) {
            lQuery->SetSQL(QStringLiteral("SELECT COUNT(*) FROM SecuredData_Link"));
        } else {
            lQuery->SetSQL(QStringLiteral("SELECT COUNT(*) FROM SecuredData_Link WHERE uuid = :uuid"));
            lQuery->BindText("uuid", lLink);
        }
        lQuery->Open();
        // A query that yields no row counts as zero, which leads on to the service.
        const qint64 lCount = lQuery->Next() ? lQuery->Value(0).toLongLong() : 0;
        lQuery->Close();
        if (lCount <= 0)
            return false;
        lStored = DB_ListSecDataFromSomething(pWhat, pID, pSearch);
        // Links may exist while the list read from them is empty; returning false then lets the
        // service answer instead of giving the caller an empty list.
        return !lStored.isEmpty();
    };
    const tySecuredDatas lResult =
        Rest_PagedList<tySecuredData>(c, SecuredDataListFields(), pPage, [&](tySecuredDatas &pList) {
            // Saves only what the store could give back later: a list without search text, for a
            // known kind of object. A filtered list saved under lLink would afterwards pass for
            // the object's complete list.
            if (Db_IsOpen() && pSearch.isEmpty() && !lMember.isEmpty())
                Db_SaveSecuredDatas(lLink, pList, nullptr, true);
        });
    return lStored.isEmpty() ? lResult : lStored;
}

namespace {

// Common path of the four shorthands below, which differ only in trace name, label and kind code.
// Without API access it returns an empty list before any tracing; otherwise it asks for page 1.
tySecuredDatas VaultShorthand(TTessaroITSM &pDm, const QString &pName, const QString &pLabel, const QString &pWhat,
                              int pID, const QString &pSearch)
{
    if (!pDm.ApiAccessOk())
        return {};
    TDebugMethod lTrace(pName);
    SendInteger(pLabel, pID);
    SendDebug(QStringLiteral("Search = ") + Quoted(pSearch));
    const tySecuredDatas lResult = pDm.ListSecDataFromSomething(pWhat, pID, pSearch, 1);
    lTrace.exit();
    return lResult;
}

} // namespace

tySecuredDatas TTessaroITSM::ListSecDataFromServer(int pServID, const QString &pSearch)
{
    return VaultShorthand(*this, QStringLiteral("TTessaroITSM.ListSecDataFromServer"), QStringLiteral("SrvId"),
                          QStringLiteral("SRV"), pServID, pSearch);
}

tySecuredDatas TTessaroITSM::ListSecDataFromDatabase(int pDbID, const QString &pSearch)
{
    return VaultShorthand(*this, QStringLiteral("TTessaroITSM.ListSecDataFromDatabase"), QStringLiteral("DbId"),
                          QStringLiteral("DTB"), pDbID, pSearch);
}

tySecuredDatas TTessaroITSM::ListSecDataFromSapSystem(int pSapID, const QString &pSearch)
{
    return VaultShorthand(*this, QStringLiteral("TTessaroITSM.ListSecDataFromSapSystem"), QStringLiteral("SapId"),
                          QStringLiteral("SAP"), pSapID, pSearch);
}

tySecuredDatas TTessaroITSM::ListSecDataFromOrganization(int pOrgID, const QString &pSearch)
{
    return VaultShorthand(*this, QStringLiteral("TTessaroITSM.ListSecDataFromOrganization"), QStringLiteral("OrgId"),
                          QStringLiteral("ORG"), pOrgID, pSearch);
}

tySecuredData TTessaroITSM::GetSecuredData(int pID, bool pDecrypt, const QString &pKey)
{
    tySecuredData lResult;
    // Marks the result as not read. It stays -1 when the call ends before Read fills the record,
    // so callers can test the id.
    lResult.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetSecuredData");
    call.TraceArguments = [pID, pDecrypt] {
        SendInteger(QStringLiteral("secured-data"), pID);
        SendBoolean(QStringLiteral("Decrypt"), pDecrypt);
    };
    // A negative id is handled here, with a trace and the outcome Unusable. Zero is let through
    // and asked for like any other id.
    call.AnswerFirst = [this, pID] {
        if (pID >= 0)
            return false;
        SendMethodExitError(QStringLiteral("pID < 0"));
        Rest_SetOutcome(tyRestOutcome::Unusable);
        return true;
    };
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/secured-data/%1").arg(pID);
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.Checks.Kind = tyJsonKind::Object;
    call.Checks.WrongKind = QStringLiteral("JSONValue nil ou pas un TJSONObject");
    // The entry is read first and deciphered second, from inside the reader. The order matters:
    // ReadRecord also sets the password and would overwrite the deciphered text if it ran last.
    call.Read = [&](const TJson &pObj) {
        ReadRecord(pObj, lResult, SecuredDataGetFields());
        if (!pDecrypt)
            return;
        // A refused decipher keeps the password the entry came with.
        if (Rest_Send(DecipherCall(pID, pKey)) == 200) {
            lResult.password = QString::fromUtf8(FRESTContent).trimmed();
        } else {
            // The entry is still returned with its id, so only this outcome tells the caller that
            // the password was not deciphered.
            Rest_SetOutcome(tyRestOutcome::Status);
            ManageRESTResponseStatusCodeNot200();
        }
    };
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    SendMethodExit(call.Name);
    return lResult;
}

QString TTessaroITSM::DecryptSecuredData(int pID, const QString &pKey)
{
    tyRestCall call = DecipherCall(pID, pKey);
    call.Name = QStringLiteral("TTessaroITSM.DecryptSecuredData");
    call.TraceArguments = [pID, &pKey] {
        SendInteger(QStringLiteral("secured-data"), pID);
        // Traces one star per character instead of the key. toUcs4 counts code points, so a
        // character held in two UTF-16 units still gives one star.
        SendDebug(QStringLiteral("Key = ") + QString(pKey.toUcs4().size(), QLatin1Char('*')));
    };
    // The answer is taken as bare text from FRESTContent below, so it must not go through the JSON
    // reader.
    call.ReadAnswer = false;
    if (Rest_Road(call) != tyRestEnd::Done)
        return QString();
    // Only a 200 answer is a password; an error text must never become one.
    const QString lResult = !FRestCaught && FRESTStatus == 200 ? QString::fromUtf8(FRESTContent).trimmed() : QString();
    SendMethodExit(call.Name);
    return lResult;
}

// Returns true for a status of exactly 200 and false for any other. The answer's body is not read,
// so the caller gets no id for the new entry.
bool TTessaroITSM::CreateSecData(const tySecuredData &pSecData, const QString &pPassphrase)
{
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.CreateSecData");
    call.Method = QByteArrayLiteral("POST");
    call.Path = QStringLiteral("/api/secured-data");
    call.HasBody = true;
    call.Body = CreateBody(pSecData, pPassphrase);
    call.ReadAnswer = false;
    // The caller learns of a failed transfer: nothing is caught here.
    call.PassThrough = true;
    if (Rest_Road(call) != tyRestEnd::Done)
        return false;
    const bool lResult = FRESTStatus == 200;
    SendMethodExit(call.Name);
    return lResult;
}
