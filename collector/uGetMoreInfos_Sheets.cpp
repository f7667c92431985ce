// The collector's result sheets and the run's row messages.
#include "collector/uGetMoreInfos_Sheets.h"

#include "core/uTools.h"
#include "platform/Progress.h"

using namespace uSAPControlTools;

namespace {
// Turns the answers of a collector run into rows of a workbook. Each Add method for an answer
// hands its records to Append with a lambda for the columns from 2 on; Append finds or makes the
// sheet, writes UUID and id in columns 0 and 1, then widens the columns. Headers puts those two
// names first, so the first name passed to it is column 2, and the lambdas must follow that order.
// The two methods for input rows write to whichever sheet is active, so the caller must activate
// the right one first. Events are pumped between rows, so other handlers may run while a sheet is
// half filled.
QStringList Headers(std::initializer_list<const char *> pNames)
{
    QStringList headers{QStringLiteral("UUID"), QStringLiteral("id")};
    for (const char *n : pNames)
        headers.append(QString::fromLatin1(n));
    return headers;
}

// Each name serves as sheet title and as key into ResultSheetLayouts. A new name needs an entry
// there before it is passed to Append, which relies on finding one.
const QString cInstanceProperties = QStringLiteral("GetInstanceProperties");
const QString cSystemInstanceList = QStringLiteral("GetSystemInstanceList");
const QString cProcessList = QStringLiteral("GetProcessList");
const QString cVersionInfo = QStringLiteral("GetVersionInfo");
const QString cAccessPointList = QStringLiteral("GetAccessPointList");
const QString cWPTable = QStringLiteral("ABAPGetSystemWPTable");
const QString cComponentList = QStringLiteral("J2EEGetComponentList");
const QString cVersions = QStringLiteral("J2E_Versions");

struct tyLevel
{
    const char *Label;
    TColor Color;
};
// Indexed by level minus one: level 1 is "Very high", level 5 "Information".
constexpr tyLevel cLevels[] = {
    {"Very high", clBlack}, {"High", clRed}, {"Medium", clYellow}, {"Low", clGreen}, {"Information", clBlue}};

// The font colour is derived from the background, so the text stays readable on any record colour.
void SetColoured(TGridSheet &pSheet, int pCol, int pRow, TColor pColor)
{
    pSheet.setBackground(pCol, pRow, pColor);
    pSheet.setFontColor(pCol, pRow, GetContrastedColor(pColor));
}
} // namespace

const QVector<tyResultSheetLayout> &ResultSheetLayouts()
{
    // Built at the first call and kept for the life of the program, so pointers into it stay
    // valid. Column numbers count from 0 with UUID and id included: {7, 8} in the instance list
    // means Features and Dispstatus. The Add methods repeat these numbers in their lambdas, so
    // moving a column means changing both places.
    static const QVector<tyResultSheetLayout> layouts = {
        {cInstanceProperties, Headers({"Property", "Type", "Value"}), {}, false, false},
        {cSystemInstanceList,
         Headers({"Hostname", "InstanceNr", "http Port", "https Port", "Start Priority", "Features", "Dispstatus"}),
         {7, 8},
         false,
         true},
        {cProcessList,
         Headers({"PID", "Name", "Description", "TextStatus", "Dispstatus", "StartTime", "ElapsedTime"}),
         {5, 6},
         false,
         false},
        {cVersionInfo, Headers({"Filename", "VersionInfo", "Time"}), {}, false, false},
        {cAccessPointList, Headers({"Address", "Port", "Protocol", "Processname", "Active"}), {}, false, false},
        {cWPTable,
         Headers({"Instance", "No", "Type", "Pid", "Status", "Reason", "Start", "Err", "Sem", "Cpu", "Time", "Program",
                  "Client", "User", "Action", "Table"}),
         {},
         false,
         false},
        {cComponentList,
         Headers({"Type", "Name", "Startup Mode", "Status", "Color", "Expected Status"}),
         {5, 6},
         true,
         false},
        {cVersions, Headers({"Version"}), {}, true, false},
    };
    return layouts;
}

