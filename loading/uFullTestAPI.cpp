/*
 * Shows a dialog with one card per menu entry, whose buttons call single functions of TessaroITSM.
 * The constructor builds menu and cards first and then fills the cards. Fetch buttons keep their
 * results in form members, and the save and grid buttons work on whatever those members hold at
 * that moment, so the fetch has to come first. Cards also depend on each other: the organizations
 * listed and ticked on card 22 steer the teams of card 23 and the databases of card 30, and fill
 * the combo box of card 11. Ticked rows are traced back to the stored records through their text,
 * not their position.
 */
#include "loading/uFullTestAPI.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "loading/uCheckList.h"
#include "ui_uFullTestAPI.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Both variables are shared by all instances of the form and outlive them. gWorkbookImport is read
// while the form is built and again on the click; gNextCheckId is used up by the next GetCheck
// click.
TfrmFullTestAPI::tyWorkbookImport gWorkbookImport;
QString gNextCheckId;

struct tyMenuEntry
{
    const char *Group; // a group title starts before the button when set
    const char *Caption;
    int Tag;
    const char *CardTitle;
};

// The tag ties a menu button to its card and is the key in FCards, so it has to be unique: a
// second entry with the same tag would replace the first card there. BuildCards looks cards up by
// these numbers, so removing or renumbering an entry means changing it as well. Entries that
// BuildCards does not mention get a card with just a title.
const tyMenuEntry kMenu[] = {
    {"Administration", "End-user management", 10, "Administration - End-user management"},
    {nullptr, "Exports", 11, "Administration - Exports"},
    {nullptr, "Operator management", 12, "Administration - Operator management"},
    {"Core", "Department", 20, "Core - Department"},
    {nullptr, "Object Repository", 21, "Core - Object Repository"},
    {nullptr, "Organization", 22, "Core - Organization"},
    {nullptr, "Organization, teams and users", 23, "Core - Organization, teams and users"},
    {nullptr, "Parameters", 24, "Core - Parameters"},
    {"Infrastructure", "Database", 30, "Infrastructure - Database"},
    {nullptr, "Environment", 31, "Token"},
    {nullptr, "Equipment", 32, "Token"},
    {nullptr, "SAP systems", 33, "Token"},
    {"Monitoring", "Check", 40, "Monitoring - Check"},
    {nullptr, "Exceptional maintenance windows", 41, "Monitoring - Exceptional maintenance windows"},
    {"Tickets", "Tickets", 50, "Token"},
    {"Vault", "Secured data", 60, "Token"},
};

const char *const kModules[] = {"ADMIN",     "CORE",    "DOCUMENTS", "INFRASTRUCTURE", "MONITORING",
                                "PASSWORDS", "REPORTS", "TASKS",     "TICKETING"};
const char *const kTypes[] = {"",
                              "APPLICATION",
                              "AUTH_SERVICE",
                              "CONTRACT",
                              "DB_DRIVER",
                              "DEPARTMENT",
                              "END_USER",
                              "EQUIPMENT_STATUS",
                              "EQUIPMENT_TYPE",
                              "GEO_SITE",
                              "MIME_TYPE_DOC",
                              "MIME_TYPE_INFRA",
                              "MIME_TYPE_REPORTS",
                              "MIME_TYPE_TASKS",
                              "MIME_TYPE_TICKETS",
                              "MONITORING_TEMPLATE",
                              "OLA",
                              "OPERATOR",
                              "ORGANIZATION",
                              "PASSWORD_TYPE",
                              "PROJECT",
                              "REPORT_CATEGORY",
                              "SLA",
                              "SSH_KEY",
                              "SUPPLIER",
                              "TASK",
                              "TEAM",
                              "TICKET_PRIORITY",
                              "TICKET_STATUS",
                              "TICKET_TEMPLATE",
                              "USER_PROFILE",
                              "VALIDATION_WORKFLOW",
                              "VAULT_TYPE"};

// Builds an object name from the caption by dropping everything but letters, digits and
// underscores: "Grid_Fill(2)" becomes "bbtGrid_Fill2". Captions such as "Grid_Fill" occur on
// several cards and give the same name there, so a search by name should start from the card and
// not from the form.
QString ButtonName(const QString &pCaption)
{
    QString lName = QStringLiteral("bbt");
    for (const QChar c : pCaption)
        if (c.isLetterOrNumber() || c == u'_')
            lName += c;
    return lName;
}

// Replaces the whole list, so earlier check marks are lost. Sorting is off while the items are
// added, which keeps the list from being reordered on each insertion, and stays off when pSorted
// is false, leaving the rows in the order of pTexts. With pSorted set, row numbers no longer match
// the source vector, so handlers must look records up by text.
void FillCheckList(QListWidget *pList, const QStringList &pTexts, bool pSorted)
{
    pList->setSortingEnabled(false);
    pList->clear();
    for (const QString &t : pTexts)
        CheckListAdd(pList, t);
    if (pSorted) {
        pList->setSortingEnabled(true);
        pList->sortItems();
    }
}

