// The tool's list view on the fake service and the small store: the time
// filter, zones, repeated windows, the scope of the authorised organisations,
// add, wizard, edit, the exports and the settings button.
#include "AppTestTools.h"
#include "FakeService.h"
#include "FakeWindows.h"
#include "MaintenanceFixture.h"
#include "MaintenanceGuiTools.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include "app/TCheckListEdit.h"
#include "app/TGridView.h"
#include "app/uAppSeams.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "core/uTools.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "maintenance/uMaintenanceWindowsFilter.h"
#include "mwtool/uMain_EMV.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/XlsxReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>

using json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// The service, the pickers and the rows inserted by SQL must agree on this name: the by-name route
// compares it exactly, and exportsLeaveOthersOut writes it as the literal 'Beta' in its
// statements.
const QString cBeta = u"Beta"_s;

// Both module flags are on, so the organisations of these tests differ in id, name and zone alone.
// An empty zone is a case of its own in zonesAndRepeats.
tyOrganization Org(int pId, const QString &pName, const QString &pZone)
{
    tyOrganization o;
    o.id = pId;
    o.name = pName;
    o.timeZone = pZone;
    o.enabled = true;
    o.ticketingModuleEnabled = true;
    o.monitoringAndInfrastructureModuleEnabled = true;
    return o;
}

// The description is derived from the id, so 601 gives "Window 601", which scope and
// exportsLeaveOthersOut look for later. Servers and checks are the same in both modes;
// zonesAndRepeats relies on that to show that the mode decides whether check rows are attached. An
// empty pZone leaves the window without a zone of its own.
json Window(int pId, int pOrg, const QString &pOrgName, const char *pStart, const char *pEnd, const char *pZone = "",
            const char *pMode = "NODES")
{
    return {{"id", pId},
            {"organization", {{"id", pOrg}, {"name", pOrgName.toStdString()}}},
            {"description", "Window " + std::to_string(pId)},
            {"disengagementMode", pMode},
            {"timeZone", pZone},
            {"startDate", pStart},
            {"endDate", pEnd},
            {"serverIds", {1}},
            {"checkIds", {20}}};
}

// The time is UTC and stands still until the next call. On 30 March 2025 Europe/Zurich moves to
// summer time at 01:00 UTC, so at the hours used here the local time is two hours ahead of the
// window times.
void FixClock(int pHour, int pMinute)
{
    const TDateTime lNow = EncodeDateTime(2025, 3, 30, pHour, pMinute, 0, 0);
    // The moment is captured by value, because the clock function goes on being called after this
    // function has returned.
    SetNowUTCClock([lNow] { return lNow; });
}

// Order and repeats are kept, so a comparison with a list of ids also fails on a window that is
// out of place or stored twice.
QList<int> Ids(const tyExceptionalMaintenanceWindows &pWindows)
{
    QList<int> lIds;
    for (const auto &w : pWindows)
        lIds << w.id;
    return lIds;
}

QStringList Items(const QComboBox *pBox)
{
    QStringList l;
    for (int i = 0; i < pBox->count(); ++i)
        l << pBox->itemText(i);
    return l;
}

// The edit dialog filled with a sensible description, a window an hour from
// now and every server of the organisation (node picker), then OK.
void FillEditDialog(QWidget *pDialog)
{
    // A new record has no organisation chosen (index -1), while an edited one keeps its own. Qt
    // emits activated only when a user picks an entry, so a change made in code has to emit it by
    // hand for the dialog to react to the choice.
    auto *lOrg = Child<QComboBox>(pDialog, "cbOrganization");
    if (lOrg->currentIndex() < 0) {
        lOrg->setCurrentIndex(0);
        emit lOrg->activated(0);
    }
    Child<QRadioButton>(pDialog, "rbOption1")->setChecked(true);
    // The answer must be in place before bbtEdit is clicked: the picker is modal, and the click
    // does not return until it has been closed.
    Answer([](QWidget *pPicker) {
        Click(pPicker, "bbtSelectAll");
        Click(pPicker, "bbtOk");
    });
    Click(pDialog, "bbtEdit");
    Child<QLineEdit>(pDialog, "edtDescription")->setText(u"Change of disk 12"_s);
    // A TDateTime counts in days, so 1.0 / 24 is one hour. With the clock at 12:30 the window runs
    // from 13:30 to 14:30 UTC, which keeps it out of the "In progress" list.
    MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpStart"), NowUTC() + 1.0 / 24);
    MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpEnd"), NowUTC() + 2.0 / 24);
    // Setting the picker from code does not move the focus, so the leave event is sent directly.
    // sendEvent delivers it at once, which means the dialog has handled the end time before OK is
    // clicked.
    QFocusEvent lLeave(QEvent::FocusOut);
    QCoreApplication::sendEvent(Child<QDateTimeEdit>(pDialog, "dtpEnd"), &lLeave);
    Click(pDialog, "bbtOk");
}

} // namespace

