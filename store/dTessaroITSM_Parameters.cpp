// Configuration parameters in the instance's store.
#include "core/dTessaroITSM.h"
#include "store/TDbSave.h"

// Writes configuration parameters by describing the table in a save plan and handing it to
// Db_SaveRecords, and reads a single one back by its id. The two methods share nothing but the
// table and its column names, so a column added to one has to be added to the other. A missing
// parameter is reported through the returned record, not by an exception.
void TTessaroITSM::Db_SaveConfigurationParameters(const tyConfigurationParameters &pConf, IProgressBar *pProgressBar,
                                                  bool pTruncate)
{
    using P = tyConfigurationParameter;
    tySavePlan<P> plan;
    plan.Method = QStringLiteral("TTessaroITSM.Db_SaveConfigurationParameters");
    plan.TruncateTables = {QStringLiteral("ConfigurationParameter")};
    // Each column in the list needs a bind of the same name in the function below it, which is
    // given one record at a time.
    plan.Tables.push_back(
        {QStringLiteral("ConfigurationParameter"),
         {QStringLiteral("id"), QStringLiteral("data"), QStringLiteral("description"), QStringLiteral("value"),
          QStringLiteral("lastUpdateTimestamp"), QStringLiteral("lastUpdateUser")},
         [](TDbStatement &c, const P &p) {
             c.BindInteger(QStringLiteral("id"), p.id);
             c.BindText(QStringLiteral("data"), p.data);
             c.BindText(QStringLiteral("description"), p.description);
             c.BindText(QStringLiteral("value"), p.value);
             c.BindText(QStringLiteral("lastUpdateTimestamp"), p.lastUpdateTimestamp);
             c.BindText(QStringLiteral("lastUpdateUser"), p.lastUpdateUser);
         },
         {}});
    plan.PumpPerRecord = false;
    Db_SaveRecords(*this, plan, pConf, pProgressBar, pTruncate);
}

tyConfigurationParameter TTessaroITSM::DB_GetConfigurationParameter(int pId)
{
    tyConfigurationParameter result;
    // Stays -1 when no row has the id, so callers must test the id before they rely on the texts,
    // which are then empty.
    result.id = -1;
    std::unique_ptr<TDbStatement> query = DB_CreateQuery();
    query->SetSQL(QStringLiteral("SELECT * FROM ConfigurationParameter WHERE id = :id"));
    query->BindInteger(QStringLiteral("id"), pId);
    query->Open();
    if (query->Next()) {
        result.id = query->Value(QStringLiteral("id")).toInt();
        result.description = query->Value(QStringLiteral("description")).toString();
        result.value = query->Value(QStringLiteral("value")).toString();
        result.data = query->Value(QStringLiteral("data")).toString();
        result.lastUpdateTimestamp = query->Value(QStringLiteral("lastUpdateTimestamp")).toString();
        result.lastUpdateUser = query->Value(QStringLiteral("lastUpdateUser")).toString();
    }
    query->Close();
    return result;
}
