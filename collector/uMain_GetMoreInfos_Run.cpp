// The collector run: checks, binding, and the walk over the "GetMoreInfos" rows.
#include "collector/uMain_GetMoreInfos.h"

#include "ui_uMain_GetMoreInfos.h"

#include "app/TGridView.h"
#include "app/uLoading.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uCollectorWorkbook.h"
#include "platform/Exceptions.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace uSAPControlTools;

// State that one run carries from row to row. Keys grows for the whole run, while the other fields
// are overwritten per row or per instance. A database row leaves the system and type flags as an
// earlier SAP row set them, which is harmless because AnalyseInstance returns before reading them
// when pSap is false.
struct TfrmGetMoreInfos::tyRun
{
    QStringList Keys; // instance keys analysed, compared without case
    QString Host;
    int InstNr = -1;
    bool UseSSL = false;
    bool UNIX = false;
    bool WINDOWS = false;
    bool ABAP_Instance = false;
    bool JAVA_Instance = false;
    tyInstanceProperties Properties;

    // Adds the key; false when it was analysed before.
    bool AddKey(const QString &pKey)
    {
        // Case must not count here: database rows lower the host name and SAP rows keep it as
        // delivered, so "SRV1/0" and "srv1/0" have to meet as one instance.
        if (Keys.contains(pKey, Qt::CaseInsensitive))
            return false;
        Keys.append(pKey);
        return true;
    }
    // The number is not padded: instance 00 on srv1 gives "srv1/0". Both row kinds build their key
    // here, so a database row and an SAP row that point at the same instance are recognised as
    // duplicates.
    QString Key() const { return Host + u"/"_s + QString::number(InstNr); }
};

namespace {
const QString cProceed = u"TfrmGetMoreInfos.bbtProceedClick"_s;
const QString cBadStructure = u"The structure of this file is incorrect and cannot be processed."_s;
const QString cNoService = u"Unable to connect to Tessaro ITSM."_s;

// A cell as a decimal number, -1 when it holds none.
int DecimalOrMinusOne(const QString &pText)
{
    // The whole trimmed text has to be digits with an optional sign, so "12a" and an empty cell
    // give -1 while "00" gives 0.
    static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
    const QString t = pText.trimmed();
    if (!decimal.match(t).hasMatch())
        return -1;
    // Digits too long for an int pass the pattern but fail the conversion, and also end as -1.
    bool ok = false;
    const int value = t.toInt(&ok);
    return ok ? value : -1;
}

// The instance number is the third and second digit before the last two: 30215 % 10000 is 215, and
// 215 / 100 is 2. Port 30015 gives 0 in the same way.
int InstanceNumberOfPort(int pPort)
{
    return (pPort % 10000) / 100;
}

// The port of a connection address: after "//" and the first ":", before the first "/".
int PortOfJdbcUrl(QString pUrl)
{
    const int slashes = int(pUrl.indexOf(u"//"_s));
    if (slashes >= 0)
        pUrl.remove(0, slashes + 2);
    const int colon = int(pUrl.indexOf(u':'));
    if (colon >= 0)
        pUrl.remove(0, colon + 1);
    // Without a slash, or with anything but a number before it, the result is -1, which
    // RunDatabaseRow reports in the row.
    const int slash = int(pUrl.indexOf(u'/'));
    return slash < 0 ? -1 : DecimalOrMinusOne(pUrl.left(slash));
}

// Turns an instance's work folder into a sibling folder: "/usr/sap/ABC/J00/work" with
// "j2ee/configtool/" gives "/usr/sap/ABC/J00/j2ee/configtool/". A folder without "work" comes back
// unchanged.
QString ReplaceFirstWork(const QString &pDir, const QString &pBy)
{
    QString result = pDir;
    const int at = int(result.indexOf(u"work"_s, 0, Qt::CaseInsensitive));
    if (at >= 0)
        result.replace(at, 4, pBy);
    return result;
}

// Ends a run that has not started yet: it shows the message and closes the method trace that
// bbtProceedClick opened. The caller has to return straight after it, without sending the normal
// exit trace as well.
void FailChecks(const QString &pMessage, const QString &pTrace)
{
    MessageDlg(pMessage, mtError, QMessageBox::Ok);
    if (!pTrace.isEmpty())
        SendDebugError(pTrace);
    SendDebugError(pMessage);
    SendMethodExitError(cProceed);
}
} // namespace