// pRow has to be a valid row, as item() returns null outside the list.
bool Ticked(const QListWidget *pList, int pRow)
{
    return pList->item(pRow)->checkState() == Qt::Checked;
}

} // namespace

// The order matters here. FBar must exist before BuildCards, which hands its raw pointer to the
// button handlers, and BuildMenu must run before BuildCards because it creates the cards that
// BuildCards fills. ShowCard needs the finished FCards.
TfrmFullTestAPI::TfrmFullTestAPI(QWidget *pParent) : QDialog(pParent), ui(std::make_unique<Ui::TfrmFullTestAPI>())
{
    ui->setupUi(this);
    ui->ProgressBar->setVisible(false);
    FBar = std::make_unique<TLoadingBar>(ui->ProgressBar);
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QDialog::reject);
    BuildMenu();
    BuildCards();
    ShowCard(10);
}

// Defined here, where ui_uFullTestAPI.h makes the Ui class complete; the unique_ptr needs the
// complete type to delete it.
TfrmFullTestAPI::~TfrmFullTestAPI() = default;

// Has to be called before the form is created, because BuildCards enables the import button only
// if a function is already set. Setting one later leaves the button of an open form disabled.
void TfrmFullTestAPI::SetWorkbookImport(tyWorkbookImport pImport)
{
    gWorkbookImport = std::move(pImport);
}

void TfrmFullTestAPI::SetNextCheckIdAnswer(const QString &pAnswer)
{
    gNextCheckId = pAnswer;
}

// Reads the id back from the text that bbtListExportsClick puts together. For "Checks (50)" the "
// (" is found at 6, the rest from 8 on is "50)", and without its last character that gives 50. If
// the rest is not a number, the result is false and pId is 0.
bool TfrmFullTestAPI::ExportIdOf(const QString &pText, int &pId)
{
    const qsizetype lOpen = pText.indexOf(QStringLiteral(" ("));
    QString lRest = lOpen < 0 ? pText : pText.mid(lOpen + 2);
    lRest.chop(1);
    bool lOk = false;
    pId = lRest.toInt(&lOk);
    return lOk;
}

// Counterpart of ExportIdOf: "Checks (50)" gives "Checks", and a text without " (" comes back
// whole.
QString TfrmFullTestAPI::ExportNameOf(const QString &pText)
{
    const qsizetype lOpen = pText.indexOf(QStringLiteral(" ("));
    return lOpen < 0 ? pText : pText.left(lOpen);
}

// value() returns null for an unknown tag, in which case the current card stays in front.
void TfrmFullTestAPI::ShowCard(int pTag)
{
    if (QWidget *c = FCards.value(pTag))
        ui->pcCards->setCurrentWidget(c);
}

// ---- layout ------------------------------------------------------------------------

void TfrmFullTestAPI::BuildMenu()
{
    // The cast is unchecked, so pnlMenu must have a QVBoxLayout in the form file.
    auto *lLayout = static_cast<QVBoxLayout *>(ui->pnlMenu->layout());
    for (const tyMenuEntry &e : kMenu) {
        if (e.Group) {
            auto *g = new QLabel(QLatin1String(e.Group), ui->pnlMenu);
            QFont f = g->font();
            f.setBold(true);
            g->setFont(f);
            lLayout->addWidget(g);
        }
        auto *b = new QPushButton(QLatin1String(e.Caption), ui->pnlMenu);
        b->setObjectName(QStringLiteral("bbtMenu%1").arg(e.Tag));
        b->setProperty("tag", e.Tag);
        ZdkConnect(b, &QPushButton::clicked, this, [this, b] { ShowCard(b->property("tag").toInt()); });
        lLayout->addWidget(b);
        // Creating the card together with its button guarantees that ShowCard finds one for each
        // menu tag.
        AddCard(e.Tag, QLatin1String(e.CardTitle));
    }
    lLayout->addStretch();
}

// Creates a card with a bold title and an empty row for buttons below it. The card starts without
// a parent and is owned by pcCards once added there. What BuildCards adds to the layout later
// appears below the button row, even if buttons are added after it.
QWidget *TfrmFullTestAPI::AddCard(int pTag, const QString &pTitle)
{
    auto *c = new QWidget;
    c->setObjectName(QStringLiteral("card%1").arg(pTag));
    auto *l = new QVBoxLayout(c);
    auto *t = new QLabel(pTitle, c);
    t->setObjectName(QStringLiteral("lblTitle%1").arg(pTag));
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    auto *row = new QHBoxLayout;
    // AddButton finds the row by this name, so both places must be changed together.
    row->setObjectName(QStringLiteral("buttons"));
    l->addLayout(row);
    ui->pcCards->addWidget(c);
    FCards.insert(pTag, c);
    return c;
}

