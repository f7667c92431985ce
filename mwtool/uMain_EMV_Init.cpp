// The tool's initialisation: key, access, export check, login, authorised
// organisations, reloads, then the list view.
#include "app/uLoading.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uGathered.h"
#include "mwtool/uMain_EMV.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "ui_uMain_EMV.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// ReadTime, ReadConfig and SaveConfig all go through this one section name, so what one start
// writes is what the next start reads.
const QString cRendal = u"Rendal"_s;
// Matched exactly, capitals included, against the export names that the service lists in step 6.
const QString cChecks = u"Checks"_s;
// Takes the place of the save when a kind's gathering failed, so its line in the memo is never
// left without an outcome.
const QString cNotSaved = u"-> Not saved: a request failed, the stored data are kept."_s;
// Past this many refusals the checks of the run are given up (nothing replaced).
constexpr int cMaxExportAttempts = TTessaroITSM::MaxExportAttempts;
// The id list of the operator road starts a new memo line from this width on.
constexpr int cIdLineWidth = 80;

// Local times in the settings file: ISO text with milliseconds, no zone.
QString TimeText(TDateTime pTime)
{
    // The fixed widths matter: ReadTime expects the T at index 10 and at least 19 characters, so
    // an unpadded month or day would make the stored time count as never. 5 March 2024 at 07:08:09
    // and 42 ms becomes 2024-03-05T07:08:09.042.
    int y, m, d, h, n, s, ms;
    DecodeDateTime(pTime, y, m, d, h, n, s, ms);
    return u"%1-%2-%3T%4:%5:%6.%7"_s.arg(NumStr(y, 4), NumStr(m, 2), NumStr(d, 2), NumStr(h, 2), NumStr(n, 2),
                                         NumStr(s, 2), NumStr(ms, 3));
}

// Text that does not read as a time counts as never (0).
TDateTime ReadTime(const IniFile &pIni, const QString &pKey)
{
    const QString lText = pIni.readString(cRendal, pKey);
    // 19 characters are a date, the T and hh:mm:ss; milliseconds may be absent. The length is
    // tested first, so at(10) is not reached on an empty or short text.
    if (lText.size() < 19 || lText.at(10) != u'T')
        return 0;
    // The shape alone is not enough: 2024-02-30T10:00:00 passes the test above, but its date is
    // invalid, so the result is 0 and the reload counts as due.
    const QDate lDate = QDate::fromString(lText.left(10), Qt::ISODate);
    const QTime lTime = QTime::fromString(lText.mid(11), Qt::ISODateWithMs);
    if (!lDate.isValid() || !lTime.isValid())
        return 0;
    // UTC only so that no zone rule shifts the wall-clock parts.
    return QDateTimeToDateTime(QDateTime(lDate, lTime, Qt::UTC));
}

// Both roads to the authorised organisations end in this test, so an organisation with one of the
// three flags off never reaches the selector.
bool Qualifies(const tyOrganization &pOrganization)
{
    return pOrganization.enabled && pOrganization.ticketingModuleEnabled &&
           pOrganization.monitoringAndInfrastructureModuleEnabled;
}

} // namespace

// The result carries no zone, like the times ReadTime returns, so the two can be compared directly
// when a reload is decided.
TDateTime TfrmMainEMV::LocalNow()
{
    const QDateTime lUtc = DateTimeToQDateTime(NowUTC(), QTimeZone::utc());
    return QDateTimeToDateTime(lUtc.toLocalTime());
}

void TfrmMainEMV::ReadConfig()
{
    // A missing count falls back to 7 days for the infrastructure and 1 day for the checks.
    // InitializeProgram calls this after SetInstance, since the file belongs to the instance.
    IniFile lIni(TessaroITSM->IniFile_Instance());
    FLastLoadInfra = ReadTime(lIni, u"LastApiLoadInfra"_s);
    FDaysLoadInfra = lIni.readInteger(cRendal, u"DaysLoadInfra"_s, 7);
    FLastLoadChecks = ReadTime(lIni, u"LastApiLoadChecks"_s);
    FDaysLoadChecks = lIni.readInteger(cRendal, u"DaysLoadChecks"_s, 1);
    // Written back so that a first run leaves the counts to edit in the file.
    lIni.beginBatch();
    // Only the counts are written here. The two load times stay as they are in the file until
    // SaveConfig, so a start that ends early does not pass for a reload.
    lIni.writeInteger(cRendal, u"DaysLoadInfra"_s, FDaysLoadInfra);
    lIni.writeInteger(cRendal, u"DaysLoadChecks"_s, FDaysLoadChecks);
    lIni.commitBatch();
}

