/*
 * Turns an ITSM instance plus lists of database and SAP rows into a two-sheet workbook, and reads
 * such a workbook back. CollectorWorkbook_Write goes through CollectorWorkbook_Build, which fills
 * the settings sheet and then the request sheet. CollectorWorkbook_Load reads a file and lets
 * CollectorWorkbook_Check accept or reject it; the caller then hands the sheets to
 * CollectorWorkbook_Instance and CollectorWorkbook_Rows. Both directions share the label order,
 * the column constants and the first data row, so a layout change must be made on both sides. The
 * passphrase used for reading must be the one used for building.
 */
#include "core/uCollectorWorkbook.h"

#include "core/uSheetFingerprint.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QStringList>

namespace {

// The position is the contract: entry i labels the value in grid row 2 + i. The value list in
// BuildSettings and the indexes 0 to 7 in CollectorWorkbook_Instance follow the same order.
const QStringList &SettingsLabels()
{
    static const QStringList lLabels = {
        QStringLiteral("Guid"),     QStringLiteral("DisplayName"), QStringLiteral("SaaS"),
        QStringLiteral("Instance"), QStringLiteral("ClientID"),    QStringLiteral("ClientSecret"),
        QStringLiteral("Username"), QStringLiteral("Password"),
    };
    return lLabels;
}

struct tyRequestHeader
{
    QString Top;
    QString Bottom; // empty: the top text is merged over both header rows
};

// The index in this list is the grid column, so the kCol constants must move with it. ABAP and
// JAVA alone have a second text, SIDADM, below the first.
const QVector<tyRequestHeader> &RequestHeaders()
{
    static const QVector<tyRequestHeader> lHeaders = {
        {QStringLiteral("UUID"), {}},
        {QStringLiteral("Description"), {}},
        {QStringLiteral("Hostname"), {}},
        {QStringLiteral("Inst#"), {}},
        {QStringLiteral("SIDADM"), {}},
        {QStringLiteral("ABAP"), QStringLiteral("SIDADM")},
        {QStringLiteral("JAVA"), QStringLiteral("SIDADM")},
        {QStringLiteral("Result"), {}},
        {QStringLiteral("Remarks"), {}},
    };
    return lHeaders;
}

// Columns and rows count from 0: column 4 is E in the spreadsheet and row 2 is its row 3.
constexpr int kColUuid = 0;
constexpr int kColSidAdm = 4;
constexpr int kColAbap = 5;
constexpr int kColJava = 6;
constexpr int kFirstDataRow = 2;
// Two header rows plus eight settings; the last value lands in row 2 + 7 = 9.
constexpr int kSettingsRows = 10;

// Counterpart of AccountId, which reads the empty cell as -1. An id of 0 therefore comes back as
// -1.
void SetAccount(TGridSheet &pSheet, int pCol, int pRow, int pId)
{
    // 0 and -1 both mean "no account": the cell stays empty.
    if (pId >= 1)
        pSheet.setInteger(pCol, pRow, pId);
}

void BuildSettings(TGridSheet &pSheet, const tyTessaroItsmInstance &pInst, const QByteArray &pPassphrase)
{
    TGridUpdate lUpdate(&pSheet);
    pSheet.clear();
    pSheet.setColCount(2);
    pSheet.setRowCount(kSettingsRows);
    pSheet.setText(0, 0, QStringLiteral("Variable"));
    pSheet.setText(1, 0, QStringLiteral("Value"));
    // One column wide and two rows high. The expected fingerprint counts each header text twice
    // because of this merge, so dropping it would make the check fail.
    pSheet.mergeCells(0, 0, 1, 2);
    pSheet.mergeCells(1, 0, 1, 2);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            pSheet.setAlignment(c, r, tyGridAlign::Center);
    const QStringList lValues = {
        pInst.Guid,     pInst.DisplayName, pInst.SaaS ? QStringLiteral("-1") : QStringLiteral("0"),
        pInst.Instance, pInst.ClientID,    pInst.ClientSecret,
        pInst.Username, pInst.Password,
    };
    for (int i = 0; i < lValues.size(); ++i) {
        pSheet.setText(0, kFirstDataRow + i, SettingsLabels()[i]);
        // An empty result leaves the value cell unset, but its label and row remain, so the later
        // values keep their positions.
        const QString lStored = Cipher::encrypt(lValues[i], pPassphrase);
        if (!lStored.isEmpty())
            pSheet.setText(1, kFirstDataRow + i, lStored);
    }
    pSheet.setFixedRows(2);
    pSheet.autoSizeColumns(5);
}

// Fills in just the uuid and the account cells; Description, Hostname, Inst#, Result and Remarks
// stay empty. The lists decide the columns used, as the Kind of a row is not looked at.
void BuildRequest(TGridSheet &pSheet, const tyCollectorRows &pDatabases, const tyCollectorRows &pSaps)
{
    TGridUpdate lUpdate(&pSheet);
    pSheet.clear();
    const auto &lHeaders = RequestHeaders();
    pSheet.setColCount(int(lHeaders.size()));
    // Two databases and three SAP systems give 2 + 5 = 7 rows: databases in 2 and 3, SAP systems
    // in 4 to 6.
    pSheet.setRowCount(kFirstDataRow + int(pDatabases.size() + pSaps.size()));
    for (int c = 0; c < lHeaders.size(); ++c) {
        pSheet.setText(c, 0, lHeaders[c].Top);
        if (lHeaders[c].Bottom.isEmpty())
            pSheet.mergeCells(c, 0, 1, 2);
        else
            pSheet.setText(c, 1, lHeaders[c].Bottom);
        pSheet.setAlignment(c, 0, tyGridAlign::Center);
        pSheet.setAlignment(c, 1, tyGridAlign::Center);
    }
    int lRow = kFirstDataRow;
    // Covers columns 0 to 4, which both kinds of row align alike; columns 5 to 8 differ and are
    // set in each loop.
    const auto AlignCommon = [&pSheet](int pRow) {
        pSheet.setAlignment(0, pRow, tyGridAlign::Center);
        pSheet.setAlignment(1, pRow, tyGridAlign::Right);
        pSheet.setAlignment(2, pRow, tyGridAlign::Right);
        pSheet.setAlignment(3, pRow, tyGridAlign::Center);
        pSheet.setAlignment(4, pRow, tyGridAlign::Center);
    };
    for (const tyCollectorRow &lDb : pDatabases) {
        pSheet.setText(kColUuid, lRow, lDb.Uuid);
        SetAccount(pSheet, kColSidAdm, lRow, lDb.SidAdm);
        AlignCommon(lRow);
        for (int c = 5; c <= 8; ++c)
            pSheet.setAlignment(c, lRow, tyGridAlign::Left);
        ++lRow;
    }
    // lRow carries on from the database loop. The uuid is written unchanged, so it must start with
    // "SAP" for CollectorWorkbook_Rows to recognise it.
    for (const tyCollectorRow &lSap : pSaps) {
        pSheet.setText(kColUuid, lRow, lSap.Uuid);
        SetAccount(pSheet, kColAbap, lRow, lSap.AbapSidAdm);
        SetAccount(pSheet, kColJava, lRow, lSap.JavaSidAdm);
        AlignCommon(lRow);
        for (int c = 5; c <= 7; ++c)
            pSheet.setAlignment(c, lRow, tyGridAlign::Center);
        pSheet.setAlignment(8, lRow, tyGridAlign::Right);
        ++lRow;
    }
    // An empty request has exactly the two header rows; they are fixed only when a data row
    // follows.
    if (pSheet.rowCount() > kFirstDataRow)
        pSheet.setFixedRows(2);
    pSheet.autoSizeColumns(5);
}

// "12" gives 12, while "0", "-5", "abc", an empty cell or a number too large for int gives -1. The
// row is not checked here: the caller keeps it below rowCount.
int AccountId(const TGridSheet &pSheet, int pCol, int pRow)
{
    if (pCol >= pSheet.colCount())
        return -1;
    const QString lText = TrimControls(pSheet.displayText(pCol, pRow));
    bool lOk = false;
    const int lId = lText.toInt(&lOk);
    return lOk && lId >= 1 ? lId : -1;
}

} // namespace