// Works only on a card made by AddCard, since it relies on the row named "buttons"; with another
// widget the search would return null. Buttons appear from left to right in the order of the
// calls.
QPushButton *TfrmFullTestAPI::AddButton(QWidget *pCard, const QString &pCaption, std::function<void()> pClick, int pTag)
{
    auto *row = pCard->findChild<QHBoxLayout *>(QStringLiteral("buttons"));
    auto *b = new QPushButton(pCaption, pCard);
    b->setObjectName(ButtonName(pCaption));
    b->setProperty("tag", pTag);
    ZdkConnect(b, &QPushButton::clicked, this, std::move(pClick));
    row->addWidget(b);
    return b;
}

// Adds a list with its None, Invert and All buttons to pLayout. The buttons are named after the
// list, for example chklbxTeams_None, which keeps them apart when one form holds several lists.
QListWidget *TfrmFullTestAPI::AddCheckList(QVBoxLayout *pLayout, const QString &pName, QWidget *pCard)
{
    auto *lList = new QListWidget(pCard);
    lList->setObjectName(pName);
    pLayout->addWidget(lList);
    auto *row = new QHBoxLayout;
    for (const auto &[caption, tag] : {std::pair{"None", -1}, std::pair{"Invert", 0}, std::pair{"All", 1}}) {
        auto *b = new QPushButton(QLatin1String(caption), pCard);
        b->setObjectName(pName + QLatin1Char('_') + QLatin1String(caption));
        b->setProperty("tag", tag);
        // List pointer and tag are captured by value, because the handler runs long after this
        // loop has ended.
        ZdkConnect(b, &QPushButton::clicked, this, [lList, tag] { CheckListMarkAll(lList, tag); });
        row->addWidget(b);
    }
    row->addStretch();
    pLayout->addLayout(row);
    return lList;
}

// pParent must already have a layout, which is why the tab pages below are given a QVBoxLayout
// just before this call.
TGridView *TfrmFullTestAPI::AddGrid(QWidget *pParent, const QString &pName)
{
    auto *g = new TGridView(pParent);
    g->setObjectName(pName);
    pParent->layout()->addWidget(g);
    return g;
}