void TfrmMainEMV::SaveConfig()
{
    // Writes the members as they stand. A kind that was not due, or whose reload failed, still has
    // its old time in the member, and that old time is what goes back to the file.
    IniFile lIni(TessaroITSM->IniFile_Instance());
    lIni.beginBatch();
    lIni.writeString(cRendal, u"LastApiLoadInfra"_s, TimeText(FLastLoadInfra));
    lIni.writeInteger(cRendal, u"DaysLoadInfra"_s, FDaysLoadInfra);
    lIni.writeString(cRendal, u"LastApiLoadChecks"_s, TimeText(FLastLoadChecks));
    lIni.writeInteger(cRendal, u"DaysLoadChecks"_s, FDaysLoadChecks);
    lIni.commitBatch();
}

QString TfrmMainEMV::LastLine() const
{
    // A text document holds at least one block, so an empty memo gives an empty text here.
    return ui->memInit->document()->lastBlock().text();
}

void TfrmMainEMV::SetLastLine(const QString &pLine)
{
    // The cursor starts at the beginning of the block; moving to its end with the anchor kept
    // selects the whole line, and insertText then replaces that selection instead of adding to it.
    QTextCursor lCursor(ui->memInit->document()->lastBlock());
    lCursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    lCursor.insertText(pLine);
}

void TfrmMainEMV::StopStart()
{
    // The code is set before close(), because closing runs closeEvent at once. Callers must return
    // right after this call, as the window is then closed.
    FExitCode = 1;
    close();
}

void TfrmMainEMV::AddOrganization(const tyOrganization &pOrganization)
{
    // A user listed twice in one organisation gets it once.
    for (const tyOrganization &lKnown : FOrganizations)
        if (lKnown.id == pOrganization.id)
            return;
    // The two lists grow together, so entry i of the names always describes entry i of the
    // organisations.
    FOrganizations.append(pOrganization);
    FOrganizations_Names.append(tyName{pOrganization.id, pOrganization.name});
}