// The account id stands in a cell of the active sheet, so the request sheet must be active. A
// missing column, an empty cell, text or a number below 1 gives an empty account, which later
// makes AnalyseInstance skip the protected calls.
tySecuredData TfrmGetMoreInfos::ReadAccount(int pRow, int pCol)
{
    const TGridSheet *sheet = AdvGridWorkbook()->grid();
    const int id = pCol < sheet->colCount() ? DecimalOrMinusOne(sheet->displayText(pCol, pRow)) : -1;
    tySecuredData account;
    if (id > 0) {
        account = FAccountReader(id);
        // An answer without a user name is asked for once more, and the second answer stands
        // whatever it holds.
        if (account.username.isEmpty())
            account = FAccountReader(id);
    }
    return account;
}

void TfrmGetMoreInfos::bbtProceedClick()
{
    // A click during a run is dropped before it can trace anything or touch the workbook.
    if (FRunning)
        return;
    SendMethodEnter(cProceed);
    TGridWorkbook *book = AdvGridWorkbook();
    TessaroITSM->Xls_SetWorkBook(book);

    // Nothing changes until the layout and the service instance are right.
    const QString md5 = SheetMd5(0);
    // Sheet 0 is compared before the service instance is fetched, and sheet 1 only after the
    // service has answered. The first check that fails is the one the user sees.
    if (md5 != CollectorSettingsFingerprint()) {
        FailChecks(cBadStructure, u"MD5 = "_s + md5);
        return;
    }
    GetTessaroItsmInstance();
    TessaroITSM->SetInstance(FInstance);
    // Access configured is not access granted: wrong credentials stop here, not as "not found" per row.
    if (!TessaroITSM->ApiAccessOk() || !TessaroITSM->HasToken()) {
        // Tells the two causes apart in the trace: true here means that access was fine and the
        // token was missing.
        SendBoolean(u"TessaroITSM.ApiAccessOk"_s, TessaroITSM->ApiAccessOk());
        FailChecks(cNoService, QString());
        return;
    }
    const QString md5Infos = SheetMd5(1);
    if (md5Infos != kCollectorRequestFingerprint) {
        FailChecks(cBadStructure, u"MD5 = "_s + md5Infos);
        return;
    }

    // Every check has passed, and the steps from here on are undone by the guard below rather than
    // by early returns.
    SetBusy(true);
    // An empty list makes the first row whose lookup succeeds fetch the servers for this run.
    // Later rows reuse that list as long as it holds something.
    FServers.clear();
    tyRun run;
    LoadingShow(2);
    // The cell writers and ReadAccount work on the active sheet, so sheet 1 has to be in front
    // before the first row is handled.
    book->setActiveSheet(1);
    TGridSheet *sheet = book->grid();
    // Whatever ends the loop, the window comes back.
    struct tyGuard
    {
        // A local struct has no access to the method's own "this", so the window is handed in.
        TfrmGetMoreInfos *W;
        ~tyGuard()
        {
            LoadingHide();
            // The sheet is asked for again rather than captured, because the active one may have
            // changed by the time the run ends.
            if (TGridSheet *active = W->AdvGridWorkbook()->grid()) {
                active->autoSizeColumns(5);
                // Several hosts and instance numbers stand one below the other.
                active->autoSizeRows(false, 0);
            }
            // The busy state ends before a postponed close is looked at. That close is queued, so
            // it runs from the event loop once this method and its locals are gone, not in the
            // middle of the unwinding.
            W->SetBusy(false);
            if (W->FCloseRequested)
                QMetaObject::invokeMethod(W, &QWidget::close, Qt::QueuedConnection);
        }
    } guard{this};

    // A second run starts from the input as it was, not on top of the first one's findings.
    FSheets.ClearResults(1);
    // Keys start at row 2. With 10 rows the total is 8 and the loop reports steps 0 to 7, each
    // before its row is done; the call after the loop reports 8 of 8.
    const int rows = sheet->rowCount();
    for (int r = 2; r < rows; ++r) {
        LoadingSetProgressBar(rows - 2, r - 2);
        const QString key = sheet->displayText(0, r);
        SendSeparator();
        SendDebug(u"UUID = "_s + key);
        // The prefix is compared with case. A row with any other key, an empty one included, is
        // passed over without a message.
        const QString kind = key.left(3);
        // One system never stops the run: what goes wrong for a row is written into it.
        try {
            if (kind == u"DTB"_s)
                RunDatabaseRow(run, r, key);
            else if (kind == u"SAP"_s)
                RunSapRow(run, r, key);
        } catch (...) {
            // The message has to be taken inside the handler, while the exception is still the
            // current one.
            const QString message = CurrentExceptionMessage();
            SendDebugError(message);
            // The exception may have come while another sheet was active, and the message belongs
            // in the request sheet's row.
            book->setActiveSheet(1);
            AddErrorMessageInWorkBook(r, 2, message);
        }
    }
    LoadingSetProgressBar(rows - 2, rows - 2);
    SendMethodExit(cProceed);
}