// Database(12, 5) gives the uuid "DTB-12", from which CollectorWorkbook_IdOf gets 12 back. Row
// stays -1.
tyCollectorRow tyCollectorRow::Database(int pDbId, int pSidAdm)
{
    tyCollectorRow r;
    r.Kind = tyCollectorKind::Database;
    r.Uuid = QStringLiteral("DTB-%1").arg(pDbId);
    r.SidAdm = pSidAdm;
    return r;
}

tyCollectorRow tyCollectorRow::Sap(const QString &pUuid, int pAbapSidAdm, int pJavaSidAdm)
{
    tyCollectorRow r;
    r.Kind = tyCollectorKind::Sap;
    r.Uuid = pUuid;
    r.AbapSidAdm = pAbapSidAdm;
    r.JavaSidAdm = pJavaSidAdm;
    return r;
}

QString CollectorWorkbook_FileName(const QString &pOrganizationName)
{
    QString lName = pOrganizationName;
    lName.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("GetMoreInfos_") + lName + QStringLiteral(".xlsx");
}

QString CollectorSettingsFingerprint()
{
    // Both header cells are merged over two rows: each text counts twice.
    return SheetFingerprintOf(kCollectorSettingsSheet, {QStringLiteral("Variable"), QStringLiteral("Value"),
                                                        QStringLiteral("Variable"), QStringLiteral("Value")});
}