// Each test runs the real form against a fake HTTP service and a small store in a temporary
// folder. Load sets up the windows and the authorised organisations, then the test works the form
// and reads the result back from the grid, the requests received, the store or a workbook. Dialogs
// are modal, so their answers are queued before the click that opens them. The module pointer, the
// clock, the message and save answers and the document handler are shared by the whole process,
// hence the resets in init and cleanup.
class TestEmvList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Null until Load or listFilter creates it, since the windows served differ from test to test.
    std::unique_ptr<TFakeWindows> FWindows;
    std::unique_ptr<TTestModule> FDm;
    std::unique_ptr<TfrmMainEMV> FForm;
    std::unique_ptr<QTemporaryDir> FDir;

    TGridView *Grid() const { return Child<TGridView>(FForm.get(), "asgMW"); }
    TCheckListEdit *OrgList() const { return Child<TCheckListEdit>(FForm.get(), "cleOrganization"); }
    QComboBox *Filter() const { return Child<QComboBox>(FForm.get(), "cbMaintenances"); }
    bool Enabled(const char *pButton) const { return Child<QPushButton>(FForm.get(), pButton)->isEnabled(); }
    // Counts the listings since init. Load has already caused some, so the tests compare with a
    // count taken just before the action.
    int Lists() const { return int(FSvc->requestsTo("/api/monitoring/exceptional-maintenance-window/list").size()); }
    // Creates (POST) and updates (PUT) share this path. Listings have a longer one and are not
    // counted here: add expects exactly one write although the list was read before and after it.
    tyFakeRequests Writes() const { return FSvc->requestsTo("/api/monitoring/exceptional-maintenance-window"); }

    // The windows the fake serves, the authorised organisations, the list loaded.
    void Load(const json &pWindows, const tyOrganizations &pOrganizations)
    {
        // The order matters: the refresh asks the service for the windows and keeps those of the
        // authorised organisations, so the routes and the organisations must both be in place
        // before it.
        FWindows = std::make_unique<TFakeWindows>(pWindows);
        FWindows->install(*FSvc);
        FForm->SetOrganizations(pOrganizations);
        FForm->bbtRefreshClick();
    }
    // Row 0 is the header, so the first window is row 1.
    void SelectRow(int pRow) { Grid()->setCurrentIndex(Grid()->model()->index(pRow, 1)); }