// Works out host and instance number from the database record, then hands over to AnalyseInstance.
// Each step that fails writes its reason into the row and leaves, so cells filled earlier stay as
// a hint to how far it got.
void TfrmGetMoreInfos::RunDatabaseRow(tyRun &pRun, int pRow, const QString &pUUID)
{
    SendDebug(QString(u"DTB"_s).repeated(30));
    const int id = UUID2ID(pUUID);
    SendInteger(u"Id"_s, id);
    if (id < 0) {
        AddErrorMessageInWorkBook(pRow, 1, u"Incorrect UUID"_s);
        return;
    }
    const tyDatabase database = TessaroITSM->GetDatabase(id);
    SendInteger(u"Database.id"_s, database.id);
    // A record that does not carry the requested id counts as not found.
    if (database.id != id) {
        AddErrorMessageInWorkBook(pRow, 2, u"Database not found in Tessaro ITSM"_s);
        return;
    }
    if (FServers.isEmpty())
        FServers = TessaroITSM->ListServersFromOrganization(database.organization.id);
    AddTextInWorkbook(1, pRow, database.description, tyGridAlign::Left);
    // The description is already in the row at this point, so a rejected database can still be
    // recognised by name.
    if (database.dbDriver != u"hana"_s) {
        AddErrorMessageInWorkBook(pRow, 3, u"Not an SAP HANA database"_s);
        return;
    }

    SendInteger(u"Database.port"_s, database.port);
    int instNr;
    // A port of its own wins over the connection address. Both branches set UseSSL, so nothing is
    // left over from the row before: off for a plain port, on when the port comes from the
    // address.
    if (database.port > 0) {
        pRun.UseSSL = false;
        instNr = InstanceNumberOfPort(database.port);
    } else if (!database.jdbcUrl.isEmpty()) {
        const int port = PortOfJdbcUrl(database.jdbcUrl);
        if (port < 0) {
            AddErrorMessageInWorkBook(pRow, 2, u"Unable to find SAP instance number"_s);
            return;
        }
        SendInteger(u"InstNr"_s, port);
        pRun.UseSSL = true;
        instNr = InstanceNumberOfPort(port);
    } else {
        AddErrorMessageInWorkBook(pRow, 2, u"Unable to find SAP HANA instance number"_s);
        return;
    }
    pRun.InstNr = instNr;
    // Padding is for display only: instance 2 shows as "02", but the key keeps the plain 2.
    const QString instText = QString::number(instNr).rightJustified(2, u'0');
    AddTextInWorkbook(3, pRow, instText, tyGridAlign::Center);
    SendDebug(u"InstNr = "_s + instText);

    const tyServer server = GetServer(database.equipment.id);
    if (server.id < 0) {
        AddErrorMessageInWorkBook(pRow, 2, u"Unable to find information on the server hosting the database"_s);
        return;
    }
    pRun.Host = server.dnsName.toLower();
    AddTextInWorkbook(2, pRow, pRun.Host, tyGridAlign::Left);
    SendDebug(u"Host = "_s + pRun.Host);
    SendInteger(u"InstNr"_s, pRun.InstNr);
    SendBoolean(u"UseSSL"_s, pRun.UseSSL);

    // The key is stored before the host is contacted, so an instance that cannot be reached is not
    // tried again by a later row.
    if (!pRun.AddKey(pRun.Key())) {
        AddErrorMessageInWorkBook(pRow, 5, u"This instance has already been analyzed above"_s);
        return;
    }
    LoadingSetTitle(pRun.Key());
    const tySecuredData account = ReadAccount(pRow, 4);
    // A database row has no SAP instance id, hence -1. The false flag ends the analysis after the
    // calls that are not specific to ABAP or Java.
    AnalyseInstance(pRun, pRow, pUUID, -1, account, false);
}