void CollectorWorkbook_Build(TGridWorkbook &pBook, const tyTessaroItsmInstance &pInst,
                             const tyCollectorRows &pDatabases, const tyCollectorRows &pSaps,
                             const QByteArray &pPassphrase)
{
    // A book that already has these two sheets in this order keeps its sheet objects, which are
    // cleared and refilled; any other book is emptied first.
    if (pBook.sheetCount() != 2 || pBook.sheetName(0) != kCollectorSettingsSheet ||
        pBook.sheetName(1) != kCollectorRequestSheet) {
        pBook.clear();
        pBook.addSheet(kCollectorSettingsSheet);
        pBook.addSheet(kCollectorRequestSheet);
    }
    BuildSettings(*pBook.sheet(0), pInst, pPassphrase);
    BuildRequest(*pBook.sheet(1), pDatabases, pSaps);
    pBook.setActiveSheet(1);
}

void CollectorWorkbook_Write(const QString &pFile, const tyTessaroItsmInstance &pInst,
                             const tyCollectorRows &pDatabases, const tyCollectorRows &pSaps,
                             const QByteArray &pPassphrase)
{
    TGridWorkbook lBook;
    CollectorWorkbook_Build(lBook, pInst, pDatabases, pSaps, pPassphrase);
    XlsxWriteWorkbook(lBook, pFile);
}

// The count comes first because sheet(1) is used below. The first mismatch decides the result, and
// further sheets are ignored. The sheet name goes into the fingerprint along with the sheet.
tyCollectorCheck CollectorWorkbook_Check(const TGridWorkbook &pBook)
{
    if (pBook.sheetCount() < 2)
        return tyCollectorCheck::MissingSheet;
    if (SheetFingerprint(*pBook.sheet(0), pBook.sheetName(0)) != CollectorSettingsFingerprint())
        return tyCollectorCheck::SettingsLayout;
    if (SheetFingerprint(*pBook.sheet(1), pBook.sheetName(1)) != kCollectorRequestFingerprint)
        return tyCollectorCheck::RequestLayout;
    return tyCollectorCheck::Ok;
}

