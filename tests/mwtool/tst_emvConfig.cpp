// The tool's settings dialog: what it shows, the environment list's button
// rules and actions, colours, and OK against Cancel.
#include "../app/AppTestTools.h"
#include "app/uAppSeams.h"
#include "mwtool/uConfig_EMW.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the settings form through its widgets and handlers, then compares what the form hands
// back with known input. The TDialog fixture shows a form filled with fixed values and stands in
// for the user: it changes a widget, then calls the matching handler itself. Most tests build
// their own TDialog, so no state passes between them; within a test the steps build on each other.
// The last test goes through ConfigEMV instead, with its edits made from a callback while the
// dialog is open. The metatype lets a tyEnvironments be a column in the test data.
Q_DECLARE_METATYPE(tyEnvironments)

namespace {

// Rows 0, 1 and 2 differ in both name and colour, so a swapped entry or a colour left behind on a
// move shows up in a comparison.
const tyEnvironments cEnv{{u"PRD"_s, 0x0000FF}, {u"QAS"_s, 0x00FF00}, {u"DEV"_s, 0xFF0000}};

tyStyles SomeStyles()
{
    tyStyles s;
    s.dependencyTypeSuccess = 0x00AA00;
    s.dependencyTypeFailure = 0x0000AA;
    s.statusTestColor = 0x808080;
    s.statusInactiveColor = 0x404040;
    // No test edits this one; it has to come back unchanged from the dialog.
    s.severityHigh = 0x123456;
    return s;
}

struct TDialog
{
    TfrmConfigEMV Form;
    TDialog(const tyEnvironments &pEnv = cEnv)
    {
        tyTessaroItsmInstance lInstance;
        lInstance.SaaS = true;
        lInstance.Instance = u"acme"_s;
        lInstance.ClientID = u"client-7"_s;
        lInstance.ClientSecret = u"s3"_s;
        lInstance.Username = u"api.user"_s;
        // 26 characters against the 2 of the client secret, so a mask that followed the length
        // would be noticed.
        lInstance.Password = u"a much longer API password"_s;
        tyEndUser lUser;
        lUser.email = u"anne@b.ch"_s;
        Form.Show(lInstance, lUser, pEnv, SomeStyles());
    }
    QListWidget *List() { return Child<QListWidget>(&Form, "ListBox"); }
    QLineEdit *Edit() { return Child<QLineEdit>(&Form, "Edit"); }
    bool On(const char *pName) { return Child<QPushButton>(&Form, pName)->isEnabled(); }
    // Row -1 means no selection. Changing the row from code is not a click, so the handler is
    // called by hand.
    void Select(int pRow)
    {
        if (pRow < 0)
            List()->setCurrentItem(nullptr);
        else
            List()->setCurrentRow(pRow);
        Form.ListBoxClick();
    }
    // setText produces no key event, hence the explicit EditKeyUp, which brings the buttons up to
    // date.
    void Type(const QString &pText)
    {
        Edit()->setText(pText);
        Form.EditKeyUp();
    }
    QStringList Names()
    {
        QStringList l;
        for (const tyEnvironment &e : Form.Environments())
            l << e.Name;
        return l;
    }
};

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, once per row.
class TestEmvConfig : public QObject
{
    Q_OBJECT

private slots:
    void shown()
    {
        TDialog d;
        QVERIFY(Child<QCheckBox>(&d.Form, "chkSaaS")->isChecked());
        QCOMPARE(Child<QLineEdit>(&d.Form, "ledtInstance")->text(), u"acme"_s);
        QCOMPARE(Child<QLineEdit>(&d.Form, "ledtApiUsername")->text(), u"api.user"_s);
        QCOMPARE(Child<QLineEdit>(&d.Form, "ledtUserEmail")->text(), u"anne@b.ch"_s);
        // Short and long secrets give the same mask.
        QCOMPARE(Child<QLineEdit>(&d.Form, "ledtClientSecret")->text(), QString(20, u'*'));
        QCOMPARE(Child<QLineEdit>(&d.Form, "ledtApiPassword")->text(), QString(20, u'*'));
        QCOMPARE(d.Form.Environments(), cEnv);
        QCOMPARE(d.Form.Styles(SomeStyles()).severityHigh, TColor(0x123456));
    }

    // The rows compare text without its outer blanks. Replace needs a selected item whose name
    // differs, and case counts: "Qas" may replace "QAS", "QAS " may not. Add needs a name not yet
    // in the list, and case does not count: " qas" is refused because of "QAS".
    void editRules_data()
    {
        QTest::addColumn<tyEnvironments>("env");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("add");
        QTest::newRow("empty list, text") << tyEnvironments() << -1 << u" TST "_s << false << true;
        QTest::newRow("empty list, blanks") << tyEnvironments() << -1 << u"  "_s << false << false;
        QTest::newRow("none selected, new") << cEnv << -1 << u"TST"_s << false << true;
        QTest::newRow("none selected, known in other case") << cEnv << -1 << u" qas"_s << false << false;
        QTest::newRow("selected, same text") << cEnv << 1 << u"QAS "_s << false << false;
        QTest::newRow("selected, other case") << cEnv << 1 << u"Qas"_s << true << false;
        QTest::newRow("selected, another item's name") << cEnv << 1 << u"dev"_s << true << false;
        QTest::newRow("selected, new") << cEnv << 1 << u"TST"_s << true << true;
        // With an item selected, an empty edit field leaves both buttons on; blanks with nothing
        // selected leave both off.
        QTest::newRow("selected, cleared") << cEnv << 1 << QString() << true << true;
    }
    void editRules()
    {
        QFETCH(tyEnvironments, env);
        QFETCH(int, selected);
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        QFETCH(bool, add);
        TDialog d(env);
        // The selection comes first because the rules weigh the typed text against the selected
        // item.
        d.Select(selected);
        d.Type(typed);
        QCOMPARE(d.On("bbtRemplacer"), replace);
        QCOMPARE(d.On("bbtAjouter"), add);
    }

