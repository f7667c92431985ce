/*
 * Builds the main window, restores its settings and routes its buttons and command line to the
 * work behind them. The constructor sets up the menus, the theme and a one-shot timer; the first
 * show then connects TessaroITSM to the active instance, and the timer later looks for a file to
 * process on the command line. Tagged buttons meet in bbtButonClick, which tries the registered
 * handlers before its own cases. FConfig is the shared state: its ActiveInstance is an index into
 * Instances, and code that changes either must keep the two in step, save, and refresh what
 * depends on them.
 */
#include "app/uMain.h"

#include "app/ZdkApplication.h"
#include "app/ZdkSlot.h"
#include "app/uAbout102.h"
#include "app/uConfig.h"
#include "app/uExportEntries.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "ui_uMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

TfrmMain *frmMain = nullptr;

// The resources live in a static library: they are registered by hand.
static void InitMainResources()
{
    Q_INIT_RESOURCE(uMain);
}

namespace {
// Kept outside the window, so it can be set before one exists. While it is empty, an unattended
// run fails with a logged error.
TfrmMain::tyMailTicketsAuto gMailTicketsAuto;

// Gives the position of the first instance with this Guid, or -1. As an ActiveInstance, -1 means
// that none is active, and the range checks on that index accept it.
int IndexOfGuid(const tyTessaroItsmInstances &pList, const QString &pGuid)
{
    for (int i = 0; i < pList.size(); ++i)
        if (pList.at(i).Guid == pGuid)
            return i;
    return -1;
}
} // namespace

TfrmMain::TfrmMain(QWidget *pParent) : QMainWindow(pParent), ui(new Ui::TfrmMain)
{
    // Set before the rest of the set-up, so that code called from there can already reach the
    // window through the global.
    frmMain = this;
    // Must come before setupUi, so that resources the form refers to can be found.
    InitMainResources();
    ui->setupUi(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Runs while ui and the members still exist; they are destroyed after this body.
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::SetTagHandler(int pTag, tyTagHandler pHandler)
{
    // Handlers are looked up before the built-in cases, so one registered for tag 11, say, takes
    // the place of the settings dialog.
    FTagHandlers.insert(pTag, std::move(pHandler));
}

bool TfrmMain::IsTicketsConfigurationFile(const QString &pPath)
{
    const QFileInfo fi(pPath);
    // The file must exist and not be a folder. The suffix is compared in lower case, so "LATE.TKT"
    // is accepted as well.
    return !pPath.isEmpty() && fi.isFile() && fi.suffix().toLower() == QLatin1String("tkt");
}

void TfrmMain::SetMailTicketsAuto(tyMailTicketsAuto pRun)
{
    gMailTicketsAuto = std::move(pRun);
}

QComboBox *TfrmMain::cbInstance() const
{
    return ui->cbInstance;
}

// Does the set-up that needs no visible window. The order matters: the menus exist before signals
// that use them are connected, and the theme list is filled before the stored theme is looked up
// in it.
void TfrmMain::FormCreate()
{
    setWindowTitle(ApplicationTitle());
    // While this is set, cbThemeChange returns at once, so preparing the theme box can neither
    // save the settings nor switch the style.
    FInit = true;
    SendDebugClear();

    CreateMenus();

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // Four fifths of the free screen area, divided first in whole numbers: 1920 by 1040 gives
        // 1536 by 832, and a width of 1366 gives 273 * 4 = 1092.
        resize((r.width() / 5) * 4, (r.height() / 5) * 4);
        move(r.center() - QPoint(width() / 2, height() / 2));
    }

    FslOrganizations.clear();

    // Every tagged button goes through the one dispatcher.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->property("tag").isValid())
            ZdkConnect(b, &QAbstractButton::clicked, this, &TfrmMain::bbtButonClick);
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QWidget::close);
    // Lets a right click on the button raise the signal connected below, which opens pmAbout at
    // the mouse position.
    ui->bbtAbout->setContextMenuPolicy(Qt::CustomContextMenu);
    ZdkConnect(ui->bbtAbout, &QWidget::customContextMenuRequested, this,
               [this](const QPoint &pPos) { pmAbout->popup(ui->bbtAbout->mapToGlobal(pPos)); });
    // A user's pick only: filling the boxes from code does not switch anything.
    ZdkConnect(ui->cbInstance, &QComboBox::activated, this, &TfrmMain::cbInstanceChange);
    ZdkConnect(ui->cbTheme, &QComboBox::activated, this, &TfrmMain::cbThemeChange);

    ui->cbTheme->clear();
    ui->cbTheme->addItems(QStyleFactory::keys());

    ReadConfig();

    // The available styles differ between systems, so the stored theme may be missing here. The
    // fallback is "Windows"; if that is missing too, the box shows no choice and both FTheme and
    // the running style stay as they are.
    const int themeIndex = ui->cbTheme->findText(FTheme);
    if (themeIndex >= 0) {
        ui->cbTheme->setCurrentIndex(themeIndex);
        ApplyTheme(FTheme);
    } else {
        const int windows = ui->cbTheme->findText(QStringLiteral("Windows"));
        ui->cbTheme->setCurrentIndex(windows);
        if (windows >= 0) {
            FTheme = QStringLiteral("Windows");
            ApplyTheme(FTheme);
        }
    }

    tmrAuto = new QTimer(this);
    tmrAuto->setObjectName(QStringLiteral("tmrAuto"));
    tmrAuto->setInterval(1000);
    // Fires a single time, about a second after being started and not before the event loop runs,
    // so the command line is handled after start-up has finished.
    tmrAuto->setSingleShot(true);
    ZdkConnect(tmrAuto, &QTimer::timeout, this, &TfrmMain::tmrAutoTimer);
    tmrAuto->start();

    FInit = false;
}