// One row stands for a whole system, and its instances are handled one after the other. A problem
// with one of them is noted in the row and the loop goes on to the next.
void TfrmGetMoreInfos::RunSapRow(tyRun &pRun, int pRow, const QString &pUUID)
{
    SendDebug(QString(u"SAP"_s).repeated(30));
    const int id = UUID2ID(pUUID);
    SendInteger(u"Id"_s, id);
    if (id < 0) {
        AddErrorMessageInWorkBook(pRow, 1, u"Incorrect UUID"_s);
        return;
    }
    const tySAPSystem system = TessaroITSM->GetSapSystem(id);
    SendInteger(u"SAPSystem.id"_s, system.id);
    if (system.id != id) {
        AddErrorMessageInWorkBook(pRow, 2, u"SAP System not found in Tessaro ITSM"_s);
        return;
    }
    if (FServers.isEmpty())
        FServers = TessaroITSM->ListServersFromOrganization(system.organization.id);
    AddTextInWorkbook(1, pRow, system.description, tyGridAlign::Left);
    // The tag belongs to the system, so one setting covers all its instances. It is reset first
    // because the previous row may have left it on.
    pRun.UseSSL = false;
    for (const tyName &tag : system.tags)
        if (tag.name == u"SecuredAccess"_s)
            pRun.UseSSL = true;

    SendIndent();
    // A destructor takes the trace indent back even when an instance throws out of the loop.
    struct tyUnIndent
    {
        ~tyUnIndent() { SendUnIndent(); }
    } unIndent;
    TGridSheet *sheet = AdvGridWorkbook()->grid();
    for (int i = 0; i < system.instances.size(); ++i) {
        const ::tySAPInstance &instance = system.instances[i];
        // The name stored on the instance goes first, and the linked equipment's name fills in
        // when it is empty.
        const QString serverName = instance.equipmentName.isEmpty() ? instance.equipment.name : instance.equipmentName;
        const tyServer server = GetServer(serverName);
        // An operating system outside these three names leaves both flags false, and VersionProbe
        // then runs no command.
        pRun.UNIX = server.os == u"UNIX"_s || server.os == u"LINUX"_s;
        pRun.WINDOWS = server.os == u"WINDOWS"_s;
        pRun.Host = server.dnsName;
        pRun.InstNr = DecimalOrMinusOne(instance.systemNumber);
        const tySecuredData abap = ReadAccount(pRow, 5);
        const tySecuredData java = ReadAccount(pRow, 6);
        pRun.ABAP_Instance = instance.instanceType == u"ABAP"_s;
        pRun.JAVA_Instance = instance.instanceType == u"JAVA"_s;
        // An instance of neither type gets no account: another instance's one would go to the wrong host.
        const tySecuredData account = pRun.JAVA_Instance ? java : pRun.ABAP_Instance ? abap : tySecuredData();

        SendDebugConfirmation(u"Instance "_s + QString::number(i) +
                              u" ==============================================================="_s);
        SendDebug(u"Host ................. = "_s + pRun.Host);
        SendBoolean(u"UNIX ................. "_s, pRun.UNIX);
        SendBoolean(u"WINDOWS .............. "_s, pRun.WINDOWS);
        SendInteger(u"InstNr ................"_s, pRun.InstNr);
        SendBoolean(u"UseSSL ................"_s, pRun.UseSSL);
        SendDebug(u"SAPSystem.instances[I].instanceType = "_s + instance.instanceType);
        SendDebugError(u"JAVA_Instance ........ = "_s + (pRun.JAVA_Instance ? u"True"_s : u"False"_s));
        SendDebugError(u"ABAP_Instance ........ = "_s + (pRun.ABAP_Instance ? u"True"_s : u"False"_s));
        SendDebug(u"SIDADM_ABAP.username .. = "_s + abap.username);
        SendDebug(u"SIDADM_JAVA.username .. = "_s + java.username);
        SendDebug(u"SIDADM.username ....... = "_s + account.username);

        // Tested only after the traces, so that the log shows what was looked up for an instance
        // that is skipped here.
        if (server.id < 0) {
            AddErrorMessageInWorkBook(pRow, 2, u"Unable to find information on the server hosting the SAP instance"_s);
            continue;
        }
        // Host and number are added together, so the lines of both cells stay paired. A repeated
        // instance is listed too, since its key is tested afterwards.
        sheet->setText(2, pRow, sheet->displayText(2, pRow) + u"\n"_s + pRun.Host);
        sheet->setText(3, pRow, sheet->displayText(3, pRow) + u"\n"_s + QString::number(pRun.InstNr));
        if (!pRun.AddKey(pRun.Key())) {
            AddErrorMessageInWorkBook(pRow, 5, u"This instance has already been analyzed above"_s);
            continue;
        }
        AnalyseInstance(pRun, pRow, pUUID, instance.id, account, true);
    }
}

