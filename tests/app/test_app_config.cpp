// The configuration dialog: instance editor, connection test, colours and font styles.
#include "AppTestTools.h"

#include "FakeService.h"
#include "TestCa.h"
#include "app/ZdkApplication.h"
#include "app/uConfig.h"
#include "app/uFontStyle.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
// Messages recorded by BoxHook in order of arrival. init() empties the list before each test and
// each data row, so a count such as the one in connectionTestTransportFailure covers a single run.
QStringList gBoxes;
// Only records the text, which lets a test check afterwards how many failures were reported. It is
// registered once in initTestCase and stays registered for the whole run.
void BoxHook(const QString &pMessage)
{
    gBoxes << pMessage;
}

// Builds an entry with a new GUID and with credentials derived from the name: "A" gives "client-A"
// and "secret-A". connectionTest relies on that pattern to recognise an entry that has not been
// written to yet.
tyTessaroItsmInstance Inst(const QString &pName, const QString &pInstance, bool pSaaS = false)
{
    tyTessaroItsmInstance i;
    i.Guid = GetNewGUID();
    i.DisplayName = pName;
    i.Instance = pInstance;
    i.SaaS = pSaaS;
    i.ClientID = QStringLiteral("client-") + pName;
    i.ClientSecret = QStringLiteral("secret-") + pName;
    return i;
}

// Turns each entry into one "name|instance|guid" string, so a single QCOMPARE covers renamed,
// added, removed and reordered entries. Client data and the SaaS flag are not part of the string.
QStringList Names(const tyTessaroItsmInstances &pList)
{
    QStringList names;
    for (const tyTessaroItsmInstance &i : pList)
        names << i.DisplayName + QLatin1Char('|') + i.Instance + QLatin1Char('|') + i.Guid;
    return names;
}

// The file name is appended without a separator, so the folder path has to end with one.
QString SettingsIni()
{
    return KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.ini");
}

// Leaving an edit as the user does (the focus moves on).
void Leave(QLineEdit *pEdit)
{
    // setText() does not emit editingFinished, so the signal is raised by hand. Without it,
    // whatever the dialog does on leaving a field would not run in these tests.
    emit pEdit->editingFinished();
}
} // namespace

// The tests reach the dialog in two ways. Those about storing call SetConfig(), which runs its own
// modal dialog, and operate it from a WhenModal callback. The others call Open() and inspect
// FInstances directly while the dialog is shown without a modal loop. Both need the global
// TessaroITSM, which is set for the whole run.
class TestAppConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTessaroITSM> FModule;
    // Filled by Open() and released in cleanup(). It stays null in the tests that go through
    // SetConfig(), so C() must not be used there.
    std::unique_ptr<TfrmConfig> FDlg;

    // The list has to be assigned before FillInstances(), which fills the controls from it. FDlg
    // keeps ownership of the returned pointer, and a second call destroys the previous dialog.
    TfrmConfig *Open(const tyTessaroItsmInstances &pList)
    {
        FDlg = std::make_unique<TfrmConfig>();
        FDlg->FInstances = pList;
        FDlg->FillInstances();
        FDlg->show();
        return FDlg.get();
    }

    // Finds a control of the open dialog by its object name. Renaming a control in the dialog
    // therefore breaks the tests at run time, not at compile time.
    template <class T> T *C(const char *pName) { return Child<T>(FDlg.get(), pName); }