void TfrmFullTestAPI::BuildCards()
{
    // The handlers that capture dm keep the pointer as it was when the form was built, while the
    // bbt...Click methods read TessaroITSM on each click. The object therefore has to exist before
    // the form is created and must not be replaced while it is open.
    TTessaroITSM *dm = TessaroITSM;
    IProgressBar *bar = FBar.get();
    const auto Layout = [](QWidget *pCard) { return static_cast<QVBoxLayout *>(pCard->layout()); };

    // 10 end users
    QWidget *c = FCards[10];
    AddButton(c, QStringLiteral("ListEndUsers"), [this, dm] {
        FEndUsers = dm->ListEndUsers(1);
        Info(QStringLiteral("Information from %1 end users was retrieved via the API.").arg(FEndUsers.size()));
    });
    AddButton(c, QStringLiteral("DB_SaveEndUsers"), [this, dm, bar] { dm->DB_SaveEndUsers(FEndUsers, bar, true); });
    // The handler captures this and reads asgEndUsers only on the click, so the grid may be
    // created further down. Capturing the grid pointer itself would take it before AddGrid has set
    // it. The other grid, list and tab handlers of this method rely on the same thing.
    AddButton(
        c, QStringLiteral("Grid_Fill"), [this, dm, bar] { Fill(asgEndUsers, [&] { dm->Grid_Fill(FEndUsers, bar); }); },
        10);
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"), [this] { DbGridFill(asgEndUsers, QStringLiteral("EndUsers")); }, 10);
    asgEndUsers = AddGrid(c, QStringLiteral("asgEndUsers"));

    // 11 exports and checks
    c = FCards[11];
    AddButton(c, QStringLiteral("ListExports"), [this] { bbtListExportsClick(); });
    AddButton(c, QStringLiteral("GetParameters"), [this] { bbtGetParametersClick(); });
    cbExports = new QComboBox(c);
    cbExports->setObjectName(QStringLiteral("cbExports"));
    lbxParameters = new QListWidget(c);
    lbxParameters->setObjectName(QStringLiteral("lbxParameters"));
    lbxParameters->setMaximumHeight(60);
    cbOrganization = new QComboBox(c);
    cbOrganization->setObjectName(QStringLiteral("cbOrganization"));
    for (QWidget *w : std::initializer_list<QWidget *>{cbExports, lbxParameters, cbOrganization})
        Layout(c)->addWidget(w);
    AddButton(c, QStringLiteral("ExecuteExport"), [this] { bbtExecuteExportClick(); });
    AddButton(c, QStringLiteral("Db_SaveChecks"), [this] { bbtDb_SaveChecksClick(); });
    AddButton(c, QStringLiteral("Db_SortChecks"), [dm, bar] { dm->Db_SortChecks(false, bar); });
    bbtXLS_Import_50 = AddButton(c, QStringLiteral("XLS_Import_50_Checks_2025_9"), [this] { bbtXLS_Import_50Click(); });
    bbtXLS_Import_50->setEnabled(bool(gWorkbookImport));
    AddButton(c, QStringLiteral("Db_LoadChecks"), [this, dm] { FChecks = dm->Db_LoadChecks(false); });
    // Makes three buttons that show the same FChecks with mode 0, 1 and 2. FChecks comes from
    // Db_LoadChecks, not from the export, so that button has to be clicked first. The mode is
    // captured by value, as the loop variable is gone by the time of the click.
    for (int mode = 0; mode <= 2; ++mode)
        AddButton(
            c, QStringLiteral("Grid_Fill(%1)").arg(mode),
            [this, dm, bar, mode] { Fill(asgChecks, [&] { dm->Grid_Fill(FChecks, bar, mode, false); }); }, mode);
    asgChecks = AddGrid(c, QStringLiteral("asgChecks"));

    // 12 operators
    c = FCards[12];
    AddButton(c, QStringLiteral("ListOperators"), [this, dm] {
        FOperators = dm->ListOperators(1);
        Info(QStringLiteral("Information from %1 operators was retrieved via the API.").arg(FOperators.size()));
    });
    AddButton(c, QStringLiteral("Db_SaveOperators"), [this, dm, bar] { dm->Db_SaveOperators(FOperators, bar, true); });
    AddButton(
        c, QStringLiteral("Grid_Fill"),
        [this, dm, bar] { Fill(asgOperators, [&] { dm->Grid_Fill(FOperators, bar); }); }, 12);
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"), [this] { DbGridFill(asgOperators, QStringLiteral("Operators")); }, 12);
    asgOperators = AddGrid(c, QStringLiteral("asgOperators"));

    // 20 departments
    c = FCards[20];
    AddButton(c, QStringLiteral("ListDepartments"), [this, dm] {
        FDepartments = dm->ListDepartments();
        Info(QStringLiteral("Information from %1 departments was retrieved via the API.").arg(FDepartments.size()));
    });
    AddButton(c, QStringLiteral("DB_SaveDepartments"),
              [this, dm, bar] { dm->DB_SaveDepartments(FDepartments, bar, true); });
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"), [this] { DbGridFill(asgDepartment, QStringLiteral("Department")); }, 20);
    asgDepartment = AddGrid(c, QStringLiteral("asgDepartment"));

    // 21 repository objects
    c = FCards[21];
    AddButton(c, QStringLiteral("GetObjects"), [this] { bbtGetObjectsClick(); });
    AddButton(c, QStringLiteral("Db_SaveObjects"), [this, dm, bar] { dm->Db_SaveObjects(FObjects, bar, true); });
    AddButton(c, QStringLiteral("Grid_Fill"),
              [this, dm, bar] { Fill(asgObjects, [&] { dm->Grid_Fill(FObjects, bar); }); });
    cbModule = new QComboBox(c);
    cbModule->setObjectName(QStringLiteral("cbModule"));
    for (const char *m : kModules)
        cbModule->addItem(QLatin1String(m));
    // A combo box selects its first item when it is filled. Clearing that choice lets
    // bbtGetObjectsClick notice that no module was picked; cbType keeps its first entry selected.
    cbModule->setCurrentIndex(-1);
    cbType = new QComboBox(c);
    cbType->setObjectName(QStringLiteral("cbType"));
    for (const char *t : kTypes)
        cbType->addItem(QLatin1String(t));
    Layout(c)->addWidget(cbModule);
    Layout(c)->addWidget(cbType);
    asgObjects = AddGrid(c, QStringLiteral("asgObjects"));

    // 22 organisations, with the organisation choice of cards 23 and 30
    c = FCards[22];
    AddButton(c, QStringLiteral("ListOrganizations"), [this] { bbtListOrganizationsClick(); });
    AddButton(c, QStringLiteral("GetOrganizationByName"), [this] { bbtGetOrganizationByNameClick(); });
    AddButton(c, QStringLiteral("Db_SaveOrganizations"),
              [this, dm, bar] { dm->Db_SaveOrganizations(FOrganizations, bar, true); });
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"),
        [this] {
            DbGridFill(asgOrganizations, QStringLiteral("Organizations"));
            pcOrganizations->setCurrentIndex(1);
        },
        22);
    AddButton(c, QStringLiteral("Grid_Fill"), [this, dm, bar] {
        Fill(asgOrganizations, [&] { dm->Grid_Fill(FOrganizations, bar); });
        pcOrganizations->setCurrentIndex(1);
    });
    pcOrganizations = new QTabWidget(c);
    pcOrganizations->setObjectName(QStringLiteral("pcOrganizations"));
    auto *lList = new QWidget;
    auto *lListLayout = new QVBoxLayout(lList);
    chklbxOrganizations = AddCheckList(lListLayout, QStringLiteral("chklbxOrganizations"), lList);
    auto *lFav = new QHBoxLayout;
    for (const auto &[caption, name] :
         {std::pair{"Save Fav", "bbtFavorites_Save"}, std::pair{"Load Fav", "bbtFavorites_Get"}}) {
        auto *b = new QPushButton(QLatin1String(caption), lList);
        // The two buttons are looked up by these names a few lines further down to connect them,
        // so the names have to match there.
        b->setObjectName(QLatin1String(name));
        lFav->addWidget(b);
    }
    lFav->addStretch();
    lListLayout->addLayout(lFav);
    ZdkConnect(lList->findChild<QPushButton *>(QStringLiteral("bbtFavorites_Save")), &QPushButton::clicked, this,
               &TfrmFullTestAPI::bbtFavorites_SaveClick);
    ZdkConnect(lList->findChild<QPushButton *>(QStringLiteral("bbtFavorites_Get")), &QPushButton::clicked, this,
               &TfrmFullTestAPI::bbtFavorites_GetClick);
    pcOrganizations->addTab(lList, QStringLiteral("List"));
    auto *lGrid = new QWidget;
    new QVBoxLayout(lGrid);
    asgOrganizations = AddGrid(lGrid, QStringLiteral("asgOrganizations"));
    pcOrganizations->addTab(lGrid, QStringLiteral("Grid"));
    Layout(c)->addWidget(pcOrganizations);

    // 23 teams
    c = FCards[23];
    AddButton(c, QStringLiteral("ListTeams"), [this] { bbtListTeamsClick(); });
    AddButton(c, QStringLiteral("GetTeamInfos"), [this] { bbtGetTeamInfosClick(); });
    // Besides the teams this needs FOperators, which ListOperators on card 12 fills. Without that
    // click the list passed along holds no operators.
    AddButton(c, QStringLiteral("Db_SaveTeams"), [this, dm, bar] { dm->Db_SaveTeams(FTeams, FOperators, bar, true); });
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"),
        [this] {
            DbGridFill(asgTeam, QStringLiteral("Teams"));
            pcTeams->setCurrentIndex(1);
        },
        23);
    pcTeams = new QTabWidget(c);
    pcTeams->setObjectName(QStringLiteral("pcTeams"));
    // lList and lGrid are reused for the second tab control. That works because no handler
    // captured them; the first pages already belong to pcOrganizations.
    lList = new QWidget;
    chklbxTeams = AddCheckList(new QVBoxLayout(lList), QStringLiteral("chklbxTeams"), lList);
    pcTeams->addTab(lList, QStringLiteral("List"));
    lGrid = new QWidget;
    new QVBoxLayout(lGrid);
    asgTeam = AddGrid(lGrid, QStringLiteral("asgTeam"));
    pcTeams->addTab(lGrid, QStringLiteral("Grid"));
    Layout(c)->addWidget(pcTeams);

    // 24 configuration parameters
    c = FCards[24];
    AddButton(c, QStringLiteral("GetConfigurationParameters"),
              [this, dm] { FConfigurationParameters = dm->GetConfigurationParameters(true); });
    AddButton(c, QStringLiteral("Db_Grid_Fill"),
              [this] { DbGridFill(asgConfigurationParameters, QStringLiteral("ConfigurationParameter")); });
    AddButton(c, QStringLiteral("Db_SaveConfigurationParameters"),
              [this, dm, bar] { dm->Db_SaveConfigurationParameters(FConfigurationParameters, bar, true); });
    asgConfigurationParameters = AddGrid(c, QStringLiteral("asgConfigurationParameters"));

    // 30 database servers
    c = FCards[30];
    AddButton(c, QStringLiteral("ListDatabasesFromOrganization"), [this] { bbtListDatabasesFromOrganizationClick(); });
    AddButton(c, QStringLiteral("GetDatabase"), [this] { bbtGetDatabaseClick(); });
    AddButton(c, QStringLiteral("Db_SaveDatabases"), [this, dm, bar] { dm->Db_SaveDatabases(FDatabases, bar, true); });
    chklbxDatabase = AddCheckList(Layout(c), QStringLiteral("chklbxDatabase"), c);

    // 40 one check
    c = FCards[40];
    AddButton(c, QStringLiteral("GetCheck"), [this] { bbtGetCheckClick(); });
    AddButton(
        c, QStringLiteral("Db_Grid_Fill"), [this] { DbGridFill(asgChecksTable, QStringLiteral("Checks")); }, 40);
    bbtDb_UpdateCheck =
        AddButton(c, QStringLiteral("Db_UpdateCheck"), [this, dm] { dm->Db_UpdateCheck(false, FCheck); });
    bbtDb_UpdateCheck->setEnabled(false);
    asgChecksTable = AddGrid(c, QStringLiteral("asgChecksTable"));

    // Runs last so that the stretch ends up below the other widgets and pushes them to the top,
    // also on cards that hold only a title. as_const keeps the loop from detaching the Qt
    // container.
    for (QWidget *card : std::as_const(FCards))
        Layout(card)->addStretch();
}

