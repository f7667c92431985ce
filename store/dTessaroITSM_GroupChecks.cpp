// Group checks: which group checks list a workbook check.
#include "core/dTessaroITSM.h"
#include "core/uTools.h"

#include <QMap>

// The member tokens of a group check's Details: after the first colon, ids
// separated by commas, blanks or both.
QStringList GroupCheckTokens(const QString &pDetails)
{
    QString lText = pDetails;
    const qsizetype lColon = lText.indexOf(QLatin1Char(':'));
    if (lColon >= 0)
        lText = lText.mid(lColon + 1);
    lText.replace(QLatin1Char(','), QLatin1Char(' '));
    lText.replace(QStringLiteral("  "), QStringLiteral(" ")); // one left-to-right pass
    lText = TrimCtl(lText);
    QStringList lTokens;
    while (!lText.isEmpty()) {
        const qsizetype lBlank = lText.indexOf(QLatin1Char(' '));
        if (lBlank >= 0) {
            lTokens << TrimCtl(lText.left(lBlank));
            lText = TrimCtl(lText.mid(lBlank + 1));
        } else {
            lTokens << TrimCtl(lText);
            lText.clear();
        }
    }
    return lTokens;
}

void TTessaroITSM::Db_UpdateGroupCheck()
{
    TDbTransaction lTransaction(FStore);
    DB_ExecuteSQL(QStringLiteral("DELETE FROM GroupCheck"));
    DB_ExecuteSQL(QStringLiteral("UPDATE Checks SET GroupCheck = NULL WHERE GroupCheck IS NOT NULL"));
    struct tyGroup
    {
        qint64 Id;
        QString Details;
    };
    QVector<tyGroup> lGroups;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT checkId, Details FROM Checks WHERE CheckType = :en OR CheckType = :fr"));
        lQuery->BindText("en", QStringLiteral("Group check"));
        lQuery->BindText("fr", QStringLiteral("Contrôle multiple"));
        lQuery->Open();
        while (lQuery->Next())
            lGroups.append({lQuery->Value(0).toLongLong(), lQuery->Value(1).toString()});
    }
    // A member listed twice by one group is one row; a token that is not a
    // whole number names no check and is skipped.
    auto lInsert = DB_CreateCommand();
    lInsert->SetSQL(QStringLiteral("INSERT OR IGNORE INTO GroupCheck (groupCheckId, checkId) VALUES (:groupCheckId, "
                                   ":checkId)"));
    for (const tyGroup &g : std::as_const(lGroups)) {
        for (const QString &lToken : GroupCheckTokens(g.Details)) {
            bool lOk = false;
            const qint64 lMember = lToken.toLongLong(&lOk, 10);
            if (!lOk)
                continue;
            lInsert->BindInteger("groupCheckId", g.Id);
            lInsert->BindInteger("checkId", lMember);
            lInsert->Execute();
        }
    }
    QMap<qint64, QStringList> lTexts; // member -> its groups, both ascending
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT checkId, groupCheckId FROM GroupCheck ORDER BY checkId, groupCheckId"));
        lQuery->Open();
        while (lQuery->Next())
            lTexts[lQuery->Value(0).toLongLong()] << lQuery->Value(1).toString();
    }
    auto lUpdate = DB_CreateCommand();
    lUpdate->SetSQL(QStringLiteral("UPDATE Checks SET GroupCheck = :text WHERE checkId = :id"));
    for (auto it = lTexts.cbegin(); it != lTexts.cend(); ++it) {
        lUpdate->BindText("text", it.value().join(QStringLiteral(", ")));
        lUpdate->BindInteger("id", it.key());
        lUpdate->Execute();
    }
    lTransaction.Commit();
}