const tyResultSheetLayout *ResultSheetLayout(const QString &pName)
{
    // The comparison is exact, case included; a sheet whose name differs only in case is not a
    // result sheet.
    for (const tyResultSheetLayout &l : ResultSheetLayouts())
        if (l.Name == pName)
            return &l;
    return nullptr;
}

void TGetMoreInfosSheets::AddTextInWorkbook(int pC, int pR, const QString &pTxt, tyGridAlign pAlign)
{
    TGridSheet *sheet = FBook->grid();
    sheet->setText(pC, pR, pTxt);
    sheet->setAlignment(pC, pR, pAlign);
}

void TGetMoreInfosSheets::AddErrorMessageInWorkBook(int pRow, int pCrit, const QString &pMsg)
{
    TGridSheet *sheet = FBook->grid();
    sheet->setText(8, pRow, pMsg);
    sheet->setAlignment(8, pRow, tyGridAlign::Left);
    // Level 3, for example, takes cLevels[2]: "Medium" on yellow.
    if (pCrit >= 1 && pCrit <= 5) {
        sheet->setText(7, pRow, QString::fromLatin1(cLevels[pCrit - 1].Label));
        sheet->setBackground(7, pRow, cLevels[pCrit - 1].Color);
    }
    // The background is read back from the cell because for a level outside 1 to 5 it is whatever
    // was there before.
    sheet->setFontColor(7, pRow, GetContrastedColor(sheet->background(7, pRow)));
    sheet->setAlignment(7, pRow, tyGridAlign::Center);
}

TGridSheet *TGetMoreInfosSheets::ResultSheet(const tyResultSheetLayout &pLayout)
{
    for (int i = FBook->sheetCount() - 1; i >= 0; --i)
        if (FBook->sheetName(i) == pLayout.Name)
            return FBook->sheet(i);
    TGridSheet *sheet = FBook->addSheet(pLayout.Name);
    sheet->setColCount(int(pLayout.Headers.size()));
    // One row, the header alone. Append sees that count as its first new row and knows from it
    // that the columns have not been fitted yet.
    sheet->setRowCount(1);
    for (int c = 0; c < pLayout.Headers.size(); ++c)
        sheet->setText(c, 0, pLayout.Headers[c]);
    return sheet;
}

void TGetMoreInfosSheets::Pump()
{
    // Often enough to repaint the progress window, seldom enough not to cost.
    if (!FPumped.isValid() || FPumped.elapsed() >= 50) {
        PumpEvents();
        FPumped.start();
    }
}

template <class R, class F>
void TGetMoreInfosSheets::Append(const QString &pSheet, const QString &pUUID, int pId, const QVector<R> &pRecords,
                                 F pFields)
{
    // No records, no sheet: an empty answer leaves the workbook as it was.
    if (pRecords.isEmpty())
        return;
    const tyResultSheetLayout &layout = *ResultSheetLayout(pSheet);
    TGridSheet *sheet = ResultSheet(layout);
    // The row count before appending is the index of the first new row, 1 on a sheet with only its
    // header.
    const int first = sheet->rowCount();
    {
        TGridUpdate update(sheet);
        for (const R &r : pRecords) {
            // Must be read before addRow, while the count still equals the index of the row about
            // to be added.
            const int row = sheet->rowCount();
            sheet->addRow();
            sheet->setText(0, row, pUUID);
            // A negative id, such as UUID2ID gives for an unusable UUID, leaves the cell empty,
            // except on the two sheets whose layout sets IdAlways; there the -1 itself is written.
            if (pId >= 0 || layout.IdAlways)
                sheet->setInteger(1, row, pId);
            pFields(*sheet, row, r);
            Pump();
        }
        sheet->setFixedCols(2);
        sheet->setFixedRows(1);
        WidenColumns(*sheet, first);
    }
}