// Creates the popup menus once; the buttons only open them later. ActivateApiButtons finds several
// entries by their object name and silently skips a name it cannot find, so renaming one here
// needs the same change there.
void TfrmMain::CreateMenus()
{
    pmAbout = new QMenu(this);
    pmAbout->setObjectName(QStringLiteral("pmAbout"));
    ZdkConnect(AddEntry(pmAbout, QStringLiteral("mnuLibrairies"), QStringLiteral("Librairies")), &QAction::triggered,
               this, &TfrmMain::mnuLibrairiesClick);

    pmSubject = new QMenu(this);
    pmSubject->setObjectName(QStringLiteral("pmSubject"));

    pmImport = new QMenu(this);
    pmImport->setObjectName(QStringLiteral("pmImport"));
    QMenu *excel = AddSubmenu(pmImport, QStringLiteral("mnuImportExcel"), QStringLiteral("Excel"));
    AddEntry(excel, QStringLiteral("mnuImportExcel_Files"), QStringLiteral("Select files..."), 9);
    excel->addSeparator();
    AddEntry(excel, QStringLiteral("mnuImportExcel_MD5"), QStringLiteral("MD5 (Debug)"));
    QMenu *api = AddSubmenu(pmImport, QStringLiteral("mnuImportApi"), QStringLiteral("API"));
    AddEntry(api, QStringLiteral("mnuImportApi_All"), QStringLiteral("Select objects ..."));
    api->addSeparator();
    AddEntry(api, QStringLiteral("mnuFullTestApi"), QStringLiteral("Test API (Debug)"));

    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    QMenu *admin = AddSubmenu(pmExport, QStringLiteral("mnuExpAdministration"), QStringLiteral("Administration"));
    AddEntry(admin, QStringLiteral("mnuExpOrganizations"), QStringLiteral("Organizations"), 1);
    admin->addSeparator();
    AddEntry(admin, QStringLiteral("mnuExpOrganizationsTeams"), QStringLiteral("Organizations / Teams"), 2);
    AddEntry(admin, QStringLiteral("mnuExpTeamsOrganizations"), QStringLiteral("Teams / Organizations"), 3);
    admin->addSeparator();
    AddEntry(admin, QStringLiteral("mnuExpOperatorsTeams"), QStringLiteral("Operators / Teams"), 4);
    AddEntry(admin, QStringLiteral("mnuExpTeamsOperators"), QStringLiteral("Teams / Operators"), 5);
    admin->addSeparator();
    AddEntry(admin, QStringLiteral("mnuExpOrganizationsOperators"), QStringLiteral("Organizations / Operators"), 7);
    AddEntry(admin, QStringLiteral("mnuExpOperatorsOrganizations"), QStringLiteral("Operators / Organizations"), 8);
    admin->addSeparator();
    AddEntry(admin, QStringLiteral("mnuExpInactiveOperators"), QStringLiteral("Inactive operators"), 6);
    QMenu *infra = AddSubmenu(pmExport, QStringLiteral("mnuExpInfrastructure"), QStringLiteral("Infrastructure"));
    AddEntry(infra, QStringLiteral("mnuExpServer"), QStringLiteral("Server"), 21);
    // This entry and the other disabled ones in this submenu stay grey: ActivateApiButtons does
    // not touch them.
    AddEntry(infra, QStringLiteral("mnuExpStorage"), QStringLiteral("Storage"), 22)->setEnabled(false);
    AddEntry(infra, QStringLiteral("mnuExpNetwork"), QStringLiteral("Network components"), 23)->setEnabled(false);
    AddEntry(infra, QStringLiteral("mnuExpDatabase"), QStringLiteral("Database"), 24);
    AddEntry(infra, QStringLiteral("mnuExpSapSolution"), QStringLiteral("SAP solution"), 25);
    AddEntry(infra, QStringLiteral("mnuExpApp"), QStringLiteral("App"), 26)->setEnabled(false);
    AddEntry(infra, QStringLiteral("mnuExpHci"), QStringLiteral("HCI platform"), 27)->setEnabled(false);
    AddEntry(infra, QStringLiteral("mnuExpOther"), QStringLiteral("Other"), 28)->setEnabled(false);
    // Comes after the fixed entries, so pmExport and its submenus are already there.
    CreateExportTargets();

    pmDbTools = new QMenu(this);
    pmDbTools->setObjectName(QStringLiteral("pmDbTools"));
    AddEntry(pmDbTools, QStringLiteral("mnuDbToolsAnalyze"), QStringLiteral("Analyze"), 1);
    AddEntry(pmDbTools, QStringLiteral("mnuDbToolsCheckOnly"), QStringLiteral("Check only"), 2);
    AddEntry(pmDbTools, QStringLiteral("mnuDbToolsSweep"), QStringLiteral("Sweep"), 3);
    pmDbTools->addSeparator();
    AddEntry(pmDbTools, QStringLiteral("mnuDbToolsMD5"), QStringLiteral("MD5 (Debug)"), 4);
    // The database and import entries must exist by now, so these two calls stay below the code
    // that adds them.
    ConnectDbTools();
    ConnectImportEntries();

    pmMaintenanceRefresh = new QMenu(this);
    pmMaintenanceRefresh->setObjectName(QStringLiteral("pmMaintenanceRefresh"));
    AddEntry(pmMaintenanceRefresh, QStringLiteral("mnuMW_MW"), QStringLiteral("Maintenance windows"), 0);
    pmMaintenanceRefresh->addSeparator();
    AddEntry(pmMaintenanceRefresh, QStringLiteral("mnuMW_Checks"), QStringLiteral("Checks"), 1);
    AddEntry(pmMaintenanceRefresh, QStringLiteral("mnuMW_Infrastructure"), QStringLiteral("Infrastructure"), 2);
    AddEntry(pmMaintenanceRefresh, QStringLiteral("mnuMW_Everything"), QStringLiteral("Everything"), 3);
}