// ---- messages, lists, grids ------------------------------------------------------------

void TfrmFullTestAPI::Info(const QString &pText)
{
    MessageDlg(pText, mtInformation, QMessageBox::Ok, this);
}

void TfrmFullTestAPI::Error(const QString &pText)
{
    MessageDlg(pText, mtError, QMessageBox::Ok, this);
}

// Calls pRun with the row number of each ticked item, from top to bottom, and returns false
// without calling it when nothing is ticked, so that the caller can show its own message. The bar
// counts rows, not ticks: with 5 rows and ticks on 1 and 3 it runs from 0 to 4 while pRun gets 1
// and 3. pRun should not add or remove rows, as that would shift the ones still to come.
bool TfrmFullTestAPI::ForTicked(QListWidget *pList, const std::function<void(int)> &pRun)
{
    bool lAny = false;
    for (int i = 0; i < pList->count() && !lAny; ++i)
        lAny = Ticked(pList, i);
    if (!lAny)
        return false;
    FBar->setRange(0, pList->count() - 1);
    FBar->setVisible(true);
    for (int i = 0; i < pList->count(); ++i) {
        FBar->setPosition(i);
        if (Ticked(pList, i))
            pRun(i);
    }
    FBar->setVisible(false);
    return true;
}

// Grid_Fill takes no grid argument, so the target sheet has to be set right before it. pFill runs
// before this method returns, which is why callers can let it capture by reference.
void TfrmFullTestAPI::Fill(TGridView *pGrid, const std::function<void()> &pFill)
{
    TessaroITSM->Xls_SetGrid(pGrid->Sheet());
    pFill();
}