// Runs the whole start in sequence, each step relying on what the earlier ones left in the
// members. A step that fails closes the window through EndOnError or StopStart and returns, which
// leaves FInitialization set, so the selector and filter handlers stay idle.
void TfrmMainEMV::InitializeProgram()
{
    // One run, whoever starts it first.
    tmrStart.stop();
    // 1. start-up view
    FInitialization = true;
    ui->pnlTop->hide();
    ui->pnlClient->hide();
    ui->pnlBottom->hide();
    ui->pnlBottom_Init->show();
    ui->pnlClient_Init->show();
    AddLine(QString());
    AddLine(u"********************"_s);
    AddLine(u"*  INITIALIZATION  *"_s);
    AddLine(u"********************"_s);
    AddLine(QString());

    // 2. key file
    try {
        DecodeKeyFile();
    } catch (const EFileError &e) {
        // EKeyFileError derives from EFileError, so a bad key and an unreadable file both end here
        // with their own message.
        EndOnError(e.message());
        return;
    }

    // 3. the instance
    AddLine(QString());
    AddLine(u"Initialize access to Tessaro ITSM"_s);
    try {
        // A failure without a token is let through on purpose: step 4 finds the token missing and
        // tells the user in a box. With a token the error is of another kind and goes on to the
        // caller.
        TessaroITSM->SetInstance(FInstance);
    } catch (const EZdkError &) {
        // Without a token there is no instance id to name the store after.
        if (TessaroITSM->HasToken())
            throw;
    }
    AddLine(u"-> Instance GUID = \"%1\""_s.arg(TessaroITSM->Instance().Guid));

    // 4. access configured is not access granted: a refused token ends here too
    if (!TessaroITSM->ApiAccessOk() || !TessaroITSM->HasToken()) {
        MessageDlg(u"Unable to establish connection with Tessaro ITSM."_s, mtError, QMessageBox::Ok, this);
        StopStart();
        return;
    }

    // 5. reload settings
    ReadConfig();

    // 6. the "Checks" export with its one "organization" parameter
    AddLine(u"Check if export \"Checks\" is accessible"_s);
    const tyNames lExports = TessaroITSM->ListExports();
    // -1 means not found. The loop does not stop at a match, so the last export of that name is
    // the one used.
    int lExportId = -1;
    for (int i = 0; i < lExports.size(); ++i)
        if (lExports.at(i).name == cChecks)
            lExportId = i;
    bool lExportOk = false;
    if (lExportId >= 0) {
        // Exactly one parameter with exactly this name is required, because RunChecksExport fills
        // in that one and nothing else.
        const tyArrayString lParameters = TessaroITSM->GetParameters(lExports.at(lExportId).id);
        lExportOk = lParameters.size() == 1 && lParameters.first() == u"organization"_s;
    }
    if (!lExportOk) {
        AddLine(u"Export is missing"_s);
        StopStart();
        return;
    }
    AddLine(u"-> Ok"_s);

    // 7. vault and login
    if (!FindVaultAndPasswordType()) {
        StopStart();
        return;
    }
    AddLine(u"Retrieves the list of organizations defined in Tessaro ITSM"_s);
    // Both lists are fetched before the user logs in, but are used only by FindOrganizations
    // afterwards. The organisations serve the operator road alone.
    const tyOrganizations lOrganizations = TessaroITSM->ListOrganizations();
    AddLine(u"Retrieves the list of end users defined in the Tessaro ITSM"_s);
    const tyEndUsers lEndUsers = TessaroITSM->ListEndUsers(1);
    if (!LoginUser()) {
        StopStart();
        return;
    }

    // 8. and 9. the organisations the user may act for
    if (!FindOrganizations(lEndUsers, lOrganizations))
        return;

    // 10. reload per organisation, each kind decided once
    TLoadingBar lBar(ui->ProgressBar);
    ui->cleOrganization->clearItems();
    // The lists start empty and stay empty for a kind that is not due; its stored data are then
    // left alone, since step 12 saves only the kinds that are due.
    FServers.clear();
    FDatabases.clear();
    FSAPSystems.clear();
    FChecks.clear();
    const TDateTime lNow = LocalNow();
    // Times count in days, so the subtraction is in days. With 7 days and a last load on 10 March
    // at 09:00, a start on 17 March at 08:59 or at 09:00 sharp uses the stored data, and one at
    // 09:01 reloads. A count of 0 reloads at practically each start.
    const bool lInfraDue = FLastLoadInfra < lNow - FDaysLoadInfra;
    const bool lChecksDue = FLastLoadChecks < lNow - FDaysLoadChecks;
    tyGathered<tyServers> lServers;
    tyGathered<tyDatabases> lDatabases;
    tyGathered<tySAPSystems> lSapSystems;
    bool lChecksOk = true;
    for (tyOrganization &lOrganization : FOrganizations) {
        AddLine(u"Get details for organization \"%1\""_s.arg(lOrganization.name));
        // A provisional entry, in the order of loading; SetOrganizations clears the selector and
        // fills it again once the loop is done.
        ui->cleOrganization->addCheckItem(lOrganization.name, true);
        // A failed fetch keeps the record found before.
        const tyOrganization lFresh = TessaroITSM->GetOrganizationByName(lOrganization.name);
        if (lFresh.id >= 0)
            lOrganization = lFresh;
        // Read after the replacement above, so the requests below use the id of the record that is
        // kept.
        const int lId = lOrganization.id;
        if (lInfraDue) {
            AddLine(u"- Servers"_s);
            lServers.Take(TessaroITSM->ListServersFromOrganization(lId));
        }
        if (lChecksDue) {
            AddLine(u"- Checks"_s);
            tyRows lRows;
            // The export stands on the left of the && so that it still runs for the remaining
            // organisations after a failure. If the first organisation fails and the second
            // succeeds, true && false keeps lChecksOk false, and nothing of the checks is saved.
            lChecksOk = RunChecksExport(lExports.at(lExportId), lOrganization.name, lRows) && lChecksOk;
            // The pauses in RunChecksExport process events, so the window may have been closed
            // meanwhile.
            if (FClosed)
                return;
            FChecks += lRows;
        }
        if (lInfraDue) {
            AddLine(u"- Databases"_s);
            lDatabases.TakeDetailed(TessaroITSM->ListDatabasesFromOrganization(lId, 1),
                                    [](int pId) { return TessaroITSM->GetDatabase(pId); });
            AddLine(u"- SAP Systems"_s);
            lSapSystems.TakeDetailed(TessaroITSM->ListSapSystemsFromOrganization(lId, 1),
                                     [](int pId) { return TessaroITSM->GetSapSystem(pId); });
        }
        // Lets the user close the window between two organisations. Leaving here skips the saves
        // and SaveConfig, so neither the gathered data nor the load times reach the store.
        PumpEvents();
        if (FClosed)
            return;
    }
    FServers = lServers.Items;
    FDatabases = lDatabases.Items;
    FSAPSystems = lSapSystems.Items;

    // 11. the selector in alphabetical order, all ticked
    SetOrganizations(FOrganizations);

    // 12. saves: a kind with a failed request keeps what is stored and its time
    if (lInfraDue || lChecksDue) {
        AddLine(QString());
        AddLine(u"Save data local DB"_s);
    }
    if (lChecksDue) {
        AddLine(u"- Checks"_s);
        if (lChecksOk)
            TessaroITSM->Db_SaveChecks(FChecks, &lBar, true);
        else
            AddLine(cNotSaved);
    }
    if (lInfraDue) {
        AddLine(u"- Servers"_s);
        if (lServers.Ok)
            TessaroITSM->Db_SaveEquipments(FServers, &lBar, true);
        else
            AddLine(cNotSaved);
        AddLine(u"- Databases"_s);
        if (lDatabases.Ok)
            TessaroITSM->Db_SaveDatabases(FDatabases, nullptr, true);
        else
            AddLine(cNotSaved);
        AddLine(u"- SAP Systems"_s);
        if (lSapSystems.Ok)
            TessaroITSM->Db_SaveSAPSystems(FSAPSystems, nullptr, true);
        else
            AddLine(cNotSaved);
        // The three kinds share one time. If only the databases fail, servers and SAP systems are
        // saved, but the time stays and the next start asks for all three again.
        if (lServers.Ok && lDatabases.Ok && lSapSystems.Ok)
            FLastLoadInfra = LocalNow();
    }
    if (lChecksDue) {
        AddLine(u"- Sort checks hierarchically"_s);
        // Runs even when the new checks were not saved; it then works on the stored ones.
        TessaroITSM->Db_SortChecks(true, &lBar);
        if (lChecksOk)
            FLastLoadChecks = LocalNow();
    }

    // 13.
    SaveConfig();

    // 14. the windows
    AddLine(QString());
    AddLine(u"Retrieves the list of maintenance windows"_s);
    // Must follow SetOrganizations, whose ticked names it reads, and the saving of the checks,
    // which it looks up in the store.
    GetMaintenanceWindows();
    TessaroITSM->Db_CleanTables();

    // 15. the list view
    AddLine(QString());
    AddLine(u"Initialization complete"_s);
    // From here on a change in the selector or the time filter reloads the list; earlier, filling
    // the selector would have set off a reload.
    FInitialization = false;
    ShowListView();
    ShowMaintenanceWindows();
}