void TfrmMain::showEvent(QShowEvent *pEvent)
{
    QMainWindow::showEvent(pEvent);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Together with FShown this lets FormShow run for the first real show only.
    if (FShown || pEvent->spontaneous())
        return;
    FShown = true;
    // An event handler, not a slot: guarded the same way.
    ZdkSlot(this, &TfrmMain::FormShow)();
}

// Finishes the start-up that needs a visible window: it reports a passphrase problem, then opens
// the active instance. Each early return leaves the program running without a connected instance,
// so the user can still reach the settings.
void TfrmMain::FormShow()
{
    // Said once the window is up: which passphrase file was looked for, and that nothing is overwritten.
    if (!FPassphrase.Message.isEmpty())
        MessageDlg(FPassphrase.Message, mtWarning, QMessageBox::Ok, this);
    if (!TessaroITSM)
        return;
    // The stored path gets its closing slash here; the settings case in bbtButonClick adds it in
    // the same way.
    TessaroITSM->SetQueriesPath(FConfig.QueriesPath + QLatin1Char('/'));
    ui->cbTheme->setCurrentIndex(ui->cbTheme->findText(FTheme));
    if (FConfig.Instances.isEmpty()) {
        TessaroITSM->Db_SetWithoutDatabase(false);
        return;
    }
    // The stored index may be -1 or lie beyond a list that has become shorter.
    if (FConfig.ActiveInstance < 0 || FConfig.ActiveInstance >= FConfig.Instances.size())
        return;
    const tyTessaroItsmInstance &active = FConfig.Instances.at(FConfig.ActiveInstance);
    if (active.Instance.isEmpty())
        return;
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + active.DisplayName);
    TessaroITSM->Db_SetWithoutDatabase(false);
    TessaroITSM->SetInstance(active);
    // Comes after SetInstance, because what is enabled depends on the access and database of the
    // current instance.
    ActivateApiButtons();
}