private slots:
    void initTestCase()
    {
        TTestCa::shared();
        SilenceRaiseWarnings();
    }
    // The folder comes first because the ini files and the store live in it, the service before
    // the module because the module needs its port, and the form last because it works on the
    // loaded module. The clock then stands at 12:30, so a window from 12:00 to 13:00 is in
    // progress unless a test sets another time.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TTestModule>();
        FDm->UseFake(FSvc->port());
        FDm->FFichIni = FDir->filePath(u"TessaroITSM.ini"_s);
        FDm->FFichIni_Instance = FDir->filePath(u"instance.ini"_s);
        // The global pointer owns nothing; FDm does, and cleanup clears the pointer before it
        // destroys the module.
        TessaroITSM = FDm.get();
        // The pickers and the wizard ask for the organisation by name.
        FSvc->addRoute("GET", "/api/organization/by-name", [](const tyFakeRequest &pRequest) {
            // The query arrives percent-encoded. Full decoding turns the é of cBcl back into a
            // letter; without it the comparison below would fail and the bank would be answered
            // with 404.
            const QString lName =
                QUrlQuery(QString::fromLatin1(pRequest.Query)).queryItemValue(u"name"_s, QUrl::FullyDecoded);
            // These two organisations are answered whatever the test has authorised, so the scope
            // seen in the dialogs cannot come from this route.
            for (const tyOrganization &lOrg : {Org(2, cBcl, u"Europe/Zurich"_s), Org(3, cBeta, u"UTC"_s)})
                if (lOrg.name == lName)
                    return TFakeService::jsonValue({{"id", lOrg.id},
                                                    {"name", lOrg.name.toStdString()},
                                                    {"ticketingModuleEnabled", true},
                                                    {"monitoringAndInfrastructureModuleEnabled", true}});
            return TFakeService::error(404, u"Organization not found"_s);
        });
        LoadMaintenanceStore(*FDm, FDir->filePath(u"store.sqlite"_s));
        FForm = std::make_unique<TfrmMainEMV>(FDir->filePath(u"user.key"_s), FDir->filePath(u"tool.log"_s));
        FixClock(12, 30);
        // Both calls throw away what an earlier test left behind, so that a later take returns the
        // texts and proposals of this test alone.
        MessageDlgTakeTexts();
        SaveDialogTakeProposals();
    }
    // The form goes before the module it works on, and the folder goes last, once nothing holds
    // the store or the ini files. The clock and the document handler outlive the fixture; the
    // handler of exportWritesWorkbook refers to a local list that no longer exists, so it must not
    // stay installed.
    void cleanup()
    {
        FForm.reset();
        TessaroITSM = nullptr;
        FDm.reset();
        FSvc.reset();
        FWindows.reset();
        FDir.reset();
        SetNowUTCClock({});
        OpenDocumentSetHandler({});
    }

    // ---- list -----------------------------------------------------------------------------------

    void listViewReplacesStartupView()
    {
        const QStringList lList = {u"pnlTop"_s, u"pnlClient"_s, u"pnlBottom"_s};
        const QStringList lStartup = {u"pnlClient_Init"_s, u"pnlBottom_Init"_s};
        // isHidden reads the flag of the widget itself. isVisible would also depend on the form
        // being on screen, and init never shows it.
        for (const QString &n : lList)
            QVERIFY(FForm->findChild<QWidget *>(n)->isHidden());
        FForm->ShowListView();
        for (const QString &n : lList)
            QVERIFY2(!FForm->findChild<QWidget *>(n)->isHidden(), qPrintable(n));
        for (const QString &n : lStartup)
            QVERIFY2(FForm->findChild<QWidget *>(n)->isHidden(), qPrintable(n));
        QCOMPARE(Items(Filter()), MaintenanceFilter_Captions());
        QCOMPARE(Filter()->currentIndex(), 0);
    }

    void buttons()
    {
        Load(json::array(), {Org(2, cBcl, u"Europe/Zurich"_s)});
        const int lLists = Lists();
        // A real click tests the connection from button to slot, which the direct calls to
        // bbtRefreshClick elsewhere pass over. One click must give exactly one listing.
        Child<QPushButton>(FForm.get(), "bbtRefresh")->click();
        QCOMPARE(Lists(), lLists + 1);
        QStringList lOpened;
        // Rejecting the dialog ends its modal loop; otherwise the click that opened it would never
        // return. The handler is set again before the second dialog.
        const auto lNote = [&lOpened](QWidget *pDialog) {
            lOpened << pDialog->objectName();
            qobject_cast<QDialog *>(pDialog)->reject();
        };
        WhenModal(lNote);
        Child<QPushButton>(FForm.get(), "bbtAbout")->click();
        WhenModal(lNote);
        Child<QMenu>(FForm.get(), "pmAbout")->findChild<QAction *>(u"mnuLibrairies"_s)->trigger();
        QCOMPARE(lOpened, QStringList({u"frmAbout102"_s, u"frmLibrairies"_s}));
        // The export menu: the entries the tool offers, the others shown disabled.
        QStringList lEntries;
        // Actions without a number, such as separators, convert to 0 and are left out. A disabled
        // entry gets a trailing minus, so tag 22 becomes "22-".
        for (QAction *a : Child<QMenu>(FForm.get(), "pmExport")->findChildren<QAction *>())
            if (a->data().toInt() > 0)
                lEntries << u"%1%2"_s.arg(a->data().toInt()).arg(a->isEnabled() ? u""_s : u"-"_s);
        // The sort is by text and makes the comparison independent of the order in which
        // findChildren returns the actions.
        lEntries.sort();
        QCOMPARE(lEntries, QStringList({u"1"_s, u"11"_s, u"12"_s, u"21"_s, u"22-"_s, u"23-"_s, u"24"_s, u"25"_s,
                                        u"26-"_s, u"27-"_s, u"28-"_s}));
    }

    void listFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QList<int>>("shown");
        // 701: 10:00-11:00; 702: 12:00-14:00; 703 begins at 13:00.
        QTest::newRow("in progress 10:30") << 0 << 10 << 30 << true << QList<int>{701};
        QTest::newRow("in progress 12:30") << 0 << 12 << 30 << true << QList<int>{702};
        // The rows expected here look back from the clock. At 12:30, 701 ended an hour and a half
        // ago and is listed, while 703, which begins at 13:00, is not. At 14:01, 701 ended three
        // hours and one minute ago and drops out, 702 ended a minute ago and stays, and 703 has
        // begun.
        QTest::newRow("next 3 hours 12:30") << 1 << 12 << 30 << true << QList<int>{701, 702};
        QTest::newRow("next 3 hours 14:01") << 1 << 14 << 1 << true << QList<int>{702, 703};
        QTest::newRow("next 96 hours 12:30") << 7 << 12 << 30 << true << QList<int>{701, 702};
        // The widest filter of the table is used, so the empty list can only come from the
        // organisations being unticked.
        QTest::newRow("nothing ticked") << 7 << 12 << 30 << false << QList<int>{};
    }
    void listFilter()
    {
        QFETCH(int, filter);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, ticked);
        QFETCH(QList<int>, shown);
        // The clock is set before the listing because the filter is worked out from the current
        // time. Load is not used here: its refresh would come before the organisations are
        // unticked.
        FixClock(hour, minute);
        FWindows = std::make_unique<TFakeWindows>(
            json::array({Window(701, 2, cBcl, "2025-03-30T10:00:00.000Z", "2025-03-30T11:00:00.000Z"),
                         Window(702, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T14:00:00.000Z"),
                         Window(703, 2, cBcl, "2025-03-30T13:00:00.000Z", "2025-03-30T15:00:00.000Z")}));
        FWindows->install(*FSvc);
        FForm->SetOrganizations({Org(2, cBcl, u"Europe/Zurich"_s), Org(3, cBeta, u"UTC"_s)});
        // New organisations start out ticked, in the order given.
        QCOMPARE(OrgList()->checkedText(), u"[Banque Cantonale du Léman,Beta]"_s);
        if (!ticked)
            for (int i = 0; i < OrgList()->itemCount(); ++i)
                OrgList()->setChecked(i, false);
        // The filter's change reads the windows again.
        const int lBefore = Lists();
        // A combo box signals only a real change of index, and it starts at 0. Going through
        // another index first gives two changes in every row: 0, 1, 0 for filter 0; 0, 2, 1 for
        // filter 1; 0, 1, 7 for filter 7. That is why two more listings are expected.
        Filter()->setCurrentIndex(filter == 1 ? 2 : 1);
        Filter()->setCurrentIndex(filter);
        QCOMPARE(Lists(), lBefore + 2);
        QCOMPARE(GridIds(Grid()), shown);
        // The buttons must follow the list at once, before the test has selected a row.
        QCOMPARE(Enabled("bbtShow"), !shown.isEmpty());
        QCOMPARE(Enabled("bbtEdit"), !shown.isEmpty());
        // The header row disables them again.
        if (!shown.isEmpty()) {
            SelectRow(0);
            QVERIFY(!Enabled("bbtShow"));
            SelectRow(1);
            QVERIFY(Enabled("bbtEdit"));
        }
    }

    void zonesAndRepeats()
    {
        // The recorder must exist before Load, as the messages it is asked for are written while
        // the list is being read.
        TTraceRecorder lTrace;
        Load(json::array(
                 {Window(501, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z"),
                  Window(502, 3, cBeta, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z"),
                  Window(503, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z", "Asia/Tokyo", "CHECKS"),
                  Window(501, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z")}),
             {Org(2, cBcl, u"Europe/Zurich"_s), Org(3, cBeta, QString())});
        QCOMPARE(GridIds(Grid()), QList<int>({501, 502, 503}));
        // Parentheses mark a zone taken from the organisation, and a bare name one that the window
        // carries itself. 501 has none and shows that of its organisation, 502 belongs to an
        // organisation without a zone and shows empty parentheses, and 503 shows Asia/Tokyo.
        QCOMPARE(Grid()->Sheet()->displayText(4, 1), u"(Europe/Zurich)"_s);
        QCOMPARE(Grid()->Sheet()->displayText(4, 2), u"()"_s);
        QCOMPARE(Grid()->Sheet()->displayText(4, 3), u"Asia/Tokyo"_s);
        int lRepeats = 0;
        // 501 was served twice, so one line is expected: the first occurrence is kept in silence
        // and the second is reported and dropped.
        for (const auto &l : lTrace.lines())
            lRepeats += l.Text.startsWith(u"Duplicate maintence window: "_s) ? 1 : 0;
        QCOMPARE(lRepeats, 1);
        QVERIFY(lTrace.has(u"Duplicate maintence window: 501"_s));
        QVERIFY(lTrace.has(u"GetTimezoneFromOrganization(2) = Europe/Zurich"_s, mtInformation));
        // An organisation that is not authorised has no zone.
        QCOMPARE(FForm->GetTimezoneFromOrganization(99), QString());
        // The zone is empty, so the traced text ends at the equals sign; trimmed takes off the
        // blank after it.
        QVERIFY(lTrace.has(u"GetTimezoneFromOrganization(99) = "_s.trimmed()));
        // A window on checks carries their rows from the store; one on nodes none.
        QCOMPARE(FForm->MaintenanceWindows().at(2).Checks.size(), 1);
        QCOMPARE(FForm->MaintenanceWindows().at(0).Checks.size(), 0);
        // The store holds that load, each window once.
        QCOMPARE(Ids(FDm->Db_ListExceptionalMaintenanceWindow()), QList<int>({501, 502, 503}));
    }

    // Id and name must both match, the name without regard to case. Id 2 with the name in capitals
    // passes, id 9 with the same name fails, and so does id 2 under a new name.
    void authorised_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same id and name") << 2 << cBcl << true;
        QTest::newRow("name in capitals") << 2 << cBcl.toUpper() << true;
        QTest::newRow("another id, same name") << 9 << cBcl.toUpper() << false;
        QTest::newRow("another organisation") << 5 << u"Other Corp"_s << false;
        QTest::newRow("renamed since the start") << 2 << u"Banque du Lac"_s << false;
    }
    void authorised()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        // QTEST takes the expected value straight from the column, so it needs no QFETCH. The
        // organisation has no zone here, as the zone plays no part in the decision.
        QTEST(EMV_Authorised({Org(2, cBcl, QString())}, tyName{id, name}), "expected");
    }

    void scope()
    {
        // A is authorised; B is not; C carries A's name in capitals under another id.
        Load(json::array({Window(601, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z"),
                          Window(602, 5, u"Other Corp"_s, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z"),
                          Window(603, 9, cBcl.toUpper(), "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z")}),
             {Org(2, cBcl, u"Europe/Zurich"_s)});
        // The three windows have the same hours and are in progress at 12:30, so the time filter
        // cannot be what removes 602 and 603. The check on the store below shows that they are
        // dropped before saving and not just hidden in the grid.
        QCOMPARE(GridIds(Grid()), QList<int>({601}));
        QCOMPARE(Ids(FForm->MaintenanceWindows()), QList<int>({601}));
        QCOMPARE(Ids(FDm->Db_ListExceptionalMaintenanceWindow()), QList<int>({601}));

        // Show: the window of A, organisations of A only.
        SelectRow(1);
        QStringList lOffered;
        Answer([&lOffered](QWidget *pDialog) {
            lOffered = Items(Child<QComboBox>(pDialog, "cbOrganization"));
            QCOMPARE(Child<QLineEdit>(pDialog, "edtDescription")->text(), u"Window 601"_s);
            Click(pDialog, "bbtClose");
        });
        FForm->bbtShowClick();
        QCOMPARE(lOffered, QStringList{cBcl});

        // Edit: the update names A alone.
        lOffered.clear();
        Answer([&lOffered](QWidget *pDialog) {
            lOffered = Items(Child<QComboBox>(pDialog, "cbOrganization"));
            FillEditDialog(pDialog);
        });
        FForm->bbtEditClick();
        QCOMPARE(lOffered, QStringList{cBcl});
        // A successful update says nothing, unlike a create, which add expects to be confirmed by
        // a message.
        QCOMPARE(MessageDlgTakeTexts(), QStringList());

        // The wizard offers A alone.
        Answer([&lOffered](QWidget *pWizard) {
            // The names must be read before the click on Cancel, as the wizard and its combo box
            // need not exist afterwards.
            lOffered = Items(Child<QComboBox>(pWizard, "cbOrganization"));
            Click(pWizard, "bbtCancel");
        });
        FForm->bbtWizzardClick();
        QCOMPARE(lOffered, QStringList{cBcl});

        // The windows export reads the store: A's window only.
        const QString lFile = FDir->filePath(u"windows.xlsx"_s);
        // The export asks twice, first for the file and then whether to open it. With No to the
        // second question nothing is started.
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::No);
        FForm->mnuExpClick(11);
        TXlsxReader lBook(lFile);
        QList<int> lExported;
        // Row 0 holds the headings, and the first cell of a row is the window's id.
        lBook.readRows(0, [&lExported](int pRow, const QVector<TXlsxCell> &pCells) {
            if (pRow > 0 && !pCells.isEmpty())
                lExported << pCells.first().Text.toInt();
        });
        QCOMPARE(lExported, QList<int>({601}));

        // No write named B or C.
        const tyFakeRequests lWrites = Writes();
        // Show was closed and the wizard cancelled, so the one write is the update. The comma in
        // the organisation text makes the match exact: an id of 20 would not pass for 2.
        QCOMPARE(lWrites.size(), 1);
        QCOMPARE(lWrites.first().Method, QByteArray("PUT"));
        QVERIFY(lWrites.first().Body.contains(R"("organization":{"id":2,)"));
        QVERIFY(lWrites.first().Body.contains(R"("id":601)"));
    }

    // A listing that fails is not "no windows": the list shows the stored
    // windows of the ticked authorised organisations, the store keeps every
    // row, and the memo and the status bar say that the listing failed.
    void failedListing_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::newRow("refresh") << 0;
        QTest::newRow("time filter") << 1;
        QTest::newRow("organisations ticked") << 2;
    }
    void failedListing()
    {
        QFETCH(int, trigger);
        // Both windows have begun and not ended at 12:30, so time filter 0 and time filter 1 list
        // the same two. One expected list therefore serves the three triggers.
        Load(json::array({Window(701, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z"),
                          Window(702, 2, cBcl, "2025-03-30T11:00:00.000Z", "2025-03-30T14:00:00.000Z")}),
             {Org(2, cBcl, u"Europe/Zurich"_s), Org(3, cBeta, u"UTC"_s)});
        QCOMPARE(GridIds(Grid()), QList<int>({701, 702}));
        // What another program stored for an organisation this user may not act for.
        FDm->DB_ExecuteSQL(u"INSERT INTO ExceptionalMaintenanceWindow (id, organization_id, organization_name, "
                           "startDate, endDate) VALUES (709, 5, 'Other Corp', '2025-03-30T12:00:00.000Z', "
                           "'2025-03-30T13:00:00.000Z')"_s);
        // This takes the place of the list route set by FWindows, until install puts that one back
        // further down.
        FSvc->addRoute("POST", "/api/monitoring/exceptional-maintenance-window/list",
                       TFakeService::error(500, u"list unavailable"_s));
        const QString lFailed =
            u"-> The maintenance windows could not be listed: the stored windows are shown and kept."_s;
        if (trigger == 0)
            FForm->bbtRefreshClick();
        else if (trigger == 1)
            Filter()->setCurrentIndex(1);
        else {
            OrgList()->setChecked(1, false); // Beta, which has no window
            FForm->cleOrganizationChange();
        }
        QCOMPARE(GridIds(Grid()), QList<int>({701, 702}));
        QCOMPARE(Ids(FDm->Db_ListExceptionalMaintenanceWindow()), QList<int>({701, 702, 709}));
        QCOMPARE(FForm->MemoLines().last(), lFailed);
        QCOMPARE(FForm->statusBar()->currentMessage(), lFailed);
        QVERIFY(Enabled("bbtEdit"));

        // The next good listing replaces the stored windows and clears the status.
        FWindows->install(*FSvc);
        FForm->bbtRefreshClick();
        QCOMPARE(FForm->statusBar()->currentMessage(), QString());
        // A good listing replaces the whole table, not just the rows of the user's own
        // organisations: 709 survived the failure and is gone now.
        QCOMPARE(Ids(FDm->Db_ListExceptionalMaintenanceWindow()), QList<int>({701, 702}));
    }

    // ---- add, wizard, edit ----------------------------------------------------------------------

    void add_data()
    {
        QTest::addColumn<QList<int>>("refusals");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("created") << QList<int>{} << QStringList{u"Maintenance window successfully created"_s};
        QTest::newRow("refused") << QList<int>{500} << QStringList{u"Error creating the Maintenance Window."_s};
    }
    // The same steps run with the service accepting or refusing the create. Either way there is
    // one message, one write and one new listing; only the text and the number of windows held by
    // the service differ.
    void add()
    {
        QFETCH(QList<int>, refusals);
        Load(json::array(), {Org(2, cBcl, u"Europe/Zurich"_s)});
        FWindows->refuseCreates(refusals);
        const int lLists = Lists();
        Answer([](QWidget *pDialog) {
            // An empty record: no organisation chosen yet.
            QCOMPARE(Child<QComboBox>(pDialog, "cbOrganization")->currentIndex(), -1);
            QCOMPARE(Child<QLineEdit>(pDialog, "edtDescription")->text(), QString());
            FillEditDialog(pDialog);
        });
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        FForm->bbtAddClick();
        QTEST(MessageDlgTakeTexts(), "messages");
        QCOMPARE(Writes().size(), 1);
        QVERIFY(Writes().first().Body.contains(R"("organization":{"id":2,)"));
        // The body is compared as text, so the order counts as well: the ids of the four servers
        // must come as the dialog sends them, with 9 after 40.
        QVERIFY(Writes().first().Body.contains(R"("serverIds":[1,10,40,9])"));
        QCOMPARE(Lists(), lLists + 1);
        QCOMPARE(GridIds(Grid()).size(), 0); // starts in an hour: not under "In progress"
        QCOMPARE(FWindows->windows().size(), refusals.isEmpty() ? 1u : 0u);
    }

    // The total number of requests is compared, so neither opening nor cancelling the dialog may
    // send anything, not even a listing.
    void addCancelled()
    {
        Load(json::array(), {Org(2, cBcl, u"Europe/Zurich"_s)});
        const int lRequests = FSvc->requestCount();
        Answer([](QWidget *pDialog) { Click(pDialog, "bbtCancel"); });
        FForm->bbtAddClick();
        QCOMPARE(FSvc->requestCount(), lRequests);
        QCOMPARE(MessageDlgTakeTexts(), QStringList());
    }

    void wizard_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both created") << QList<int>{201, 201}
                                      << QStringList{u"Maintenance window 1/2 successfully created"_s,
                                                     u"Maintenance window 2/2 successfully created"_s};
        QTest::newRow("second refused") << QList<int>{201, 500}
                                        << QStringList{u"Maintenance window 1/2 successfully created"_s,
                                                       u"Error creating the Maintenance Window 2/2"_s};
    }
    // One server name leads to two windows, the first on nodes and the second on checks. They are
    // posted one after the other, and a refusal of the second does not undo the first; the
    // messages count them as 1/2 and 2/2.
    void wizard()
    {
        QFETCH(QList<int>, statuses);
        Load(json::array(), {Org(2, cBcl, u"Europe/Zurich"_s), Org(3, cBeta, u"UTC"_s)});
        QList<tyFakeAnswer> lAnswers;
        // One answer is prepared for each window, in posting order. The statuses 201 and 500
        // become a body with an id followed by an error.
        for (int lStatus : statuses)
            lAnswers << (lStatus == 201 ? TFakeService::json(R"({"id":1000})", 201)
                                        : TFakeService::error(lStatus, u"refused"_s));
        FSvc->addRouteSequence("POST", "/api/monitoring/exceptional-maintenance-window", lAnswers);
        const int lLists = Lists();
        Answer([](QWidget *pWizard) {
            auto *lOrg = Child<QComboBox>(pWizard, "cbOrganization");
            QCOMPARE(Items(lOrg), QStringList({cBcl, cBeta}));
            lOrg->setCurrentIndex(lOrg->findText(cBcl));
            emit lOrg->activated(lOrg->currentIndex());
            Child<QRadioButton>(pWizard, "rbWhatServers")->click();
            Click(pWizard, "bbtNext");
            Child<QPlainTextEdit>(pWizard, "memServers")->setPlainText(u"srv1"_s);
            Click(pWizard, "BitBtn4");
            Click(pWizard, "bbtNext");
            Click(pWizard, "bbtNext");
            Child<QLineEdit>(pWizard, "ledtDescription")->setText(u"Change of disk 12"_s);
            Click(pWizard, "bbtOk");
        });
        // Two messages are expected, one for each window, so two answers are queued.
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        FForm->bbtWizzardClick();
        QTEST(MessageDlgTakeTexts(), "messages");
        // Each window posted once, a 201 included.
        const tyFakeRequests lPosts = Writes();
        QCOMPARE(lPosts.size(), 2);
        QVERIFY(lPosts.at(0).Body.contains(R"("disengagementMode":"NODES")"));
        QVERIFY(lPosts.at(1).Body.contains(R"("disengagementMode":"CHECKS")"));
        // The list is read again once after both posts, not once per window.
        QCOMPARE(Lists(), lLists + 1);
    }

    void refusedUpdate()
    {
        Load(json::array({Window(601, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z")}),
             {Org(2, cBcl, u"Europe/Zurich"_s)});
        // Set after Load, so that it replaces the PUT route installed there.
        FSvc->addRoute("PUT", "/api/monitoring/exceptional-maintenance-window", TFakeService::error(409, u"refused"_s));
        SelectRow(1);
        const int lLists = Lists();
        Answer(FillEditDialog);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        FForm->bbtEditClick();
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Error updating the Maintenance Window"_s});
        QCOMPARE(Writes().size(), 1);
        // The list is read again after a refusal too, so the grid goes back to what the service
        // holds.
        QCOMPARE(Lists(), lLists + 1);
    }

    // ---- exports and settings -------------------------------------------------------------------

    void exportCancelled()
    {
        Load(json::array(), {Org(2, cBcl, u"Europe/Zurich"_s)});
        // Exports go to a folder under the user's documents and not to the temporary one. It may
        // hold other files, so its contents are compared before and after.
        const QStringList lBefore = QDir(EMV_ExportFolder()).entryList(QDir::Files);
        // An empty name stands for a cancelled save dialog. The proposal is still recorded,
        // because the dialog was opened; the question about opening the file must not follow.
        SaveDialogSetNextAnswer(QString());
        FForm->mnuExpClick(21);
        QCOMPARE(SaveDialogTakeProposals(), QStringList{u"Servers.xlsx"_s});
        QCOMPARE(MessageDlgTakeTexts(), QStringList());
        QCOMPARE(QDir(EMV_ExportFolder()).entryList(QDir::Files), lBefore);
    }

    void exportWritesWorkbook_data()
    {
        // The tags are those of the export menu in buttons. An empty firstSheet means that the
        // name of the sheet is not checked.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("firstSheet");
        QTest::newRow("organisations") << 1 << u"Organizations.xlsx"_s << QString();
        QTest::newRow("supervision checks") << 12 << u"SupervisionChecks.xlsx"_s << QString();
        QTest::newRow("servers") << 21 << u"Servers.xlsx"_s << u"Servers"_s;
        QTest::newRow("SAP solutions") << 25 << u"SapSolutions.xlsx"_s << QString();
    }
    void exportWritesWorkbook()
    {
        QFETCH(int, tag);
        QFETCH(QString, proposed);
        QFETCH(QString, firstSheet);
        const QString lFile = EMV_ExportFolder() + proposed;
        // The folder is checked before the first removal, so the test deletes nothing outside it.
        QVERIFY(lFile.startsWith(KnownFolders::documentsFolder() + u"Zendrak/zdkTessaroITSM/"_s));
        // A failed check leaves the test before the removal at its end, so a file from an earlier
        // run may still be here. It has to go before the files are counted, or the export would
        // replace it and the count would not rise by one.
        QFile::remove(lFile);
        const QStringList lBefore = QDir(EMV_ExportFolder()).entryList(QDir::Files);
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::Yes);
        QStringList lOpened;
        // The handler takes the place of the program that would open the file. It notes the name
        // and reports success.
        OpenDocumentSetHandler([&lOpened](const QString &pFile) {
            lOpened << pFile;
            return true;
        });
        FForm->mnuExpClick(tag);
        QCOMPARE(SaveDialogTakeProposals(), QStringList{proposed});
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        QCOMPARE(lOpened, QStringList{lFile});
        TXlsxReader lBook(lFile);
        QVERIFY(lBook.sheetCount() > 0);
        if (!firstSheet.isEmpty())
            QCOMPARE(lBook.sheetNames().first(), firstSheet);
        // A workbook with headings alone has one row, so more than one means that data was
        // written.
        QVERIFY(lBook.extent(0).Rows > 1);
        // Nothing left beside it.
        QCOMPARE(QDir(EMV_ExportFolder()).entryList(QDir::Files).size(), lBefore.size() + 1);
        QFile::remove(lFile);
    }

    // The store is shared with the workbench: what it holds of organisations
    // the user may not act for stays there, and no export carries it.
    void exportsLeaveOthersOut_data()
    {
        // Looking for the text that must be there keeps an empty workbook from passing: the
        // absence of the other text proves something only once the export has carried its own.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("left");
        QTest::newRow("organisations") << 1 << cBcl << cBeta;
        QTest::newRow("maintenance windows") << 11 << u"Window 801"_s << u"beta window"_s;
        QTest::newRow("supervision checks") << 12 << u"SRV1 ping"_s << u"beta -> SRV1"_s;
        QTest::newRow("servers") << 21 << u"SRV1"_s << u"OTHER50"_s;
        QTest::newRow("databases") << 24 << u"db-bcl"_s << u"db-beta"_s;
        QTest::newRow("SAP solutions") << 25 << u"ERP test"_s << u"beta SAP"_s;
    }
    void exportsLeaveOthersOut()
    {
        QFETCH(int, tag);
        QFETCH(QString, kept);
        QFETCH(QString, left);
        // Load must come before the inserts: its listing replaces the stored windows and would
        // remove 802.
        Load(json::array({Window(801, 2, cBcl, "2025-03-30T12:00:00.000Z", "2025-03-30T13:00:00.000Z")}),
             {Org(2, cBcl, u"Europe/Zurich"_s)});
        for (const QString &lSQL :
             {u"INSERT INTO ExceptionalMaintenanceWindow (id, organization_id, organization_name, description) "
              "VALUES (802, 3, 'Beta', 'beta window')"_s,
              u"INSERT INTO DB_Instances (id, uuid, organization_id, organization_name, description) VALUES "
              "(60, 'DTB-60', 2, 'Banque Cantonale du Léman', 'db-bcl'), (61, 'DTB-61', 3, 'Beta', 'db-beta')"_s,
              u"INSERT INTO SAP_Systems (id, uuid, organization_id, organization_name, description, stackType) "
              "VALUES (12, 'SAP-12', 3, 'Beta', 'beta SAP', 'ABAP')"_s})
            FDm->DB_ExecuteSQL(lSQL);
        const QString lFile = FDir->filePath(u"export.xlsx"_s);
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::No);
        FForm->mnuExpClick(tag);
        TXlsxReader lBook(lFile);
        // The cells of all sheets are gathered, as the other organisation's data could turn up on
        // any of them. contains compares whole cells, so a text that is merely part of a longer
        // cell does not count.
        QStringList lTexts;
        for (int k = 0; k < lBook.sheetCount(); ++k)
            lBook.readRows(k, [&lTexts](int, const QVector<TXlsxCell> &pCells) {
                for (const TXlsxCell &c : pCells)
                    lTexts << c.Text;
            });
        QVERIFY2(lTexts.contains(kept), qPrintable(lTexts.join(u'|')));
        QVERIFY2(!lTexts.contains(left), qPrintable(lTexts.join(u'|')));
        // Nothing left the store.
        QCOMPARE(FDm->Db_ListExceptionalMaintenanceWindow().size(), 2);
    }

    void configOk()
    {
        FDm->Db_UpdateEnvironments({{u"Production"_s, 0x0000FF}});
        Answer([](QWidget *pDialog) {
            auto *lEdit = Child<QLineEdit>(pDialog, "Edit");
            lEdit->setText(u"Qualité"_s);
            // setText sends no key event. Pressing Shift gives the edit one without changing its
            // text, so the dialog can react as it does to typing.
            QTest::keyClick(lEdit, Qt::Key_Shift);
            Click(pDialog, "bbtAjouter");
            Click(pDialog, "bbtOk");
        });
        FForm->bbtConfigClick();
        // The styles in the global file, the environments in the instance file and the store.
        QVERIFY(IniFile(FDm->FFichIni).sectionExists(u"StylesCheck"_s));
        // The default is empty, so a missing key fails the comparison. The new name is expected in
        // first place, both here and under Id 1 in the store.
        QCOMPARE(IniFile(FDm->FFichIni_Instance).readString(u"Environments"_s, u"EnvNam01"_s, QString()), u"Qualité"_s);
        // Reading the table itself shows that the change reached the store, which the list held by
        // the module could not prove.
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(u"SELECT Name FROM Environment WHERE Id = 1"_s);
        lQuery->Open();
        QVERIFY(lQuery->Next());
        QCOMPARE(lQuery->Value(0).toString(), u"Qualité"_s);
    }

    // Cancel must leave both sides alone: no style section in the global file, and still the
    // single environment set at the start.
    void configCancelled()
    {
        FDm->Db_UpdateEnvironments({{u"Production"_s, 0x0000FF}});
        Answer([](QWidget *pDialog) { Click(pDialog, "bbtCancel"); });
        FForm->bbtConfigClick();
        QVERIFY(!IniFile(FDm->FFichIni).sectionExists(u"StylesCheck"_s));
        QCOMPARE(FDm->Environments().size(), 1);
    }
};

// The macro supplies main with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEmvList)
#include "tst_emvList.moc"
