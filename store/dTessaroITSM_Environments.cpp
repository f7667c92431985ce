// Environments: table Environment and the instance settings file.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/IniFile.h"

namespace {

// Both methods use this one ini section: "Nb" gives the number of entries, and each entry is an
// EnvNam/EnvCol pair sharing an index. The table holds names and order, the ini file the colours.
const QString cEnvironments = QStringLiteral("Environments");
constexpr TColor cBlue = 16711680;

} // namespace

tyEnvironments TTessaroITSM::DB_GetEnvironments()
{
    IniFile ini(FFichIni_Instance);
    const int n = IniReadCount(ini, cEnvironments, QStringLiteral("Nb"));
    tyEnvironments result;
    std::unique_ptr<TDbStatement> query = DB_CreateQuery();
    query->SetSQL(QStringLiteral("SELECT Name FROM Environment ORDER BY Id"));
    query->Open();
    while (query->Next()) {
        tyEnvironment env;
        env.Name = query->Value(QStringLiteral("Name")).toString();
        // Stays 0 when no ini entry has this name; cBlue is only the default for a matching entry
        // whose colour is missing.
        env.Color = 0;
        // Matched by name, not by index, so a colour follows its name whatever the row's Id. With
        // duplicate names the last entry wins.
        for (int i = 0; i < n; ++i)
            if (ini.readString(cEnvironments, QStringLiteral("EnvNam") + NumStr(i, 2)) == env.Name)
                env.Color = ini.readInteger(cEnvironments, QStringLiteral("EnvCol") + NumStr(i, 2), cBlue);
        result.append(env);
    }
    query->Close();
    return result;
}

void TTessaroITSM::Db_UpdateEnvironments(const tyEnvironments &pList)
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_UpdateEnvironments"));
    FEnvironments = pList;
    IniFile ini(FFichIni_Instance);
    ini.beginBatch();
    ini.writeInteger(cEnvironments, QStringLiteral("Nb"), int(pList.size()));
    // Names are typed by the user: bound, never pasted into the statement.
    std::unique_ptr<TDbStatement> command = DB_CreateCommand();
    command->SetSQL(QStringLiteral("INSERT OR REPLACE INTO Environment (Id, Name) VALUES (:Id, :Name)"));
    for (int i = 0; i < pList.size(); ++i) {
        command->BindInteger(QStringLiteral("Id"), i);
        command->BindText(QStringLiteral("Name"), pList[i].Name);
        command->Execute();
        ini.writeString(cEnvironments, QStringLiteral("EnvNam") + NumStr(i, 2), pList[i].Name);
        ini.writeInteger(cEnvironments, QStringLiteral("EnvCol") + NumStr(i, 2), pList[i].Color);
    }
    ini.commitBatch();
    // Rows 0 to Count-1 were just replaced, so only leftovers of a longer list go: saving 2
    // environments over 3 deletes the row with Id 2. An empty list deletes every row with Id 0 or
    // more.
    command->SetSQL(QStringLiteral("DELETE FROM Environment WHERE Id >= :Count"));
    command->BindInteger(QStringLiteral("Count"), pList.size());
    command->Execute();
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_UpdateEnvironments"));
}
