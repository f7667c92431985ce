/*
 * Runs two modal windows over TessaroITSM: one lists the configuration parameters, the other
 * searches for active operators who have been away too long. The entry functions at the end of
 * each section do nothing without TessaroITSM, so the windows' own methods use it unchecked. The
 * parameters window is filled before it is shown, while the operators window waits for a press on
 * Search. The grid is the shared state: the search rebuilds it, and the copy and save buttons work
 * from what it then holds. Both exports ask for a file name, write the sheet and offer to open the
 * result.
 */
#include "app/uInstanceParameters.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "app/uAppSeams.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/XlsxWriter.h"
#include "ui_uInactiveOperators.h"
#include "ui_uInstanceParameters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QScopeGuard>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {
// Gives both windows the same close button. Closing a dialog rejects it, which ends the exec loop
// in the function that opened it.
void SetCloseButton(QWidget *pDialog, QPushButton *pButton)
{
    pButton->setIcon(pDialog->style()->standardIcon(QStyle::SP_DialogCloseButton));
    ZdkConnect(pButton, &QPushButton::clicked, pDialog, &QWidget::close);
}
} // namespace

// ---- configuration parameters ---------------------------------------------------

TfrmInstanceParameters::TfrmInstanceParameters(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmInstanceParameters)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetCloseButton(this, ui->bbtClose);
    ZdkConnect(ui->BitBtn2, &QPushButton::clicked, this, &TfrmInstanceParameters::BitBtn2Click);
}

TfrmInstanceParameters::~TfrmInstanceParameters() = default;

TGridSheet *TfrmInstanceParameters::Grid() const
{
    return ui->asgParameters->Sheet();
}

void TfrmInstanceParameters::FillGrid()
{
    // The fill call is not handed the sheet, so the sheet must be set on TessaroITSM first.
    TessaroITSM->Xls_SetGrid(Grid());
    TessaroITSM->Db_Grid_Fill(u"ConfigurationParameter"_s, nullptr);
}

void TfrmInstanceParameters::BitBtn2Click()
{
    const QString lFile =
        SaveDialogExecute(this, QString(), u"ConfigurationParameter.xlsx"_s, u"Excel file (*.xlsx)|*.xlsx"_s);
    // Cancelling leaves before the grid is touched.
    if (lFile.isEmpty())
        return;
    {
        // "data" is left out of the workbook; the grid shows it again whatever happens.
        Grid()->setColumnHidden(3, true);
        // The guard runs at the end of this inner block, also when writing throws, so the column
        // is back before the question about opening the file appears.
        const auto lShowAgain = qScopeGuard([this] { Grid()->setColumnHidden(3, false); });
        TXlsxWriteOptions lOptions;
        lOptions.AllAsText = true;
        XlsxWriteSheet(*Grid(), lFile, QString(), lOptions);
    }
    AskToOpenWorkbook(this, lFile);
}

void ShowInstanceParameters(QWidget *pParent)
{
    if (!TessaroITSM)
        return;
    TfrmInstanceParameters lWindow(pParent);
    // Filled before exec, which returns only when the window is closed.
    lWindow.FillGrid();
    lWindow.exec();
}

// ---- inactive operators -----------------------------------------------------------

TfrmInactiveOperators::TfrmInactiveOperators(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmInactiveOperators)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetCloseButton(this, ui->bbtClose);
    // Each validator is owned by its box and freed with it. An empty box is still possible while
    // typing, which is why DaysOf has a fallback.
    for (QLineEdit *e : {ui->edtCreationTimestamp, ui->edtLastConnectionTimestamp})
        e->setValidator(new QIntValidator(0, 999999, e));
    ZdkConnect(ui->bbtSearch, &QPushButton::clicked, this, &TfrmInactiveOperators::bbtSearchClick);
    ZdkConnect(ui->bbtCopyEMails, &QPushButton::clicked, this, &TfrmInactiveOperators::bbtCopyEMailsClick);
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmInactiveOperators::bbtSaveClick);
}

TfrmInactiveOperators::~TfrmInactiveOperators() = default;

TGridSheet *TfrmInactiveOperators::Grid() const
{
    return ui->asgOperators->Sheet();
}

int TfrmInactiveOperators::DaysOf(const QString &pText)
{
    bool lOk = false;
    // Blanks around the number are accepted: " 90 " gives 90. A typed 0 is a valid number and
    // stays 0, while an empty box or "12a" fails the conversion and gives 180.
    const int lDays = pText.trimmed().toInt(&lOk);
    return lOk ? lDays : 180;
}