void TGetMoreInfosSheets::WidenColumns(TGridSheet &pSheet, int pFirst)
{
    // Rows are only ever appended, so the columns fit their contents when they
    // fit the new rows as well: measuring the whole sheet at every answer
    // would grow with the square of its rows.
    if (pFirst <= 1) {
        pSheet.autoSizeColumns(5);
        return;
    }
    for (int c = 0; c < pSheet.colCount(); ++c) {
        int longest = -1;
        int length = -1;
        // Measuring text in pixels is the costly part, so the characters are counted first and
        // just one cell per column is measured. With lengths 4, 9 and 9 the second row is taken,
        // as a later equal does not replace it. Cells that are neither text nor integer count as
        // 0.
        for (int r = pFirst; r < pSheet.rowCount(); ++r) {
            const TGridCell &cell = pSheet.cell(c, r);
            const int l = cell.Kind == tyGridKind::Text      ? int(cell.Text.size())
                          : cell.Kind == tyGridKind::Integer ? int(QString::number(cell.Int).size())
                                                             : 0;
            if (l > length) {
                length = l;
                longest = r;
            }
        }
        if (longest < 0)
            continue;
        // The margin of 5 matches the one given to autoSizeColumns, so both ways of fitting agree.
        const int width = TGridSheet::textWidth(pSheet.displayText(c, longest), pSheet.style(c, longest)) + 5;
        if (width > pSheet.colWidth(c))
            pSheet.setColWidth(c, width);
    }
}

void TGetMoreInfosSheets::AddInstancePropertiesToWorkBook(const QString &pUUID, int pId,
                                                          const tyInstanceProperties &pProperties)
{
    Append(cInstanceProperties, pUUID, pId, pProperties, [](TGridSheet &s, int row, const tyInstanceProperty &r) {
        s.setText(2, row, r.Property_);
        s.setText(3, row, r.Propertytype);
        s.setText(4, row, r.Value);
    });
}

void TGetMoreInfosSheets::AddSystemInstanceListToWorkBook(const QString &pUUID, int pId,
                                                          const tyGetSystemInstanceList &pInstances)
{
    // An entry without a host name has no row; the sheet is still made.
    tyGetSystemInstanceList kept;
    for (const uSAPControlTools::tySAPInstance &i : pInstances)
        if (!i.hostname.trimmed().isEmpty())
            kept.append(i);
    // Append makes no sheet for an empty list, so it is made here when the filter removed every
    // entry. Two instances with blank host names leave a sheet with just its header; an answer
    // with no instances at all leaves none.
    if (kept.isEmpty() && !pInstances.isEmpty())
        ResultSheet(*ResultSheetLayout(cSystemInstanceList));
    Append(cSystemInstanceList, pUUID, pId, kept, [](TGridSheet &s, int row, const uSAPControlTools::tySAPInstance &r) {
        s.setText(2, row, r.hostname);
        s.setInteger(3, row, r.instanceNr);
        s.setInteger(4, row, r.httpPort);
        s.setInteger(5, row, r.httpsPort);
        s.setText(6, row, r.startPriority);
        s.setText(7, row, r.features);
        s.setText(8, row, r.Dispstatus);
        // Features and Dispstatus both take the colour of the instance.
        SetColoured(s, 7, row, r.Color);
        SetColoured(s, 8, row, r.Color);
    });
}

void TGetMoreInfosSheets::AddProcessListToWorkBook(const QString &pUUID, int pId, const tyGetProcessLists &pList)
{
    Append(cProcessList, pUUID, pId, pList, [](TGridSheet &s, int row, const tyGetProcessList &r) {
        s.setInteger(2, row, r.PID);
        s.setText(3, row, r.Name);
        s.setText(4, row, r.Description);
        s.setText(5, row, r.TextStatus);
        s.setText(6, row, r.Dispstatus);
        s.setText(7, row, r.StartTime);
        s.setText(8, row, r.ElapsedTime);
        SetColoured(s, 5, row, r.Color);
        SetColoured(s, 6, row, r.Color);
    });
}