// Calls that need no account come first, and their results stay in the workbook even if the
// protected part is skipped. An empty answer and a failed call look alike here: neither writes a
// sheet.
void TfrmGetMoreInfos::AnalyseInstance(tyRun &pRun, int pRow, const QString &pUUID, int pId,
                                       const tySecuredData &pSIDADM, bool pSap)
{
    const QString key = pRun.Key();
    if (pSap)
        LoadingSetTitle(key);
    // One cheap question decides whether the rest is worth asking; without it, a dead host would
    // cost a failed call for each operation below.
    if (!CallAccessCheck(pRun.Host, pRun.InstNr, pRun.UseSSL)) {
        AddErrorMessageInWorkBook(pRow, 1, u"Unable to connect to SapControl Webservice"_s);
        return;
    }
    LoadingSetTitle(key + u" - GetInstanceProperties"_s);
    // Kept in the run because the Java part reads the properties again at the end. An empty answer
    // also replaces those of the previous instance.
    pRun.Properties = CallGetInstanceProperties(pRun.Host, pRun.InstNr, pRun.UseSSL);
    if (!pRun.Properties.isEmpty())
        FSheets.AddInstancePropertiesToWorkBook(pUUID, pId, pRun.Properties);
    LoadingSetTitle(key + u" - GetSystemInstanceList"_s);
    const tyGetSystemInstanceList instances = CallGetSystemInstanceList(pRun.Host, pRun.InstNr, pRun.UseSSL);
    if (!instances.isEmpty())
        FSheets.AddSystemInstanceListToWorkBook(pUUID, pId, instances);

    // The inventory's type has served to pick the account; from here on the system's own answer
    // counts. One instance in the list with "ABAP" or "J2EE" in its features sets the flag for the
    // whole system, and an empty list leaves both off.
    if (pSap) {
        pRun.ABAP_Instance = false;
        pRun.JAVA_Instance = false;
        for (const uSAPControlTools::tySAPInstance &i : instances) {
            pRun.ABAP_Instance = pRun.ABAP_Instance || i.features.contains(u"ABAP"_s);
            pRun.JAVA_Instance = pRun.JAVA_Instance || i.features.contains(u"J2EE"_s);
        }
        SendDebugConfirmation(u"JAVA_Instance ........ = "_s + (pRun.JAVA_Instance ? u"True"_s : u"False"_s));
        SendDebugConfirmation(u"ABAP_Instance ........ = "_s + (pRun.ABAP_Instance ? u"True"_s : u"False"_s));
    }

    LoadingSetTitle(key + u" - GetProcessList"_s);
    const tyGetProcessLists processes = CallGetProcessList(pRun.Host, pRun.InstNr, pRun.UseSSL);
    if (!processes.isEmpty())
        FSheets.AddProcessListToWorkBook(pUUID, pId, processes);

    // Both parts are needed, and half an account is treated like none.
    if (pSIDADM.username.isEmpty() || pSIDADM.password.isEmpty()) {
        AddErrorMessageInWorkBook(pRow, 4, u"SIDADM not specified, unable to call protected Webmethods"_s);
        return;
    }
    LoadingSetTitle(key + u" - GetVersionInfo"_s);
    const tyGetVersionInfo versions = CallGetVersionInfo(pRun.Host, pRun.InstNr, pRun.UseSSL, pSIDADM);
    if (!versions.isEmpty())
        FSheets.AddVersionInfoToWorkBook(pUUID, pId, versions);
    LoadingSetTitle(key + u" - GetAccessPointList"_s);
    const tyGetAccessPointList points = CallGetAccessPointList(pRun.Host, pRun.InstNr, pRun.UseSSL, pSIDADM);
    if (!points.isEmpty())
        FSheets.AddAccessPointListToWorkBook(pUUID, pId, points);

    // Database rows are complete at this point.
    if (!pSap)
        return;
    // ABAP is tested first and returns, so a system with both flags gets the work process table
    // and no Java calls.
    if (pRun.ABAP_Instance) {
        SendDebug(u"ABAP"_s);
        LoadingSetTitle(key + u" - ABAPGetSystemWPTable"_s);
        const tyABAPGetSystemWPTable table = CallABAPGetSystemWPTable(pRun.Host, pRun.InstNr, pRun.UseSSL, pSIDADM);
        if (!table.isEmpty())
            FSheets.AddABAPGetSystemWPTableToWorkBook(pUUID, pId, table);
        return;
    }
    if (!pRun.JAVA_Instance)
        return;
    SendDebug(u"JAVA"_s);
    LoadingSetTitle(key + u" - J2EEGetComponentList"_s);
    const tyJ2EEGetComponentList components = CallJ2EEGetComponentList(pRun.Host, pRun.InstNr, pRun.UseSSL, pSIDADM);
    if (!components.isEmpty())
        FSheets.AddJ2EEGetComponentListToWorkBook(pUUID, pId, components);
    bool centralServices = false;
    // Only entries of type "Attribute" count, and the value must be exactly "YES". If the property
    // is absent the flag stays false and the versions are probed.
    for (const tyInstanceProperty &p : pRun.Properties)
        if (p.Propertytype == u"Attribute"_s) {
            SendDebug(p.Property_ + u" = "_s + p.Value);
            if (p.Property_ == u"CentralServices"_s)
                centralServices = p.Value == u"YES"_s;
        }
    SendBoolean(u"CentralServices"_s, centralServices);
    if (!centralServices)
        VersionProbe(pRun, pUUID, pId, pSIDADM);
}