    // One list is carried through all steps, so each expected order depends on the ones before.
    // The action numbers are 1 replace, 2 add, 3 remove, 4 up and 5 down.
    void actions()
    {
        TDialog d;
        // Replace keeps the colour; Add appends the text as typed, black, selected.
        d.Select(1);
        d.Type(u"QAS2"_s);
        d.Form.bbtActionClick(1);
        QCOMPARE(d.Form.Environments().at(1), (tyEnvironment{u"QAS2"_s, 0x00FF00}));
        d.Type(u" TST "_s);
        d.Form.bbtActionClick(2);
        QCOMPARE(d.Form.Environments().last(), (tyEnvironment{u" TST "_s, 0}));
        QCOMPARE(d.List()->currentRow(), 3);
        // Row 3 is the last of four, so it can only go up.
        QVERIFY(!d.On("bbtDescendre") && d.On("bbtMonter"));
        // Up: the selection stays on the position, which now holds the neighbour.
        d.Form.bbtActionClick(4);
        // " TST " went from row 3 to row 2; the selected row 3 is now "DEV".
        QCOMPARE(d.Names(), (QStringList{u"PRD"_s, u"QAS2"_s, u" TST "_s, u"DEV"_s}));
        QCOMPARE(d.List()->currentRow(), 3);
        d.Select(0);
        d.Form.bbtActionClick(5);
        QCOMPARE(d.Names(), (QStringList{u"QAS2"_s, u"PRD"_s, u" TST "_s, u"DEV"_s}));
        QCOMPARE(d.List()->currentRow(), 0);
        // Removing the first leaves nothing selected: up, down and Remove off.
        d.Form.bbtActionClick(3);
        QCOMPARE(d.Names(), (QStringList{u"PRD"_s, u" TST "_s, u"DEV"_s}));
        QVERIFY(!d.On("bbtSupprimer") && !d.On("bbtMonter") && !d.On("bbtDescendre"));
        QCOMPARE(d.Edit()->text(), QString());
        // Removing another selects the one above.
        d.Select(2);
        d.Form.bbtActionClick(3);
        QCOMPARE(d.List()->currentRow(), 1);
        QCOMPARE(d.Edit()->text(), u" TST "_s);
    }

    void colors()
    {
        TDialog d;
        // No selection: the environment colour button does nothing.
        d.Select(-1);
        ColorDialogSetNextAnswer(0x111111);
        d.Form.bbtGetSapColorClick();
        QCOMPARE(d.Form.Environments(), cEnv);
        d.Select(2);
        // The answer is not set again: 0x111111 from above goes to "DEV", the selected row 2.
        d.Form.bbtGetSapColorClick();
        QCOMPARE(d.Form.Environments().at(2), (tyEnvironment{u"DEV"_s, 0x111111}));
        ColorDialogSetNextAnswer(0x222222);
        d.Form.bbtColor_Click(2);
        ColorDialogSetNextAnswer(-1); // cancelled: the bar keeps its colour
        d.Form.bbtColor_Click(1);
        // Button 2 sets the failure colour and button 1 the success colour, which the cancelled
        // choice left at 0x00AA00.
        const tyStyles s = d.Form.Styles(SomeStyles());
        QCOMPARE(s.dependencyTypeFailure, TColor(0x222222));
        QCOMPARE(s.dependencyTypeSuccess, TColor(0x00AA00));
    }

    void okAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void okAndCancel()
    {
        QFETCH(bool, ok);
        tyEnvironments lEnv = cEnv;
        tyStyles lStyles = SomeStyles();
        // Registered before ConfigEMV is called, since that call returns only once the dialog is
        // closed. Both rows make the same edits, removing "PRD" and recolouring the success bar,
        // and differ only in the button pressed at the end.
        WhenModal([ok](QWidget *w) {
            auto *f = qobject_cast<TfrmConfigEMV *>(w);
            f->findChild<QListWidget *>(u"ListBox"_s)->setCurrentRow(0);
            f->ListBoxClick();
            f->bbtActionClick(3);
            ColorDialogSetNextAnswer(0x333333);
            f->bbtColor_Click(1);
            f->findChild<QPushButton *>(ok ? u"bbtOk"_s : u"bbtCancel"_s)->click();
        });
        tyTessaroItsmInstance lInstance;
        QCOMPARE(ConfigEMV(lInstance, tyEndUser(), lEnv, lStyles), ok);
        // OK writes the edits to the caller's variables, leaving "QAS" and "DEV"; Cancel leaves
        // all three entries and the old colour.
        QCOMPARE(lEnv, ok ? cEnv.mid(1) : cEnv);
        QCOMPARE(lStyles.dependencyTypeSuccess, TColor(ok ? 0x333333 : 0x00AA00));
        QCOMPARE(lStyles.severityHigh, TColor(0x123456));
    }
};

// Widgets need a QApplication, which this macro creates. The moc include is required because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestEmvConfig)
#include "tst_emvConfig.moc"
