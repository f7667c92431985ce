// Enter and Escape typed into the fields of the dialogs and windows, on a real
// display: the window is shown and active, the field has the focus, and the key
// goes through the window system as a user's would. Enter runs the field's own
// handler and nothing else (no button pressed, no selection changed, no other
// window opened); Escape closes a dialog but not the tickets window.
#include "AppTestTools.h"
#include "FakeService.h"
#include "MaintenanceFixture.h"
#include "MaintenanceGuiTools.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include "app/TGridView.h"
#include "app/uEnvironments.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "maintenance/uChooseChecks.h"
#include "maintenance/uChooseNodes.h"
#include "maintenance/uEndUserKey.h"
#include "maintenance/uMaintenanceWindows_EndUser.h"
#include "maintenance/uWizMaintenanceWindows.h"
#include "tickets/uTicketsConfig.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrlQuery>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

// An organisation as the service would answer it, with both modules switched on.
json Org(int pId, const char *pName)
{
    return {{"id", pId},
            {"name", pName},
            {"ticketingModuleEnabled", true},
            {"monitoringAndInfrastructureModuleEnabled", true}};
}

// What a window shows as chosen: the rows of its lists of chosen items (a list of
// what is available to choose from follows its filter, as it should).
QString Chosen(QWidget *pWindow)
{
    // The result is one text per window, such as "gridA=x,y;gridB=", so that two states can be
    // compared in one step and a failure prints both. The first column stands for the row; a
    // change in another column goes unnoticed.
    QStringList lParts;
    for (TGridView *g : pWindow->findChildren<TGridView *>()) {
        if (g->objectName().contains(QLatin1String("Available")))
            continue;
        QStringList lRows;
        for (int r = 0; r < g->Sheet()->rowCount(); ++r)
            lRows << g->Sheet()->displayText(0, r);
        lParts << g->objectName() + QLatin1Char('=') + lRows.join(QLatin1Char(','));
    }
    return lParts.join(QLatin1Char(';'));
}

// Brings the page holding pWidget to the front, up through every tab and card.
void Reveal(QWidget *pWidget)
{
    for (QWidget *w = pWidget; w; w = w->parentWidget()) {
        QWidget *lParent = w->parentWidget();
        // A QTabWidget keeps its pages in a stacked widget of its own. The page is then chosen
        // through the tab widget, so that the tab bar stays in step; a plain stack is switched
        // directly. The walk goes on to the top, because an inner page can be current while an
        // outer one is still hidden.
        if (auto *lStack = qobject_cast<QStackedWidget *>(lParent)) {
            if (auto *lTabs = qobject_cast<QTabWidget *>(lStack->parentWidget()))
                lTabs->setCurrentWidget(w);
            else
                lStack->setCurrentWidget(w);
        }
    }
}

} // namespace

class TestGuiKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // The service, the module and the main window build on one another in this order, so init()
    // creates them from top to bottom and cleanup() releases them from bottom to top.
    std::unique_ptr<TFakeService> FSvc;
    std::unique_ptr<TTestModule> FDm;
    std::unique_ptr<TfrmMain> FMain;

    // Opens the window named pWindow and hands it, shown, to pDrive.
    void Open(const QString &pWindow, const std::function<void(QWidget *)> &pDrive)
    {
        tyArrayInteger lIds = {100, 34};
        // In the modal branches the driver is handed to WhenModal first, because the call after it
        // does not come back until the dialog has closed. The other way round nothing would drive
        // the dialog and the test would hang.
        if (pWindow == QLatin1String("check picker")) {
            WhenModal(pDrive);
            ChooseChecks(cBcl, lIds);
        } else if (pWindow == QLatin1String("node picker")) {
            WhenModal(pDrive);
            ChooseNodes(cBcl, lIds);
        } else if (pWindow.startsWith(QLatin1String("wizard"))) {
            // pWindow and pDrive are copied into the lambda, which runs later from within the
            // wizard.
            WhenModal([pWindow, pDrive](QWidget *pWizard) {
                auto *lOrg = Child<QComboBox>(pWizard, "cbOrganization");
                lOrg->setCurrentIndex(lOrg->findText(cBcl));
                // Setting the index in code does not send activated, which Qt keeps for a choice
                // made by the user, so it is sent by hand for handlers that rely on it.
                emit lOrg->activated(lOrg->currentIndex());
                // Both the servers card and the description card take the servers branch; the SAP
                // choice is made for the name ending in "SAP card" alone.
                const bool lSap = pWindow.endsWith(QLatin1String("SAP card"));
                Child<QRadioButton>(pWizard, lSap ? "rbWhatSap" : "rbWhatServers")->click();
                Click(pWizard, "bbtNext");
                // This card lies further on, so a server is entered and taken over first, and two
                // more steps forward follow. The other two cards are reached with the single step
                // above.
                if (pWindow.endsWith(QLatin1String("description card"))) {
                    Child<QPlainTextEdit>(pWizard, "memServers")->setPlainText(QStringLiteral("srv1"));
                    Click(pWizard, "BitBtn4");
                    Click(pWizard, "bbtNext");
                    Click(pWizard, "bbtNext");
                }
                pDrive(pWizard);
            });
            tyExceptionalMaintenanceWindows lWindows;
            WizMaintenanceWindows({{2, cBcl}}, lWindows);
        } else if (pWindow == QLatin1String("end-user key")) {
            WhenModal(pDrive);
            GenerateEndUserKey4MaintenanceWindows(FMain.get());
        } else if (pWindow == QLatin1String("environments")) {
            // This dialog is shown without a modal loop, so pDrive runs at once and the dialog is
            // destroyed at the end of the branch.
            TfrmEnvironments lDialog;
            lDialog.SetEnvironments(TTessaroITSM::GetDefaultEnvironments());
            lDialog.show();
            pDrive(&lDialog);
        } else if (pWindow == QLatin1String("tickets")) {
            TfrmTicketsConfig lWindow(FMain.get());
            // The texts are filled in before the state is marked as saved, so that they belong to
            // the saved state.
            lWindow.InitHtmlTexts();
            lWindow.MarkSaved();
            lWindow.show();
            pDrive(&lWindow);
            // Neither key is expected to close this window, so it is ended here in case the driver
            // has left it open.
            lWindow.done(QDialog::Rejected);
        } else {
            // QFAIL returns from Open() but not from the test that called it; that test goes on
            // and finds that its driver never ran.
            QFAIL(qPrintable(QStringLiteral("no window ") + pWindow));
        }
    }