QString CollectorWorkbook_CheckText(tyCollectorCheck pCheck)
{
    switch (pCheck) {
    case tyCollectorCheck::Ok:
        return {};
    case tyCollectorCheck::MissingSheet:
        return QStringLiteral("The workbook must hold the sheets \"%1\" and \"%2\".")
            .arg(kCollectorSettingsSheet, kCollectorRequestSheet);
    case tyCollectorCheck::SettingsLayout:
        return QStringLiteral("The first sheet is not the \"%1\" settings sheet of a collector workbook.")
            .arg(kCollectorSettingsSheet);
    case tyCollectorCheck::RequestLayout:
        return QStringLiteral("The second sheet is not the \"%1\" request sheet of a collector workbook.")
            .arg(kCollectorRequestSheet);
    }
    return {};
}

// Goes by position and does not compare the labels. A missing row or column counts as empty text,
// so the list still gets eight entries and index 7 stays valid.
tyTessaroItsmInstance CollectorWorkbook_Instance(const TGridSheet &pSettings, const QByteArray &pPassphrase)
{
    QStringList lValues;
    for (int i = 0; i < SettingsLabels().size(); ++i) {
        const int lRow = kFirstDataRow + i;
        const QString lStored =
            lRow < pSettings.rowCount() && pSettings.colCount() > 1 ? pSettings.displayText(1, lRow) : QString();
        lValues.append(Cipher::decrypt(lStored, pPassphrase));
    }
    tyTessaroItsmInstance lInst;
    lInst.Guid = lValues[0];
    lInst.DisplayName = lValues[1];
    lInst.SaaS = lValues[2] == QStringLiteral("-1");
    lInst.Instance = lValues[3];
    lInst.ClientID = lValues[4];
    lInst.ClientSecret = lValues[5];
    lInst.Username = lValues[6];
    lInst.Password = lValues[7];
    return lInst;
}

// "SAP-7" gives 7, but "SAP-7-3" gives -1, because "7-3" after the first hyphen is no number.
int CollectorWorkbook_IdOf(const QString &pUuid)
{
    const qsizetype lDash = pUuid.indexOf(QLatin1Char('-'));
    if (lDash < 0)
        return -1;
    bool lOk = false;
    const int lId = TrimControls(pUuid.mid(lDash + 1)).toInt(&lOk);
    return lOk ? lId : -1;
}

tyCollectorRows CollectorWorkbook_Rows(const TGridSheet &pRequest)
{
    tyCollectorRows lRows;
    if (pRequest.colCount() == 0)
        return lRows;
    // Rows of neither kind are appended too, as Other, so the result has rowCount - 2 entries when
    // there are data rows, and Row leads back to the grid.
    for (int r = kFirstDataRow; r < pRequest.rowCount(); ++r) {
        tyCollectorRow lRow;
        lRow.Row = r;
        lRow.Uuid = pRequest.displayText(kColUuid, r);
        if (lRow.Uuid.startsWith(QStringLiteral("DTB"))) {
            lRow.Kind = tyCollectorKind::Database;
            lRow.SidAdm = AccountId(pRequest, kColSidAdm, r);
        } else if (lRow.Uuid.startsWith(QStringLiteral("SAP"))) {
            lRow.Kind = tyCollectorKind::Sap;
            lRow.AbapSidAdm = AccountId(pRequest, kColAbap, r);
            lRow.JavaSidAdm = AccountId(pRequest, kColJava, r);
        }
        lRows.append(lRow);
    }
    return lRows;
}

std::unique_ptr<TGridWorkbook> CollectorWorkbook_Load(const QString &pFile)
{
    auto lBook = std::make_unique<TGridWorkbook>();
    TXlsxReader lReader(pFile);
    lReader.loadWorkbook(*lBook);
    // Checked before the book is handed out: on a throw the unique_ptr frees it and the caller
    // receives nothing.
    const tyCollectorCheck lCheck = CollectorWorkbook_Check(*lBook);
    if (lCheck != tyCollectorCheck::Ok)
        throw EFileError(QStringLiteral("%1: %2").arg(pFile, CollectorWorkbook_CheckText(lCheck)));
    return lBook;
}