void TfrmFullTestAPI::DbGridFill(TGridView *pGrid, const QString &pTable)
{
    TessaroITSM->Xls_SetGrid(pGrid->Sheet());
    TessaroITSM->Db_Grid_Fill(pTable, FBar.get());
}

// ---- directory ----------------------------------------------------------------------------

void TfrmFullTestAPI::bbtListOrganizationsClick()
{
    FOrganizations = TessaroITSM->ListOrganizations();
    Info(QStringLiteral("Information from %1 organizations was retrieved via the API.").arg(FOrganizations.size()));
    QStringList lTexts;
    // The row text is made by Organization2String and taken apart by String2Organization in the
    // other handlers, which then match on the name. A different text here would break the lookups
    // for teams, databases, favourites and exports.
    for (const tyOrganization &o : FOrganizations)
        lTexts << TTessaroITSM::Organization2String({o.id, o.name});
    cbOrganization->clear();
    cbOrganization->addItems(lTexts);
    cbOrganization->model()->sort(0);
    FillCheckList(chklbxOrganizations, lTexts, true);
    pcOrganizations->setCurrentIndex(0);
}

void TfrmFullTestAPI::bbtGetOrganizationByNameClick()
{
    // Replaces the stored record with what the call returns, for each organization of that name.
    // The list on screen is not rebuilt, so its ticks remain for the next step.
    const bool lAny = ForTicked(chklbxOrganizations, [this](int i) {
        const tyName n = TTessaroITSM::String2Organization(chklbxOrganizations->item(i)->text());
        for (tyOrganization &o : FOrganizations)
            if (o.name == n.name)
                o = TessaroITSM->GetOrganizationByName(n.name);
    });
    if (!lAny)
        Error(QStringLiteral("Select at least one organization"));
}

// Passes on exactly the ticked rows; with no ticks that is an empty list.
void TfrmFullTestAPI::bbtFavorites_SaveClick()
{
    tyNames lFav;
    for (int i = 0; i < chklbxOrganizations->count(); ++i)
        if (Ticked(chklbxOrganizations, i))
            lFav.append(TTessaroITSM::String2Organization(chklbxOrganizations->item(i)->text()));
    TessaroITSM->Favorites_Save(lFav);
}

void TfrmFullTestAPI::bbtFavorites_GetClick()
{
    const tyNames lFav = TessaroITSM->Favorites_Get();
    // Leaving before the marks are cleared keeps the current ticks when there are no favourites.
    // Otherwise the favourites replace the ticks, and those whose text is not in the list are
    // passed over without a message.
    if (lFav.isEmpty())
        return;
    CheckListMarkAll(chklbxOrganizations, -1);
    for (const tyName &f : lFav) {
        const QString lText = TTessaroITSM::Organization2String(f);
        for (int i = 0; i < chklbxOrganizations->count(); ++i)
            if (chklbxOrganizations->item(i)->text().compare(lText, Qt::CaseInsensitive) == 0)
                chklbxOrganizations->item(i)->setCheckState(Qt::Checked);
    }
}