private slots:
    void initTestCase()
    {
        TTestCa::shared();
        // The file dialog drawn by the toolkit, on every desktop.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void init()
    {
        // QtTest calls init() before each data row as well as each test, so no row sees files,
        // requests or settings left by another.
        FDir = std::make_unique<QTemporaryDir>();
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TTestModule>();
        // The fake service must exist by now, as the module is given its port.
        FDm->UseFake(FSvc->port());
        FDm->FFichIni_Instance = FDir->filePath(QStringLiteral("instance.ini"));
        // The global pointer is set before the store is loaded and the main window is built, so
        // that code reaching the module through it finds this one.
        TessaroITSM = FDm.get();
        LoadMaintenanceStore(*FDm, FDir->filePath(QStringLiteral("store.sqlite")));
        FMain = std::make_unique<TfrmMain>();
        // The save dialog test types bare file names and then looks for the files in this folder.
        FMain->FConfig.DocsPath = FDir->path();
        const json lOrgs = json::array({Org(2, cBcl.toUtf8().constData())});
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::jsonValue(lOrgs));
        // The route gives the same organisation whatever name is asked for.
        FSvc->addRoute("GET", "/api/organization/by-name", TFakeService::jsonValue(lOrgs[0]));
        // The one active end user has the address that the key tests type or set.
        FSvc->addPagedRoute("POST", "/api/end-users/list",
                            json::array({{{"email", "ann@acme.example"}, {"status", "ACTIVE"}}}));
        FSvc->addPagedRoute("POST", "/api/operators/list", json::array());
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json("[]"));
        // The object belongs to "Zeta", the entry that the save dialog test picks in the
        // organisation list of the key dialog.
        FSvc->addRoute("GET", "/api/repository/objects",
                       TFakeService::json(R"([{"id":3,"organization":{"id":2,"name":"Zeta"},"reference":"Main"}])"));
    }

    void cleanup()
    {
        FMain.reset();
        // The pointer is cleared between the two resets: the main window may still need the module
        // while it is being destroyed, and after the next line the pointer would refer to freed
        // memory.
        TessaroITSM = nullptr;
        FDm.reset();
        FSvc.reset();
        FDir.reset();
    }

    void keysInFields_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        // Whether the window must still be visible after the key.
        QTest::addColumn<bool>("stays");

        // One entry describes a field once, and the loop below turns it into two rows.
        // EscapeCloses is false for the tickets window, the one that has to survive Escape.
        struct
        {
            const char *Window;
            const char *Field;
            const char *Typed;
            bool EscapeCloses;
        } const lFields[] = {
            {"check picker", "edtFilterDescription", "Server", true},
            {"check picker", "edtFilterSubject", "->", true},
            {"node picker", "edtFilterDescription", "ten", true},
            {"wizard SAP card", "edtSapFilter", "erp", true},
            {"wizard servers card", "edtFilterDescription", "ten", true},
            {"wizard description card", "ledtDescription", "Disk change", true},
            {"end-user key", "edtEmail", "ann@acme.example", true},
            {"environments", "edtEnvironment", "Staging", true},
            {"tickets", "ledtServer", "smtp.example", false},
            {"tickets", "ledtPort", "587", false},
            {"tickets", "ledtUsername", "mailer", false},
            {"tickets", "ledtPassword", "secret", false},
            {"tickets", "ledtDefaultTo", "ops@example.org", false},
            {"tickets", "ledtDefaultCc", "lead@example.org", false},
        };
        // With 14 fields this gives 28 rows. For "ledtPort" the Enter row types "587" and the
        // Escape row types nothing, and both expect the window to stay. For "edtEmail" the Escape
        // row has stays = !true, so the dialog must be gone.
        for (const auto &f : lFields) {
            const QString lName = QString::fromUtf8(f.Window) + QLatin1Char(' ') + QLatin1String(f.Field);
            QTest::addRow("%s Enter", qPrintable(lName))
                << QString::fromUtf8(f.Window) << f.Field << QString::fromUtf8(f.Typed) << int(Qt::Key_Return) << true;
            QTest::addRow("%s Escape", qPrintable(lName))
                << QString::fromUtf8(f.Window) << f.Field << QString() << int(Qt::Key_Escape) << !f.EscapeCloses;
        }
        // The tickets window's recipients take their fields once "Fixed" is chosen.
        for (const char *lField : {"ledtTo", "ledtCC"})
            QTest::addRow("tickets %s Enter", lField)
                << QStringLiteral("tickets") << lField << QStringLiteral("x@example.org") << int(Qt::Key_Return) << true;
    }

    void keysInFields()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, stays);

        // A QVERIFY that fails inside the lambda leaves only the lambda, and a window that never
        // opens would fail nothing at all. This flag lets the test tell that case apart at the
        // end.
        bool lDriven = false;
        QStringList lOpened;
        Open(window, [&](QWidget *pWindow) {
            lDriven = true;
            // The checks below return early when they fail. Without the guard a modal dialog would
            // then stay open, and Open() would wait for it for ever.
            const auto lClose = qScopeGuard([pWindow] {
                if (auto *d = qobject_cast<QDialog *>(pWindow); d && d->isVisible())
                    d->done(QDialog::Rejected);
            });
            QVERIFY(QTest::qWaitForWindowExposed(pWindow));
            pWindow->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(pWindow));
            if (field == QLatin1String("ledtTo") || field == QLatin1String("ledtCC"))
                Child<QRadioButton>(pWindow, "rbFixed")->click();
            auto *lField = Child<QWidget>(pWindow, qPrintable(field));
            QVERIFY2(lField, qPrintable(field));
            // A field on a hidden page cannot take the focus, so its page is brought to the front
            // before visibility and focus are checked.
            Reveal(lField);
            QVERIFY(lField->isVisible());
            lField->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(lField->hasFocus());
            // With the old content selected, the typed text replaces it. The Escape rows type
            // nothing and leave the text as it was.
            if (auto *lEdit = qobject_cast<QLineEdit *>(lField))
                lEdit->selectAll();
            QTest::keyClicks(lField, typed);
            // The snapshot is taken after typing and before the key, so effects of the typing
            // itself are not blamed on Enter.
            const QString lBefore = Chosen(pWindow);

            // Whatever other window the key brings up is noted and closed.
            QTimer lWatch;
            // The timer looks at the top-level windows while the key is being handled, also from
            // inside a modal loop that the key may have started. Menus and tool tips are passed
            // over. The class name is kept, so that a failure says what opened.
            QObject::connect(&lWatch, &QTimer::timeout, &lWatch, [pWindow, &lOpened] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w != pWindow && w->isVisible() && w->isWindow() && !w->inherits("QMenu") &&
                        w->windowType() != Qt::ToolTip) {
                        lOpened << QString::fromLatin1(w->metaObject()->className());
                        w->close();
                    }
            });
            lWatch.start(20);
            // The key goes to the native window and not to the field, so Qt routes it through
            // shortcuts, focus and the dialog's default button.
            QTest::keyClick(pWindow->windowHandle(), Qt::Key(key));
            // 100 ms at one look every 20 ms give the timer about five chances to catch a late
            // window.
            QTest::qWait(100);
            lWatch.stop();

            QCOMPARE(pWindow->isVisible(), stays);
            if (stays)
                QCOMPARE(Chosen(pWindow), lBefore);
        });
        QVERIFY2(lDriven, "the window never opened");
        // This is checked out here because lOpened is filled by the timer, and a failure inside
        // the lambda could not end the test.
        QCOMPARE(lOpened, QStringList());
    }

    // The key file dialog: a name typed without extension gets the key's own, and an
    // existing file is replaced without a question.
    void keyFileSaveDialog()
    {
        // The old content is not a key, so reading an address back from this file at the end
        // proves that it was replaced.
        QFile lOld(FDir->filePath(QStringLiteral("old.emvKey")));
        QVERIFY(lOld.open(QIODevice::WriteOnly));
        lOld.write("stale");
        lOld.close();
        QStringList lAsked;
        int lSaves = 0;
        // This prepares the answer to a file dialog that is not open yet, so it has to run before
        // the save button is clicked. pName is copied, as it is used only once the dialog appears.
        const auto lTypeName = [&lAsked](const QString &pName) {
            WhenModal(
                [pName, &lAsked](QWidget *pDialog) {
                    QVERIFY(QTest::qWaitForWindowActive(pDialog));
                    // The object name of the name field in Qt's own file dialog. A native dialog
                    // has no such child, which is why initTestCase() turns native dialogs off.
                    auto *lName = pDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                    QVERIFY(lName);
                    lName->setFocus();
                    lName->selectAll();
                    QTest::keyClicks(lName, pName);
                    // A question about replacing would be the next modal window: note it, say no.
                    WhenModal(
                        [&lAsked, pDialog](QWidget *pBox) {
                            lAsked << pBox->windowTitle();
                            qobject_cast<QDialog *>(pBox)->reject();
                            // The file dialog is rejected one turn of the event loop later, once
                            // the message box has closed on top of it. With pDialog as context the
                            // call is dropped if the dialog is already gone.
                            QTimer::singleShot(0, pDialog, [pDialog] { qobject_cast<QDialog *>(pDialog)->reject(); });
                        },
                        "QMessageBox", 20);
                    // Enter comes last: a question raised by it would block here, so its answer
                    // must already be waiting.
                    QTest::keyClick(pDialog->windowHandle(), Qt::Key_Return);
                },
                "QFileDialog");
        };
        WhenModal([&](QWidget *pDialog) {
            auto *lOrg = Child<QComboBox>(pDialog, "cbOrganizationPwrd");
            // An organisation, a vault and an address are chosen before the button is looked at,
            // which must be enabled by then.
            lOrg->setCurrentIndex(lOrg->findText(QStringLiteral("Zeta")));
            Child<QComboBox>(pDialog, "cbVault")->setCurrentIndex(0);
            Child<QLineEdit>(pDialog, "edtEmail")->setText(QStringLiteral("ann@acme.example"));
            auto *lSave = Child<QPushButton>(pDialog, "bbtSaveKey");
            QVERIFY(lSave->isEnabled());
            // The first name lacks the extension and has to end up as "ann.emvKey"; the second
            // already has it and names the stale file.
            for (const QString &lName : {QStringLiteral("ann"), QStringLiteral("old.emvKey")}) {
                lTypeName(lName);
                lSave->click();
                ++lSaves;
            }
            qobject_cast<QDialog *>(pDialog)->done(QDialog::Rejected);
        });
        GenerateEndUserKey4MaintenanceWindows(FMain.get());
        // Two saves show that the driver ran through both names and was not cut short by a failed
        // check.
        QCOMPARE(lSaves, 2);
        QCOMPARE(lAsked, QStringList());
        const auto lDecrypt = [this](const QString &s) { return FMain->Decrypt(s); };
        for (const QString &lName : {QStringLiteral("ann.emvKey"), QStringLiteral("old.emvKey")})
            QCOMPARE(EndUserKey_ReadFile(FDir->filePath(lName), lDecrypt).Email, QStringLiteral("ann@acme.example"));
        QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("ann.key"))));
    }

    // The tickets window closed with changes not saved asks first; "No" keeps it open.
    void ticketsCloseAsks()
    {
        TfrmTicketsConfig lWindow(FMain.get());
        lWindow.InitHtmlTexts();
        // Marking comes after the texts are filled, so the first close finds nothing changed.
        lWindow.MarkSaved();
        lWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lWindow));
        lWindow.close();
        QVERIFY(!lWindow.isVisible()); // nothing changed: no question
        QCOMPARE(MessageDlgTakeTexts(), QStringList());
        lWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lWindow));
        lWindow.findChild<QLineEdit *>(QStringLiteral("ledtServer"))->setText(QStringLiteral("smtp.example"));
        // The question is asked within close(), so the answer has to be set before it.
        MessageDlgSetNextAnswer(QMessageBox::No);
        lWindow.close();
        QVERIFY(lWindow.isVisible());
        QCOMPARE(MessageDlgTakeTexts().size(), 1);
        MessageDlgSetNextAnswer(QMessageBox::Yes);
        // The button must ask the same question as closing the window does. The count is 1 again
        // and not 2, because taking the texts the time before emptied the list.
        lWindow.findChild<QPushButton *>(QStringLiteral("bbtClose"))->click();
        QVERIFY(!lWindow.isVisible());
        QCOMPARE(MessageDlgTakeTexts().size(), 1);
    }
};

QTEST_MAIN(TestGuiKeys)
#include "tst_gui_keys.moc"