// Asks the host itself for its deployed units in three commands: find the current folder, list the
// config tool folder, run the script. Each depends on the one before. A failure ends the probe and
// shows only in the trace, not in the row.
void TfrmGetMoreInfos::VersionProbe(tyRun &pRun, const QString &pUUID, int pId, const tySecuredData &pSIDADM)
{
    SendDebugWarning(u"CALL batchconfig -task get.versions.of.deployed.unit"_s);
    if (!pRun.UNIX && !pRun.WINDOWS)
        return;
    const QString key = pRun.Key();
    // Runs one command; false stops the probe (a failed call, a non-zero exit).
    auto run = [&](const QString &pCommand, tyOSExecute &pResult, bool pTraceLines) {
        pResult = CallOsExecute(pRun.Host, pRun.InstNr, pRun.UseSSL, pSIDADM, pCommand, false, 0);
        SendInteger(u"exitcode"_s, pResult.exitcode);
        SendInteger(u"pid"_s, pResult.pid);
        if (pTraceLines)
            for (const QString &line : pResult.lines)
                SendDebug(line);
        // Ok only says that an answer arrived; a command that ran and failed is recognised by its
        // exit code.
        return pResult.Ok && pResult.exitcode == 0;
    };
    // One of the two flags is set by now, so not UNIX means Windows.
    const bool onUnix = pRun.UNIX;
    const QString script = onUnix ? u"batchconfig.csh"_s : u"batchconfig.bat"_s;
    LoadingSetTitle(key + (onUnix ? u" - Call batchconfig.csh"_s : u" - Call batchconfig.bat"_s));
    tyOSExecute answer;
    const QString pwd = onUnix ? u"/bin/pwd"_s : u"cmd /c cd"_s;
    SendDebug(pwd);
    // Without a first line there is no folder to look in.
    if (!run(pwd, answer, false) || answer.lines.isEmpty())
        return;
    const QString currentDir = answer.lines.first();
    SendDebug(u"CurrentDir="_s + currentDir);
    const QString dirConfigtool =
        ReplaceFirstWork(currentDir, onUnix ? u"j2ee/configtool/"_s : u"j2ee\\configtool\\"_s);
    SendDebug(u"DirConfigtool="_s + dirConfigtool);

    const QString list = (onUnix ? u"/bin/ls -al "_s : u"cmd /c dir "_s) + dirConfigtool;
    SendDebug(list);
    if (!run(list, answer, true))
        return;
    // The folder can exist without the script, so its name is searched for in each line of the
    // listing, with case.
    bool batchconfigExist = false;
    for (const QString &line : answer.lines)
        batchconfigExist = batchconfigExist || line.contains(script);
    if (!batchconfigExist)
        return;

    // The folder ends with its separator, so the script name can follow directly.
    const QString task = script + u" -task get.versions.of.deployed.units"_s;
    QString command;
    // On UNIX the shell is named explicitly, so the script needs no execute permission. On Windows
    // the quotes keep path and arguments together as one command for cmd.
    if (onUnix) {
        command = u"/bin/csh "_s + dirConfigtool + task;
        SendDebug(command);
    } else {
        SendDebug(u"cmd /c "_s + dirConfigtool + task);
        command = u"cmd /c \""_s + dirConfigtool + task + u"\""_s;
    }
    if (!run(command, answer, true))
        return;
    FSheets.AddJAVACompVersionToWorkBook(pUUID, pId, answer.lines);
}