private slots:
    void initTestCase()
    {
        TZdkApplication::SetExceptionBoxHook(BoxHook);
        TTestCa::shared();
        FModule = std::make_unique<TTessaroITSM>();
        // The global is a plain pointer to the object FModule owns. It must be valid before the
        // first dialog is created and remain so until the last one is gone.
        TessaroITSM = FModule.get();
    }
    void cleanupTestCase()
    {
        // Cleared before the module is destroyed, so the global never points to a freed object.
        TessaroITSM = nullptr;
        FModule.reset();
    }
    void init()
    {
        gBoxes.clear();
        // The result is dropped on purpose: texts left over from an earlier test would upset the
        // exact comparisons of later ones.
        MessageDlgTakeTexts();
    }
    // Runs even when a check failed and returned from the test early, so no dialog is carried over
    // into the next test.
    void cleanup() { FDlg.reset(); }

    // Renames an entry, moves it and adds another before cancelling. The caller's list and active
    // index must come back as they were, which means the dialog may not work on the caller's data
    // directly.
    void cancelKeepsEverything()
    {
        tyConfig config;
        config.Instances = {Inst(QStringLiteral("A"), QStringLiteral("a")),
                            Inst(QStringLiteral("B"), QStringLiteral("b"))};
        config.ActiveInstance = 1;
        const QStringList before = Names(config.Instances);
        // Has to be registered before SetConfig(), because that call does not return until the
        // callback has closed the dialog.
        WhenModal([](QWidget *dlg) {
            auto *list = Child<QListWidget>(dlg, "lbxInstances");
            list->setCurrentRow(0);
            auto *name = Child<QLineEdit>(dlg, "ledtDisplayName");
            name->setText(QStringLiteral("Renamed"));
            Leave(name);
            Child<QPushButton>(dlg, "bbtInstanceDown")->click();
            Child<QPushButton>(dlg, "bbtInstanceAdd")->click();
            Child<QPushButton>(dlg, "bbtCancel")->click();
        });
        QCOMPARE(SetConfig(config), false);
        QCOMPARE(Names(config.Instances), before);
        // The index must not follow the move made in the dialog: row 0 went down to row 1, yet the
        // cancelled configuration still points to its own second entry.
        QCOMPARE(config.ActiveInstance, 1);
        // Depends on the order of the tests. Qt Test runs the slots as declared, and
        // okStoresInstancesAndOptions writes this section, so this test has to stay ahead of it.
        QVERIFY(!IniFile(SettingsIni()).sectionExists(QStringLiteral("StylesCheck")));
    }

    // The counterpart to cancelling: after OK, SetConfig() returns true and the passed
    // configuration holds the values from the controls.
    void okStoresInstancesAndOptions()
    {
        tyConfig config;
        config.Instances = {Inst(QStringLiteral("A"), QStringLiteral("ALPHA.Example.org"))};
        config.ActiveInstance = 0;
        config.DocsPath = QStringLiteral("/docs/");
        WhenModal([](QWidget *dlg) {
            QCOMPARE(Child<QTabWidget>(dlg, "pgcConfig")->currentWidget()->objectName(), QStringLiteral("tshColors"));
            Child<QCheckBox>(dlg, "chkCreateScreenshots")->setChecked(true);
            Child<QCheckBox>(dlg, "chkMetricsOnTheLeft")->setChecked(true);
            Child<QLineEdit>(dlg, "adeScreenshotsPath")->setText(QStringLiteral("/shots"));
            Child<QPushButton>(dlg, "bbtOk")->click();
        });
        QCOMPARE(SetConfig(config), true);
        // Merely showing the entry lower-cased its instance.
        QCOMPARE(config.Instances.at(0).Instance, QStringLiteral("alpha.example.org"));
        QVERIFY(config.CreateScreenshots);
        QVERIFY(config.MetricsOnTheLeft);
        QCOMPARE(config.ScreenshotsPath, QStringLiteral("/shots"));
        // Not touched in the dialog, so it has to survive the round trip unchanged, including its
        // trailing slash.
        QCOMPARE(config.DocsPath, QStringLiteral("/docs/"));
        // The styles are stored even though the instances were not touched.
        QVERIFY(IniFile(SettingsIni()).valueExists(QStringLiteral("StylesCheck"), QStringLiteral("severityHigh")));
    }

    // Both rows type "Alpha-Prod" and expect it lower-cased and in bold. The hosted row also
    // expects a dot and the hosted domain after it.
    void instancePreview_data()
    {
        QTest::addColumn<bool>("saas");
        QTest::addColumn<QString>("preview");
        QTest::newRow("self-hosted") << false << QStringLiteral("https://<b>alpha-prod</b>");
        QTest::newRow("hosted") << true << QStringLiteral("https://<b>alpha-prod</b>.") + TTessaroITSM::HostedDomain();
    }
    void instancePreview()
    {
        QFETCH(bool, saas);
        QFETCH(QString, preview);
        Open({Inst(QStringLiteral("A"), QString())});
        // click() toggles the box from its initial unchecked state and emits clicked(), which
        // setChecked() would not do.
        if (saas)
            C<QCheckBox>("chkSaaS")->click();
        C<QLineEdit>("edtInstance")->clear();
        // Key events make the field emit textEdited as well as textChanged, just as real typing
        // does; setText() would emit only the latter.
        QTest::keyClicks(C<QLineEdit>("edtInstance"), QStringLiteral("Alpha-Prod"));
        QCOMPARE(C<QLabel>("hlblInstance")->text(), preview);
        // Checked without leaving the field: the instance is stored while typing, unlike the
        // client secret, which connectionTest shows being stored only on leaving.
        QCOMPARE(FDlg->FInstances.at(0).Instance, QStringLiteral("alpha-prod"));
        QCOMPARE(FDlg->FInstances.at(0).SaaS, saas);
    }

    // The order goes from A B C to B A C when A moves down, then to B C A when C moves up. After
    // each move the selection stays on the moved entry, and the buttons are disabled where no move
    // is possible.
    void reorder()
    {
        Open({Inst(QStringLiteral("A"), QStringLiteral("a")), Inst(QStringLiteral("B"), QStringLiteral("b")),
              Inst(QStringLiteral("C"), QStringLiteral("c"))});
        auto *list = C<QListWidget>("lbxInstances");
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(C<QPushButton>("bbtInstanceRemove")->isEnabled());
        QVERIFY(!C<QPushButton>("bbtInstanceUp")->isEnabled());
        QVERIFY(C<QPushButton>("bbtInstanceDown")->isEnabled());
        C<QPushButton>("bbtInstanceDown")->click();
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("B"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("A"));
        // The edit fields have to follow the moved entry too. Still showing row 0 here would put
        // B's data under the selected A.
        QCOMPARE(C<QLineEdit>("ledtDisplayName")->text(), QStringLiteral("A"));
        list->setCurrentRow(2);
        QVERIFY(!C<QPushButton>("bbtInstanceDown")->isEnabled());
        // QAbstractButton::click() does nothing on a disabled button, so C must still be last.
        C<QPushButton>("bbtInstanceDown")->click(); // disabled: nothing happens
        QCOMPARE(FDlg->FInstances.at(2).DisplayName, QStringLiteral("C"));
        C<QPushButton>("bbtInstanceUp")->click();
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(FDlg->FInstances.at(1).DisplayName, QStringLiteral("C"));
    }

    // Adds a line, fills it in and leaves a single field. The new line must be selected at once,
    // with a GUID already assigned and an empty caption.
    void editAndLeave()
    {
        Open({Inst(QStringLiteral("A"), QStringLiteral("a"))});
        C<QPushButton>("bbtInstanceAdd")->click();
        auto *list = C<QListWidget>("lbxInstances");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 1);
        // 36 characters are a GUID without braces: 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(C<QLineEdit>("ledtGuid")->text().size(), 36);
        QCOMPARE(list->item(1)->text(), QString());
        QVERIFY(C<QLineEdit>("ledtGuid")->isReadOnly());
        QCOMPARE(C<QLineEdit>("ledtClientSecret")->echoMode(), QLineEdit::Password);
        auto *secretEdit = C<QLineEdit>("ledtClientSecret");
        // The style hint returns the mask character as an int, hence the cast. The style is asked
        // with the widget itself, so a setting made for this one field counts.
        QCOMPARE(secretEdit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, secretEdit), int('*'));
        C<QLineEdit>("ledtDisplayName")->setText(QStringLiteral("  New one "));
        C<QLineEdit>("ledtClientID")->setText(QStringLiteral(" id-1234 "));
        C<QLineEdit>("ledtClientSecret")->setText(QStringLiteral("secret-1234 "));
        // Only this field reports being left, yet the name and the client ID must arrive in the
        // entry as well. Leaving one field therefore has to store the others too, trimmed at both
        // ends: "  New one " becomes "New one" and keeps its inner blank.
        Leave(C<QLineEdit>("ledtClientSecret"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("New one"));
        QCOMPARE(list->currentRow(), 1);
        // A reference into the dialog's list, valid only as long as no entry is added, removed or
        // moved.
        const tyTessaroItsmInstance &e = FDlg->FInstances.at(1);
        QCOMPARE(e.DisplayName, QStringLiteral("New one"));
        QCOMPARE(e.ClientID, QStringLiteral("id-1234"));
        QCOMPARE(e.ClientSecret, QStringLiteral("secret-1234"));
        QCOMPARE(e.Guid, C<QLineEdit>("ledtGuid")->text());
    }

    // Showing a line used to hand it the SaaS state of the line shown before.
    void saasStaysWithItsLine()
    {
        // Starts on the hosted line, so the switches below go from checked to unchecked, back
        // again and once more. A flag carried over in either direction would show up.
        Open({Inst(QStringLiteral("Hosted"), QStringLiteral("h"), true),
              Inst(QStringLiteral("Own"), QStringLiteral("own.example.org"), false)});
        auto *list = C<QListWidget>("lbxInstances");
        list->setCurrentRow(1);
        QVERIFY(!C<QCheckBox>("chkSaaS")->isChecked());
        list->setCurrentRow(0);
        QVERIFY(C<QCheckBox>("chkSaaS")->isChecked());
        list->setCurrentRow(1);
        // The list itself is checked, not just the check box, because merely showing a line must
        // not write to its entry.
        QCOMPARE(FDlg->FInstances.at(0).SaaS, true);
        QCOMPARE(FDlg->FInstances.at(1).SaaS, false);
    }

    // The second column is the number of entries left from the single one that remove() starts
    // with. The answers travel as int and are cast back there.
    void remove_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
        QTest::newRow("no") << int(QMessageBox::No) << 1;
    }
    void remove()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        Open({Inst(QStringLiteral("A"), QStringLiteral("alpha"))});
        // Set before the click, because the question is asked and answered while click() is still
        // running.
        MessageDlgSetNextAnswer(QMessageBox::StandardButton(answer));
        C<QPushButton>("bbtInstanceRemove")->click();
        // The question names the instance, "alpha", and not the display name "A".
        QCOMPARE(MessageDlgTakeTexts(), QStringList{QStringLiteral("Remove instance \"alpha\" ?")});
        QCOMPARE(FDlg->FInstances.size(), left);
        QCOMPARE(C<QListWidget>("lbxInstances")->count(), left);
        // With the last entry gone nothing is selected, so the fields must not go on showing the
        // removed data and the buttons must not act on a missing row.
        if (left == 0) {
            for (const char *edit : {"ledtGuid", "ledtDisplayName", "edtInstance", "ledtClientID", "ledtClientSecret"})
                QCOMPARE(C<QLineEdit>(edit)->text(), QString());
            QVERIFY(!C<QCheckBox>("chkSaaS")->isChecked());
            for (const char *b : {"bbtInstanceRemove", "bbtInstanceUp", "bbtInstanceDown"})
                QVERIFY(!C<QPushButton>(b)->isEnabled());
        }
    }

    // Windows-1252 contains the accented letters and the euro sign, so that row expects no warning
    // although it is not ASCII. The Greek capital omega has no place in that code page.
    void secretOutsideWindows1252Warns_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("warn");
        QTest::newRow("ascii") << QStringLiteral("abc-123") << false;
        QTest::newRow("accents and euro") << QStringLiteral("d\u00e9j\u00e0\u20ac") << false;
        QTest::newRow("greek") << QStringLiteral("p\u03a9ss") << true;
    }
    void secretOutsideWindows1252Warns()
    {
        QFETCH(QString, secret);
        QFETCH(bool, warn);
        Open({Inst(QStringLiteral("A"), QStringLiteral("a"))});
        C<QLineEdit>("ledtClientSecret")->setText(secret);
        // isHidden() reflects the label's own state. isVisible() would also be false whenever a
        // parent, such as a tab page, is not shown.
        QCOMPARE(!C<QLabel>("lblSecretWarning")->isHidden(), warn);
    }

    void connectionTest_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("answer");
        QTest::newRow("right secret") << QStringLiteral("secret-1234") << QStringLiteral("Access OK");
        QTest::newRow("wrong secret") << QStringLiteral("wrong-9999") << QStringLiteral("Access error");
        // The test sends what is typed; the stored entry is trimmed on leaving the field.
        QTest::newRow("trailing blank sent") << QStringLiteral("secret-1234 ") << QStringLiteral("Access error");
    }
    // Runs the button against a local service that knows a single client. The test must use what
    // is typed at that moment and change neither the edited entry nor the instance the module is
    // using.
    void connectionTest()
    {
        QFETCH(QString, secret);
        QFETCH(QString, answer);
        TFakeService service;
        tyFakeTokenConfig token;
        token.ClientId = QStringLiteral("client-1234");
        token.ClientSecret = QStringLiteral("secret-1234");
        service.enableTokenEndpoint(token);
        const QString host = QStringLiteral("127.0.0.1:%1").arg(service.port());
        // A copy, taken before the click, so a change made to the module's instance by the
        // connection test would be noticed.
        tyTessaroItsmInstance before = TessaroITSM->Instance();

        Open({Inst(QStringLiteral("A"), host)});
        // Set without leaving the field, so the value can reach the service only if the test reads
        // the edit itself.
        C<QLineEdit>("ledtClientID")->setText(QStringLiteral("client-1234"));
        // Typed into the field, which still has the focus when the button is clicked.
        QApplication::setActiveWindow(FDlg.get());
        // Keyboard focus takes effect only in an active window, so setFocus() below needs the
        // activation to be complete.
        QVERIFY(QTest::qWaitForWindowActive(FDlg.get()));
        auto *edit = C<QLineEdit>("ledtClientSecret");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, secret);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        // The click must not make the secret field count as left. Otherwise the entry would
        // already hold the typed secret and the "secret-A" check below would fail.
        QTest::mouseClick(C<QPushButton>("bbtConnectionTest"), Qt::LeftButton);
        QCOMPARE(MessageDlgTakeTexts(), QStringList{answer});
        QVERIFY(!service.tokenRequests().isEmpty());
        // Compared untrimmed: in the last row the service must receive "secret-1234 " with its
        // blank, which is why it answers with an error.
        QCOMPARE(service.tokenRequests().last().ClientSecret, secret);
        QCOMPARE(service.tokenRequests().last().ClientId, QStringLiteral("client-1234"));
        // Neither the entry nor the module's instance changed.
        QCOMPARE(FDlg->FInstances.at(0).ClientSecret, QStringLiteral("secret-A"));
        QCOMPARE(TessaroITSM->Instance().Instance, before.Instance);
        // Only now is the typed secret stored, trimmed: "secret-1234 " becomes "secret-1234".
        Leave(C<QLineEdit>("ledtClientSecret"));
        QCOMPARE(FDlg->FInstances.at(0).ClientSecret, secret.trimmed());
    }

    void connectionTestTransportFailure_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("mouse click") << true;
        // Straight from the test, not through the event loop: the slot itself must stop it.
        QTest::newRow("click() called") << false;
    }
    void connectionTestTransportFailure()
    {
        QFETCH(bool, mouse);
        // Nothing listens there: the failure reaches the exception box, the dialog stays.
        Open({Inst(QStringLiteral("A"), QStringLiteral("127.0.0.1:1"))});
        C<QLineEdit>("ledtClientID")->setText(QStringLiteral("client-1234"));
        C<QLineEdit>("ledtClientSecret")->setText(QStringLiteral("secret-1234"));
        if (mouse)
            QTest::mouseClick(C<QPushButton>("bbtConnectionTest"), Qt::LeftButton);
        else
            C<QPushButton>("bbtConnectionTest")->click();
        // Exactly one message: the failure must not get lost, nor be reported both by the slot and
        // by the application.
        QCOMPARE(gBoxes.size(), 1);
        QVERIFY(FDlg->isVisible());
        // Neither "Access OK" nor "Access error" may appear, since no answer came back from a
        // service.
        QCOMPARE(MessageDlgTakeTexts(), QStringList());
    }

    // Changes one colour and one font style, cancels a second colour and stores with OK. The ini
    // file is then read to see that exactly the confirmed changes arrived and the rest kept its
    // values.
    void coloursAndFontStyles()
    {
        // Starts without a settings file, so whatever is read back at the end was written by this
        // test.
        QFile::remove(SettingsIni());
        tyConfig config;
        const QColor dark(10, 20, 120);
        WhenModal(
            [dark](QWidget *dlg) {
                // Registered inside the outer callback and before the click, because the click
                // blocks until the colour dialog is closed. The class name picks the dialog the
                // callback is meant for, which is also what the static_cast relies on.
                WhenModal(
                    [dark](QWidget *colors) {
                        static_cast<QColorDialog *>(colors)->setCurrentColor(dark);
                        static_cast<QDialog *>(colors)->accept();
                    },
                    "QColorDialog");
                Child<QPushButton>(dlg, "bbtColor_HIGH")->click();
                // The chosen colour is dark, so the label on it has to switch to white text.
                QCOMPARE(Child<QLabel>(dlg, "lblHIGH")->palette().color(QPalette::WindowText), QColor(Qt::white));

                WhenModal(
                    [](QWidget *font) {
                        Child<QCheckBox>(font, "chkUnderline")->setChecked(true);
                        Child<QCheckBox>(font, "chkBold")->setChecked(false);
                        static_cast<TfrmFontStyle *>(font)->SetColor(QColor(0, 128, 0));
                        static_cast<QDialog *>(font)->accept();
                    },
                    "TfrmFontStyle");
                Child<QPushButton>(dlg, "bbtFont_TEST")->click();
                QVERIFY(Child<QLabel>(dlg, "lblTEST")->font().underline());

                // A cancelled colour choice changes nothing.
                WhenModal(
                    [](QWidget *colors) {
                        // Black is selected but rejected, so severityInfo must still read 0xF4B667
                        // below.
                        static_cast<QColorDialog *>(colors)->setCurrentColor(Qt::black);
                        static_cast<QDialog *>(colors)->reject();
                    },
                    "QColorDialog");
                Child<QPushButton>(dlg, "bbtColor_INFO")->click();
                Child<QPushButton>(dlg, "bbtOk")->click();
            },
            "TfrmConfig");
        QVERIFY(SetConfig(config));
        IniFile ini(SettingsIni());
        const QString s = QStringLiteral("StylesCheck");
        // The default of -1 matches none of the expected colours, so a missing key fails the check
        // instead of passing unnoticed.
        QCOMPARE(ini.readInteger(s, QStringLiteral("severityHigh"), -1), QColorToTColor(dark));
        QCOMPARE(ini.readInteger(s, QStringLiteral("severityInfo"), -1), 0xF4B667);
        // Green 128 is 0x80 in the middle byte, so this value is the same whether red or blue
        // comes first.
        QCOMPARE(ini.readInteger(s, QStringLiteral("statusTestColor"), -1), 0x008000);
        // Each default is the opposite of the expected value, so a missing key fails here as well.
        // Italic was not touched in the font dialog and must keep its initial true.
        QCOMPARE(ini.readBool(s, QStringLiteral("statusTestStyle_U"), false), true);
        QCOMPARE(ini.readBool(s, QStringLiteral("statusTestStyle_B"), true), false);
        QCOMPARE(ini.readBool(s, QStringLiteral("statusTestStyle_I"), false), true);
        QCOMPARE(ini.readInteger(s, QStringLiteral("dependencyTypeSuccess"), -1), 0xB4E0C6);
    }

    // Works with an empty instance list, since the styles do not depend on one. Shows a set of
    // styles, checks the resulting colours and reads the set back, which must not lose anything.
    void coloursShownWithContrast()
    {
        Open({});
        // A local copy: the changes below reach the dialog through ShowStyles() and leave the
        // module's own styles alone.
        tyStyles s = TessaroITSM->Styles_Get();
        // Black and white are the extremes for the text contrast, and neither value depends on the
        // byte order of the colour.
        s.severityVeryHigh = 0x000000;
        s.severityLow = 0xFFFFFF;
        FDlg->ShowStyles(s);
        QCOMPARE(C<QFrame>("shpVERY_HIGH")->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(C<QLabel>("lblVERY_HIGH")->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(C<QLabel>("lblLOW")->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(C<QLabel>("lblINACTIVE")->font().strikeOut());
        QCOMPARE(C<QLabel>("lblINACTIVE")->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Read back from the dialog, not from the module, so this covers the way from a style to
        // the controls and back again.
        const tyStyles back = FDlg->ReadStyles();
        QCOMPARE(back.severityVeryHigh, 0);
        QCOMPARE(back.severityLow, 0xFFFFFF);
        QCOMPARE(back.statusInactiveStyle, s.statusInactiveStyle);
        QCOMPARE(back.statusTestColor, s.statusTestColor);
    }
};

// Written out because the tests need a TZdkApplication, whereas QTEST_MAIN would create a standard
// Qt application object. The result of qExec() becomes the exit code and is not zero when a test
// failed.
int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    TestAppConfig test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_config.moc"