void TfrmMain::FormDestroy()
{
    FslOrganizations.clear();
    // The log lies beside the program and takes its name without the last suffix: "tool.exe" gives
    // "tool.log".
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    SendDebugSaveLog(exe.path() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".log"));
}

void TfrmMain::tmrAutoTimer()
{
    tmrAuto->stop();
    RunCommandLine(QCoreApplication::arguments());
}

void TfrmMain::RunCommandLine(const QStringList &pArguments)
{
    // Argument 0 is the program itself, so a file to process can be argument 1 at the earliest.
    if (pArguments.size() < 2)
        return;
    // Other arguments are ignored and the program stays open as usual.
    if (!IsTicketsConfigurationFile(pArguments.at(1)))
        return;
    RunMailTicketsAuto(pArguments.at(1));
    // Reached after a failed run too, because RunMailTicketsAuto catches its exceptions; the
    // window does not stay open on an unattended machine.
    close();
}

void TfrmMain::RunMailTicketsAuto(const QString &pFile)
{
    // A scheduled run: nobody is there to answer a box, so none is shown;
    // every failure is logged and the program ends with a non-zero code.
    TZdkApplication::SetUnattended(true);
    SendDebug(QStringLiteral("Unattended late-tickets mail: ") + pFile);
    try {
        // Thrown inside the try, so a missing runner is reported in the same way as a run that
        // fails.
        if (!gMailTicketsAuto)
            throw EZdkError(QStringLiteral("The late-tickets mail is not available in this program."));
        gMailTicketsAuto(pFile);
    } catch (...) {
        // Must be called within the catch block, while there is still a current exception to take
        // the message from.
        TZdkApplication::UnattendedFailure(CurrentExceptionMessage());
    }
}

// Enables what needs API access and greys it out otherwise, also when there is no TessaroITSM.
// Nothing here follows the instance by itself, so call this again after each SetInstance.
void TfrmMain::ActivateApiButtons()
{
    const bool api = TessaroITSM && TessaroITSM->ApiAccessOk();
    ui->bbtConfiguration_FavoriteOrganizations->setEnabled(api);
    // A submenu is greyed in its parent menu through the action that stands for it there.
    if (QMenu *m = pmImport->findChild<QMenu *>(QStringLiteral("mnuImportApi")))
        m->menuAction()->setEnabled(api);
    for (const char *name : {"mnuImportApi_All", "mnuFullTestApi"})
        if (QAction *a = pmImport->findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(api);
    if (QAction *a = pmExport->findChild<QAction *>(QStringLiteral("mnuExpOrganizations")))
        a->setEnabled(api);
    ui->bbtTessaroITSM_Parameters->setEnabled(api);
    ui->bbtTickets_ManageStatuses->setEnabled(api);
    ui->bbtTickets_ManageSeverities->setEnabled(api);
    ui->bbtTickets_LateTickets->setEnabled(api);
    ui->bbtMaintenanceWindows_Refresh->setEnabled(api);
    ui->bbtMaintenanceWindows_Add->setEnabled(api);
    ui->bbtMaintenanceWindows_EndUser->setEnabled(api);
    // Metrics are read from the database, so this button has its own test instead of the API flag.
    ui->bbtTessaroITSM_Metrics->setEnabled(CanShowMetrics());
}

// True when at least one row in either table has metrics enabled; counts of 0 and 3 add up to 3
// and give true. A closed database gives false without a query.
bool TfrmMain::CanShowMetrics()
{
    if (!TessaroITSM || !TessaroITSM->Db_IsOpen())
        return false;
    qint64 count = 0;
    for (const char *table : {"Equipment_Configuration", "DB_Instances"}) {
        auto query = TessaroITSM->DB_CreateQuery();
        // A table name cannot be bound as a parameter, so it is put into the text. It comes from
        // the fixed list above, not from input.
        query->SetSQL(
            QStringLiteral("SELECT COUNT(*) AS Nb FROM %1 WHERE metricsEnabled = '1'").arg(QLatin1String(table)));
        query->Open();
        if (query->Next())
            count += query->Value(QStringLiteral("Nb")).toLongLong();
        query->Close();
    }
    return count > 0;
}

// Adds the instances in the order of FConfig.Instances, so a position in the box is also an index
// into that list; cbInstanceChange relies on this. Call it again whenever the list changes.
void TfrmMain::FillcbInstance()
{
    ui->cbInstance->clear();
    for (const tyTessaroItsmInstance &inst : FConfig.Instances)
        ui->cbInstance->addItem(inst.DisplayName);
    if (FConfig.ActiveInstance >= 0 && FConfig.ActiveInstance < FConfig.Instances.size())
        ui->cbInstance->setCurrentIndex(FConfig.ActiveInstance);
    else
        ui->cbInstance->setCurrentIndex(-1);
}

void TfrmMain::cbInstanceChange(int pIndex)
{
    if (pIndex < 0 || pIndex >= FConfig.Instances.size())
        return;
    FConfig.ActiveInstance = pIndex;
    setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + FConfig.Instances.at(pIndex).DisplayName);
    // Saved before the switch, so the choice is kept even if SetInstance throws.
    SaveConfig();
    if (TessaroITSM) {
        TessaroITSM->SetInstance(FConfig.Instances.at(pIndex));
        ActivateApiButtons();
    }
}