bool TfrmMainEMV::FindOrganizations(const tyEndUsers &pEndUsers, const tyOrganizations &pOrganizations)
{
    TLoadingBar lBar(ui->ProgressBar);
    AddLine(QString());
    AddLine(u"Retrieves the list of authorized organizations"_s);
    FOrganizations.clear();
    FOrganizations_Names.clear();
    for (const tyEndUser &lEndUser : pEndUsers) {
        // Only the listed address is lowered, so FEndUser.email must already be in lower case or
        // nothing matches.
        if (lEndUser.email.toLower() != FEndUser.email || lEndUser.status != u"ACTIVE"_s)
            continue;
        // The end user's record only names the organisation; the full record brings the flags that
        // Qualifies reads.
        const tyOrganization lOrganization = TessaroITSM->GetOrganizationByName(lEndUser.organization.name);
        if (Qualifies(lOrganization))
            AddOrganization(lOrganization);
    }
    if (FOrganizations.isEmpty())
        return FindOrganizationsAsOperator(pOrganizations);
    TessaroITSM->Db_SaveOperators(tyOperators(), nullptr, true);
    TessaroITSM->Db_SaveOrganizations(FOrganizations, &lBar, true);
    return true;
}

// Takes its own copy of the list because it replaces entries with their full records. On false the
// window is already closed, by StopStart or by the user, so the caller only has to return.
bool TfrmMainEMV::FindOrganizationsAsOperator(tyOrganizations pOrganizations)
{
    AddLine(QString());
    AddLine(u"No organization found. New search considering the user as an operator and not an end user."_s);
    AddLine(u"This will take a little longer, so please wait..."_s);
    AddLine(QString());

    const tyOperators lOperators = TessaroITSM->ListOperators(1);
    int lOperatorId = -1;
    for (const tyOperator &lOperator : lOperators)
        if (lOperator.email.toLower() == FEndUser.email && lOperator.status == u"ACTIVE"_s) {
            lOperatorId = lOperator.id;
            break;
        }
    if (lOperatorId < 0) {
        AddLine(u"No active operators found, program execution aborted"_s);
        StopStart();
        return false;
    }
    AddLine(u"operatorId found (%1), searches for organizations to which it has access."_s.arg(lOperatorId));
    AddLine(QString());
    // This second empty line is the one the first id is written on; the one before it stays as a
    // gap.
    AddLine(QString());

    // The teams come with each organisation's full record.
    for (tyOrganization &lOrganization : pOrganizations) {
        // Skipped entries keep their short record and are still saved below. The enabled flag is
        // not looked at until Qualifies.
        if (!lOrganization.ticketingModuleEnabled || !lOrganization.monitoringAndInfrastructureModuleEnabled)
            continue;
        const QString lId = QString::number(lOrganization.id);
        // The width is tested before adding, so a line may end somewhat past it: 79 characters
        // plus ", 123" make 84, and the next id opens a new line.
        const QString lLast = LastLine();
        if (lLast.isEmpty())
            SetLastLine(lId);
        else if (lLast.size() < cIdLineWidth)
            SetLastLine(lLast + u", "_s + lId);
        else
            AddLine(lId);
        const tyOrganization lFull = TessaroITSM->GetOrganizationByName(lOrganization.name);
        if (lFull.id >= 0)
            lOrganization = lFull;
        PumpEvents();
        if (FClosed)
            return false;
    }
    AddLine(QString());

    // Which teams serve which organisations, and which operators sit in them.
    TessaroITSM->Db_SaveOrganizations(pOrganizations, nullptr, true);
    TessaroITSM->Db_SaveOperators(lOperators, nullptr, true);
    QStringList lNames;
    {
        auto lQuery = TessaroITSM->DB_CreateQuery();
        // Reads the tables filled by the two saves above, so it cannot move before them. The WHERE
        // drops teams without this operator, and DISTINCT gives an organisation once even when
        // several of the operator's teams serve it.
        lQuery->SetSQL(u"SELECT DISTINCT Organizations_Teams.organization_name FROM Organizations_Teams "
                       "LEFT JOIN Operators_Teams ON Operators_Teams.Team_id = Organizations_Teams.id "
                       "WHERE Operators_Teams.Operator_id = :Operator_id"_s);
        lQuery->BindInteger("Operator_id", lOperatorId);
        lQuery->Open();
        while (lQuery->Next())
            lNames << lQuery->Value(0).toString();
        lQuery->Close();
    }
    for (const QString &lName : lNames) {
        const tyOrganization lOrganization = TessaroITSM->GetOrganizationByName(lName);
        if (Qualifies(lOrganization))
            AddOrganization(lOrganization);
    }
    TLoadingBar lBar(ui->ProgressBar);
    // The full lists were needed only for the query. The store is now handed no operators and just
    // the authorised organisations, as on the end-user road.
    TessaroITSM->Db_SaveOperators(tyOperators(), nullptr, true);
    TessaroITSM->Db_SaveOrganizations(FOrganizations, &lBar, true);
    if (FOrganizations.isEmpty()) {
        StopStart();
        return false;
    }
    return true;
}