// Fetches teams in one of three ways. With no organization ticked it asks for teams with -1 in
// place of an organization id, and if that yields nothing it builds them from the CORE/TEAM
// objects, which supply only id and name. With ticks it appends the teams of each ticked
// organization, so two organizations with 3 and 4 teams give 7. The list stays unsorted and
// follows the order of FTeams.
void TfrmFullTestAPI::bbtListTeamsClick()
{
    TTessaroITSM &dm = *TessaroITSM;
    FTeams.clear();
    int m = 0;
    // Counted in advance because the number both picks the branch and appears in the message; it
    // also means that ForTicked below has at least one row to work on.
    for (int i = 0; i < chklbxOrganizations->count(); ++i)
        m += Ticked(chklbxOrganizations, i) ? 1 : 0;
    if (m == 0) {
        FTeams = dm.ListTeams(-1, false);
        if (!FTeams.isEmpty()) {
            Info(QStringLiteral("Information from %1 teams was retrieved via the API.").arg(FTeams.size()));
        } else {
            for (const tyObject &o : dm.GetObjects(QStringLiteral("CORE"), QStringLiteral("TEAM"))) {
                tyTeam t;
                t.id = o.id;
                t.name = o._reference;
                FTeams.append(t);
            }
            Info(QStringLiteral("Information from %1 teams was retrieved via the API (using Objects).")
                     .arg(FTeams.size()));
        }
    } else {
        ForTicked(chklbxOrganizations, [this, &dm](int i) {
            const tyName n = TTessaroITSM::String2Organization(chklbxOrganizations->item(i)->text());
            for (const tyOrganization &o : std::as_const(FOrganizations))
                if (o.name == n.name)
                    FTeams += dm.ListTeams(o.id, false);
        });
        Info(QStringLiteral("Information from %1 teams from %2 organizations was retrieved via the API .")
                 .arg(FTeams.size())
                 .arg(m));
    }
    QStringList lNames;
    for (const tyTeam &t : std::as_const(FTeams))
        lNames << t.name;
    FillCheckList(chklbxTeams, lNames, false);
    pcTeams->setCurrentIndex(0);
}

void TfrmFullTestAPI::bbtGetTeamInfosClick()
{
    // Rows are matched by name alone, so teams that share a name are each requested for every
    // ticked row of that name: two such teams with both rows ticked make four calls.
    const bool lAny = ForTicked(chklbxTeams, [this](int i) {
        for (tyTeam &t : FTeams)
            if (t.name == chklbxTeams->item(i)->text())
                TessaroITSM->GetTeamInfos(t);
    });
    if (!lAny)
        Error(QStringLiteral("Select at least one team"));
}

void TfrmFullTestAPI::bbtGetObjectsClick()
{
    // Only the module is required; the type is passed on as it stands.
    if (cbModule->currentText().isEmpty()) {
        Error(QStringLiteral("Choose a module"));
        return;
    }
    FObjects = TessaroITSM->GetObjects(cbModule->currentText(), cbType->currentText());
    Info(QStringLiteral("%1 objects retrieved via the API for module=%2 and type=%3")
             .arg(FObjects.size())
             .arg(cbModule->currentText(), cbType->currentText()));
}

// ---- exports and checks --------------------------------------------------------------------

void TfrmFullTestAPI::bbtListExportsClick()
{
    const tyNames lExports = TessaroITSM->ListExports();
    cbExports->clear();
    // ExportIdOf and ExportNameOf depend on this form, name first and then the id in brackets, as
    // in "Checks (50)".
    for (const tyName &e : lExports)
        cbExports->addItem(e.name + QStringLiteral(" (") + QString::number(e.id) + QLatin1Char(')'));
}

// Shows the error itself, so callers simply return on false. pId may be used only after true.
bool TfrmFullTestAPI::ChosenExport(int &pId)
{
    if (cbExports->currentText().isEmpty()) {
        Error(QStringLiteral("Please select an export from the list"));
        return false;
    }
    if (!ExportIdOf(cbExports->currentText(), pId)) {
        Error(QStringLiteral("Invalid exportId"));
        return false;
    }
    return true;
}

void TfrmFullTestAPI::bbtGetParametersClick()
{
    int lId = 0;
    if (!ChosenExport(lId))
        return;
    const tyArrayString lNames = TessaroITSM->GetParameters(lId);
    lbxParameters->clear();
    for (const QString &n : lNames)
        lbxParameters->addItem(n);
}