// Rebuilds the grid from nothing on each search: headings first, then one row per operator found.
// The grid is hidden meanwhile, and the guard shows it again on the way out, even when the query
// throws.
void TfrmInactiveOperators::bbtSearchClick()
{
    TGridSheet *lGrid = Grid();
    ui->asgOperators->hide();
    const auto lShow = qScopeGuard([this] { ui->asgOperators->show(); });
    int lFound = 0;
    {
        TGridUpdate lUpdate(lGrid);
        lGrid->clear();
        lGrid->setFixedRows(0);
        lGrid->setFixedCols(0);
        lGrid->setColCount(8);
        // One row for the headings; operators are appended below it.
        lGrid->setRowCount(1);
        const QStringList lTitles = {u"Last name"_s,     u"First name"_s,         u"Email"_s,
                                     u"Notes"_s,         u"Last Connection"_s,    u"Days since last cnx"_s,
                                     u"Creation Date"_s, u"Days since creation"_s};
        for (int c = 0; c < lTitles.size(); ++c)
            lGrid->setText(c, 0, lTitles.at(c));

        const int L = DaysOf(ui->edtLastConnectionTimestamp->text());
        const int C = DaysOf(ui->edtCreationTimestamp->text());
        // Read once, so that the limits and the day counts shown in the rows refer to the same
        // moment.
        const TDateTime lNow = QDateTimeToDateTime(AppNow());
        // The limits are bound as day counts, never pasted into the text.
        auto lQuery = TessaroITSM->DB_CreateQuery();
        // An operator with a last connection is judged by that date. The creation date counts only
        // for one who has never connected, so a new account is not listed before its own limit has
        // passed.
        lQuery->SetSQL(
            u"SELECT lastName, firstName, email, remarks, lastConnectionTimestamp, lastConnectionTimestampDt, "
            "creationTimestamp, creationTimestampDt\r\n"
            "FROM Operators\r\n"
            "WHERE Status = 'ACTIVE' \r\n"
            "  AND ( (lastConnectionTimestampDt < :LastConnectionLimit)\r\n"
            "   OR (lastConnectionTimestamp IS NULL AND (creationTimestampDt < :CreationLimit)) )\r\n"
            "ORDER BY LastName, FirstName"_s);
        // Dates are counted in days with the time as the fraction. With lNow 45000.75 and a limit
        // of 180 the bound value is 44820.75, so a last connection at 44800.25 is listed.
        lQuery->BindFloat("LastConnectionLimit", lNow - L);
        lQuery->BindFloat("CreationLimit", lNow - C);
        lQuery->Open();
        while (lQuery->Next()) {
            // The row count before adding is the index of the new row: 1 for the first operator,
            // as the headings take row 0.
            const int r = lGrid->rowCount();
            lGrid->addRow();
            lGrid->setText(0, r, lQuery->Value("lastName").toString());
            lGrid->setText(1, r, lQuery->Value("firstName").toString());
            lGrid->setText(2, r, lQuery->Value("email").toString());
            lGrid->setText(3, r, lQuery->Value("remarks").toString());
            const auto lDates = {std::pair{"lastConnectionTimestamp", "lastConnectionTimestampDt"},
                                 std::pair{"creationTimestamp", "creationTimestampDt"}};
            // Each pair fills two columns, the date and then its age in days: 4 and 5 for the last
            // connection, 6 and 7 for the creation.
            int c = 4;
            for (const auto &[lStamp, lDt] : lDates) {
                if (lQuery->Value(lStamp).isValid()) {
                    const double lDay = lQuery->Value(lDt).toDouble();
                    lGrid->setDateTime(c, r, lDay);
                    // The cast cuts the fraction, so only full days count: 45000.75 - 44800.25 =
                    // 200.5 shows as 200.
                    lGrid->setInteger(c + 1, r, qint64(lNow - lDay));
                }
                // Advances even when the date is missing, so the creation date stays in column 6
                // for an operator who never connected.
                c += 2;
            }
            ++lFound;
        }
        lQuery->Close();
        // The heading row is fixed only when at least one operator stands below it.
        if (lFound > 0)
            lGrid->setFixedRows(1);
        lGrid->autoSizeColumns(5);
    }
    // An empty result leaves nothing to copy or save, so both buttons are switched off until a
    // search finds someone.
    ui->bbtCopyEMails->setEnabled(lFound > 0);
    ui->bbtSave->setEnabled(lFound > 0);
}

void TfrmInactiveOperators::bbtCopyEMailsClick()
{
    const TGridSheet *lGrid = Grid();
    QStringList lAddresses;
    // Starts at 1 to skip the heading row. Operators without an address are passed over, and an
    // address held by two operators is copied twice.
    for (int r = 1; r < lGrid->rowCount(); ++r) {
        const QString lMail = lGrid->displayText(2, r).trimmed();
        if (!lMail.isEmpty())
            lAddresses << lMail;
    }
    // Claiming a copy of nothing would leave the user pasting an empty list.
    if (lAddresses.isEmpty()) {
        MessageDlg(u"No e-mail address found."_s, mtInformation, QMessageBox::Ok, this);
        return;
    }
    QGuiApplication::clipboard()->setText(lAddresses.join(u';'));
    MessageDlg(u"The list of e-mail addresses has been copied to the clipboard."_s, mtInformation, QMessageBox::Ok,
               this);
}

void TfrmInactiveOperators::bbtSaveClick()
{
    const QString lFile =
        SaveDialogExecute(this, QString(), StampedXlsxName(u"InactiveOperators_"_s), u"Excel files (*.xlsx)|*.xlsx"_s);
    if (lFile.isEmpty())
        return;
    XlsxWriteSheet(*Grid(), lFile);
    AskToOpenWorkbook(this, lFile);
}

void SearchInactiveOperators(QWidget *pParent)
{
    if (!TessaroITSM)
        return;
    TfrmInactiveOperators lWindow(pParent);
    lWindow.exec();
}