bool TfrmMainEMV::RunChecksExport(const tyName &pExport, const QString &pOrganization, tyRows &pRows)
{
    for (int lAttempt = 1;; ++lAttempt) {
        tyExportResult lResult = TessaroITSM->ExecuteExport(pExport, u"organization"_s, u"STRING"_s, pOrganization);
        SendBoolean(u"Checks.timedOut"_s, lResult.timedOut);
        if (!lResult.timedOut) {
            // Any answer other than a refusal ends the loop, good or bad. LastCallOk speaks of the
            // latest call, so no other request may come between the export and this return.
            pRows = std::move(lResult.rows);
            return TessaroITSM->LastCallOk();
        }
        AddLine(u"/!\\ Too many export requests, try again later /!\\"_s);
        AddLine(u"Short break needed..."_s);
        // A service that never accepts would hold the start for ever.
        if (lAttempt >= cMaxExportAttempts) {
            // The count is tested after the attempt, so a limit of 3 would give three exports and
            // two pauses. pRows is left untouched.
            AddLine(u"-> The service refused the export %1 times: the checks are not reloaded."_s.arg(lAttempt));
            return false;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor however this pass ends, also when the window is closed during the
        // pause, so each override is matched by one restore.
        const auto lCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // The random part keeps repeated requests from falling into a fixed rhythm. The pause is
        // approximate, as handling events adds to the 1 ms steps.
        const int lPause = 750 + RandomInt(1500);
        SendDebug(u"Boucle de pause de ~%1 [ms]"_s.arg(lPause));
        // Every event, not only repaints: the Close button must stay usable.
        for (int i = 0; i <= lPause && !FClosed; ++i) {
            SleepMs(1);
            QCoreApplication::processEvents();
        }
        if (FClosed)
            return false;
    }
}