// Runs the chosen export with a single parameter, the organization name taken from the combo box,
// and keeps the result in FExport, where Db_SaveChecks picks up the rows. The combo box is filled
// by ListOrganizations on card 22, so that has to be clicked beforehand. The parameter name is
// fixed here and does not come from lbxParameters.
void TfrmFullTestAPI::bbtExecuteExportClick()
{
    int lId = 0;
    if (!ChosenExport(lId))
        return;
    if (cbOrganization->currentText().isEmpty()) {
        Error(QStringLiteral("Please select an organization"));
        return;
    }
    tyName lExport;
    lExport.id = lId;
    lExport.name = ExportNameOf(cbExports->currentText());
    const QString lOrganization = TTessaroITSM::String2Organization(cbOrganization->currentText()).name;
    FExport =
        TessaroITSM->ExecuteExport(lExport, QStringLiteral("organization"), QStringLiteral("STRING"), lOrganization);
    Info(QStringList{QStringLiteral("id = ") + QString::number(FExport.id), QStringLiteral("name = ") + FExport.name,
                     QStringLiteral("author = ") + FExport.author, QStringLiteral("timestamp = ") + FExport.timestamp,
                     QStringLiteral("executionTimeInMs = ") + QString::number(FExport.executionTimeInMs),
                     QStringLiteral("timedOut = ") + (FExport.timedOut ? QStringLiteral("-1") : QStringLiteral("0"))}
             .join(QLatin1Char('\n')));
}

void TfrmFullTestAPI::bbtDb_SaveChecksClick()
{
    // The test looks at the rows, so an export that ran but returned none stops here too.
    if (FExport.rows.isEmpty()) {
        Error(QStringLiteral("Export 1 was not executed."));
        return;
    }
    TessaroITSM->Db_SaveChecks(FExport.rows, FBar.get(), true);
}

void TfrmFullTestAPI::bbtXLS_Import_50Click()
{
    if (!gWorkbookImport)
        return;
    // A cancelled dialog yields no files, in which case nothing is imported.
    const QStringList lFiles = OpenFilesDialogExecute(this, QString(), QStringLiteral("Checks |checks*.xlsx"), false);
    if (!lFiles.isEmpty())
        gWorkbookImport(lFiles.first());
}

void TfrmFullTestAPI::bbtGetCheckClick()
{
    // A preset answer replaces the input dialog once. It is cleared before use, so the next click
    // asks again even if the preset text turns out not to be a number.
    QString lText = gNextCheckId;
    gNextCheckId.clear();
    if (lText.isEmpty())
        lText = QInputDialog::getText(this, QStringLiteral("GetCheck"), QStringLiteral("checkId"));
    bool lOk = false;
    const int lId = lText.toInt(&lOk);
    // Cancelling the dialog gives an empty text, which is not a number either. FCheck and the
    // state of the update button then stay as they were and still fit together.
    if (!lOk || lId < 0)
        return;
    FCheck = TessaroITSM->GetCheck(lId);
    // Updating is allowed only when the record returned carries the requested id; otherwise
    // Db_UpdateCheck would work on a check that was not asked for.
    bbtDb_UpdateCheck->setEnabled(FCheck.checkId == lId);
}

// ---- database servers --------------------------------------------------------------------

void TfrmFullTestAPI::bbtListDatabasesFromOrganizationClick()
{
    // Cleared before the ticks are examined, so a click without a ticked organization leaves both
    // the records and the list empty.
    FDatabases.clear();
    chklbxDatabase->clear();
    int m = 0;
    const bool lAny = ForTicked(chklbxOrganizations, [this, &m](int i) {
        ++m;
        const tyName n = TTessaroITSM::String2Organization(chklbxOrganizations->item(i)->text());
        for (const tyOrganization &o : std::as_const(FOrganizations))
            if (o.name == n.name)
                FDatabases += TessaroITSM->ListDatabasesFromOrganization(o.id, 1);
    });
    if (!lAny) {
        Error(QStringLiteral("Select at least one organization"));
        return;
    }
    Info(QStringLiteral("Details from %1 databases were retrieved for %2 organizations was retrieved via the API .")
             .arg(FDatabases.size())
             .arg(m));
    QStringList lTexts;
    for (const tyDatabase &d : std::as_const(FDatabases))
        lTexts << QString::number(d.id) + QStringLiteral(" / ") + d.description;
    FillCheckList(chklbxDatabase, lTexts, false);
}

void TfrmFullTestAPI::bbtGetDatabaseClick()
{
    const bool lAny = ForTicked(chklbxDatabase, [this](int i) {
        const QString lText = chklbxDatabase->item(i)->text();
        bool lOk = false;
        // Takes the part before the first slash, so slashes in the description do no harm: "17 /
        // A/B" gives "17 ", trimmed and converted to 17.
        const int lId = lText.left(lText.indexOf(QLatin1Char('/'))).trimmed().toInt(&lOk);
        if (!lOk)
            return;
        for (tyDatabase &d : FDatabases)
            if (d.id == lId)
                d = TessaroITSM->GetDatabase(lId);
    });
    if (!lAny)
        Error(QStringLiteral("Select at least one database"));
}

void FullTestAPI()
{
    // The form lives on the stack and exec() blocks until it is closed, so the fetched lists are
    // gone afterwards and a new call starts empty. Without an active window the parent is null and
    // the dialog stands alone.
    TfrmFullTestAPI lForm(QApplication::activeWindow());
    lForm.exec();
}
