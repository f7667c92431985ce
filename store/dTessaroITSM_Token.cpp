// The cached access token in the instance's store.
#include "core/dTessaroITSM.h"
#include "platform/DataProtection.h"

namespace {

// Stored as Base64 of the protected bytes; an empty value stays empty text.
QString Protect(const QString &pClear)
{
    // Nothing is handed to ProtectData for an empty value; Unprotect has the matching shortcut.
    if (pClear.isEmpty())
        return QString();
    // Base64 lets the protected bytes, which can hold any value, sit in a text column. Its output
    // is ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(ProtectData(pClear.toUtf8()).toBase64());
}

// Undoes Protect. On false pClear is empty; an empty stored value counts as success.
bool Unprotect(const QString &pStored, QString &pClear)
{
    pClear.clear();
    if (pStored.isEmpty())
        return true;
    // Strict decoding: a stray character makes the call fail, where the default would skip it and
    // pass on altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(pStored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const std::optional<QByteArray> clear = UnprotectData(*decoded);
    if (!clear)
        return false;
    pClear = QString::fromUtf8(*clear);
    return true;
}

// The answer when no usable token is stored: Success is false and both validity limits are 0.
tyToken NoCachedToken()
{
    tyToken token;
    token.Success = false;
    token.expires_in = -1;
    token.ErrorCode = -1;
    token.ValidFrom = 0;
    token.ValidTo = 0;
    return token;
}

} // namespace

// Reads the first row only, as DB_SaveToken leaves one. An empty table gives NoCachedToken.
tyToken TTessaroITSM::DB_GetToken()
{
    std::unique_ptr<TDbStatement> query = DB_CreateQuery();
    query->SetSQL(QStringLiteral("SELECT * FROM Token"));
    query->Open();
    if (!query->Next())
        return NoCachedToken();
    tyToken token;
    // Only the text 1 counts as success; NULL or other text reads as false.
    token.Success = query->Value(QStringLiteral("Success")).toString() == QLatin1String("1");
    // A value protected for another user, damaged or never protected: no cached token.
    if (!Unprotect(query->Value(QStringLiteral("access_token")).toString(), token.access_token) ||
        !Unprotect(query->Value(QStringLiteral("refresh_token")).toString(), token.refresh_token))
        return NoCachedToken();
    token.expires_in = query->Value(QStringLiteral("expires_in")).toInt();
    token.scope = query->Value(QStringLiteral("scope")).toString();
    token.token_type = query->Value(QStringLiteral("token_type")).toString();
    token.ValidFrom = query->Value(QStringLiteral("ValidFrom")).toDouble();
    token.ValidTo = query->Value(QStringLiteral("ValidTo")).toDouble();
    token.ErrorDescription = query->Value(QStringLiteral("ErrorDescription")).toString();
    token.ErrorCode = query->Value(QStringLiteral("ErrorCode")).toInt();
    token.ErrorUri = query->Value(QStringLiteral("ErrorUri")).toString();
    query->Close();
    return token;
}

// Replaces the stored token. The DELETE comes first, so the table holds one row afterwards, which
// DB_GetToken counts on.
void TTessaroITSM::DB_SaveToken(const tyToken &pToken)
{
    std::unique_ptr<TDbStatement> command = DB_CreateCommand();
    command->SetSQL(QStringLiteral("DELETE FROM Token"));
    command->Execute();
    // The same command object takes the second statement once the first has run.
    command->SetSQL(QStringLiteral(
        "INSERT INTO Token (Success, access_token, expires_in, refresh_token, scope, token_type, ValidFrom, ValidTo, "
        "ErrorDescription, ErrorCode, ErrorUri) VALUES (:Success, :access_token, :expires_in, :refresh_token, :scope, "
        ":token_type, :ValidFrom, :ValidTo, :ErrorDescription, :ErrorCode, :ErrorUri)"));
    command->BindBoolean(QStringLiteral("Success"), pToken.Success);
    // Only the access and refresh tokens go through Protect; the other fields are stored as they
    // are.
    command->BindText(QStringLiteral("access_token"), Protect(pToken.access_token));
    command->BindInteger(QStringLiteral("expires_in"), pToken.expires_in);
    command->BindText(QStringLiteral("refresh_token"), Protect(pToken.refresh_token));
    command->BindText(QStringLiteral("scope"), pToken.scope);
    command->BindText(QStringLiteral("token_type"), pToken.token_type);
    command->BindFloat(QStringLiteral("ValidFrom"), pToken.ValidFrom);
    command->BindFloat(QStringLiteral("ValidTo"), pToken.ValidTo);
    command->BindText(QStringLiteral("ErrorDescription"), pToken.ErrorDescription);
    command->BindInteger(QStringLiteral("ErrorCode"), pToken.ErrorCode);
    command->BindText(QStringLiteral("ErrorUri"), pToken.ErrorUri);
    command->Execute();
}