void TfrmMain::cbThemeChange(int pIndex)
{
    Q_UNUSED(pIndex);
    if (FInit)
        return;
    FTheme = ui->cbTheme->currentText();
    if (FTheme.isEmpty())
        FTheme = QStringLiteral("Windows");
    SaveConfig();
    ApplyTheme(ui->cbTheme->currentText());
}

void TfrmMain::ApplyTheme(const QString &pName)
{
    if (pName.isEmpty())
        return;
    // Case is ignored, so "Fusion" and "fusion" count as the same style and the widgets are not
    // restyled for nothing.
    if (QApplication::style()->name().compare(pName, Qt::CaseInsensitive) == 0)
        return;
    // The factory returns null for a name it does not know, and the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle *style = QStyleFactory::create(pName))
        QApplication::setStyle(style);
}

void TfrmMain::DropDown(QMenu *pMenu, QWidget *pButton)
{
    // Opens the menu at the button's lower left corner: with a height of 24 that is the point (0,
    // 24) in the button, turned into screen coordinates.
    pMenu->popup(pButton->mapToGlobal(QPoint(0, pButton->height())));
}

void TfrmMain::mnuLibrairiesClick()
{
    ShowLibrairies(this);
}

// Serves all tagged buttons and tells them apart through sender(), so it works only when reached
// through a signal. Called directly it finds no button and returns.
void TfrmMain::bbtButonClick()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    // A tag that is not a number reads as 0 and, without a handler for 0, ends in the default
    // case.
    const int tag = button->property("tag").toInt();
    if (const auto handler = FTagHandlers.constFind(tag); handler != FTagHandlers.cend()) {
        (*handler)(button);
        return;
    }
    switch (tag) {
    case 1:
        ShowAboutBox(this);
        break;
    case 11: {
        // Remembered before the dialog, which is given FConfig itself and may change the order of
        // the list.
        QString activeGuid;
        if (FConfig.ActiveInstance >= 0 && FConfig.ActiveInstance < FConfig.Instances.size())
            activeGuid = FConfig.Instances.at(FConfig.ActiveInstance).Guid;
        // Without a confirmed change nothing is saved or refilled.
        if (!SetConfig(FConfig, this))
            break;
        // The list may have been reordered or shortened: the index follows the
        // active instance, so a restart never opens another one.
        if (!activeGuid.isEmpty())
            FConfig.ActiveInstance = IndexOfGuid(FConfig.Instances, activeGuid);
        if (TessaroITSM)
            TessaroITSM->SetQueriesPath(FConfig.QueriesPath + QLatin1Char('/'));
        // Saved once the index is right again. The connected instance is not switched here; only
        // the stored index and the box follow the new list.
        SaveConfig();
        FillcbInstance();
        break;
    }
    case 14: {
        // The settings file can name another help page; the address given here is used when it has
        // no entry.
        const QString url = IniFile(SettingsFile(false))
                                .readString(QStringLiteral("Rendal"), QStringLiteral("HelpURL"),
                                            QStringLiteral("https://www.zendrak.com/zdkTessaroITSM/help"));
        QDesktopServices::openUrl(QUrl(url));
        break;
    }
    case 21:
        ChecksOpen();
        break;
    case 22:
        ChecksSave();
        break;
    case 31:
        DropDown(pmImport, button);
        break;
    case 33:
        DropDown(pmExport, button);
        break;
    case 34:
        DropDown(pmDbTools, button);
        break;
    // 35 collector wizard: its window is not part of the program yet; 51-53 come with the tickets windows, 61-65 with
    // the maintenance-window tab. 23 and 24 are never enabled.
    default:
        // Receives each tag that has neither a registered handler nor a case above.
        OpenWindowByTag(tag);
        break;
    }
}