void TGetMoreInfosSheets::AddVersionInfoToWorkBook(const QString &pUUID, int pId, const tyGetVersionInfo &pVersions)
{
    Append(cVersionInfo, pUUID, pId, pVersions, [](TGridSheet &s, int row, const tyInstanceVersionInfo &r) {
        s.setText(2, row, r.Filename);
        s.setText(3, row, r.VersionInfo);
        s.setText(4, row, r.Time);
    });
}

void TGetMoreInfosSheets::AddAccessPointListToWorkBook(const QString &pUUID, int pId, const tyGetAccessPointList &pList)
{
    Append(cAccessPointList, pUUID, pId, pList, [](TGridSheet &s, int row, const tyAccessPoint &r) {
        s.setText(2, row, r.Address);
        s.setInteger(3, row, r.Port);
        s.setText(4, row, r.Protocol);
        s.setText(5, row, r.Processname);
        s.setText(6, row, r.Active);
    });
}

void TGetMoreInfosSheets::AddABAPGetSystemWPTableToWorkBook(const QString &pUUID, int pId,
                                                            const tyABAPGetSystemWPTable &pTable)
{
    Append(cWPTable, pUUID, pId, pTable, [](TGridSheet &s, int row, const tySystemWorkProcess &r) {
        s.setText(2, row, r.Instance);
        s.setInteger(3, row, r.No);
        s.setText(4, row, r.Typ);
        s.setInteger(5, row, r.Pid);
        // Twelve texts in header order, filling columns 6 (Status) to 17 (Table). Pointers avoid
        // copying the strings; an entry added or moved here shifts all later columns against the
        // header.
        const QString *texts[] = {&r.Status, &r.Reason,   &r.Start,  &r.Err,  &r.Sem,    &r.Cpu,
                                  &r.Time,   &r.Program_, &r.Client, &r.User, &r.Action, &r.Table};
        int col = 6;
        for (const QString *t : texts)
            s.setText(col++, row, *t);
    });
}

void TGetMoreInfosSheets::AddJ2EEGetComponentListToWorkBook(const QString &pUUID, int pId,
                                                            const tyJ2EEGetComponentList &pList)
{
    Append(cComponentList, pUUID, pId, pList, [](TGridSheet &s, int row, const tyJ2EEComponentInfo &r) {
        s.setText(2, row, r.type_);
        s.setText(3, row, r.name_);
        s.setText(4, row, r.startupmode);
        s.setText(5, row, r.status);
        s.setText(6, row, r.dispstatus);
        s.setText(7, row, r.expectedstatus);
        SetColoured(s, 5, row, r.Color);
        SetColoured(s, 6, row, r.Color);
    });
}

void TGetMoreInfosSheets::AddJAVACompVersionToWorkBook(const QString &pUUID, int pId, const QStringList &pVersion)
{
    // The iterator pair builds a QVector<QString>, the argument type from which Append deduces its
    // record type.
    Append(cVersions, pUUID, pId, QVector<QString>(pVersion.begin(), pVersion.end()),
           [](TGridSheet &s, int row, const QString &r) { s.setText(2, row, r); });
}

void TGetMoreInfosSheets::ClearResults(int pInput)
{
    // Sheets are recognised by name; others are left alone. They are emptied and not removed, so
    // the tabs keep their places and the next Append treats each one as new again.
    for (int i = 0; i < FBook->sheetCount(); ++i)
        if (ResultSheetLayout(FBook->sheetName(i)) && FBook->sheet(i)->rowCount() > 1)
            FBook->sheet(i)->setRowCount(1);
    TGridSheet *input = FBook->sheet(pInput);
    TGridUpdate update(input);
    // Rows 0 and 1 are kept whole. The column check lets an input sheet with fewer than nine
    // columns through.
    for (int r = 2; r < input->rowCount(); ++r)
        for (int c : {1, 2, 3, 7, 8})
            if (c < input->colCount()) {
                input->clearCell(c, r);
                if (c >= 7)
                    input->setStyle(c, r, TGridStyle()); // the level colour goes with its label
            }
}
