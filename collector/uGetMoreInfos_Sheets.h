#pragma once
// What a collector run writes into its workbook: texts and a criticality per
// input row, and one result sheet per SAP control operation, made the first
// time it is needed. The main program's import recognises the result sheets by
// name and header row, so both are part of the file format. Headless: the
// window shows the workbook, the benchmark drives it alone.
#include "collector/uSAPControlTools.h"
#include "platform/GridSheet.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// One result sheet: its name, header row and the columns drawn in the record's colour.
struct tyResultSheetLayout
{
    QString Name;
    QStringList Headers; // from column 0, "UUID" and "id" included
    QVector<int> Coloured;
    bool IdAlways = false; // the id is written even when negative
    bool SkipBlankHost = false;
};

// The eight result sheets, in the order the run first writes them.
const QVector<tyResultSheetLayout> &ResultSheetLayouts();
// The layout of one sheet by name; nullptr when none.
const tyResultSheetLayout *ResultSheetLayout(const QString &pName);

class TGetMoreInfosSheets
{
public:
    explicit TGetMoreInfosSheets(TGridWorkbook *pBook) : FBook(pBook) {}

    // Column pC, row pR of the active sheet.
    void AddTextInWorkbook(int pC, int pR, const QString &pTxt, tyGridAlign pAlign);
    // Column 8 the message; column 7 the label and colour of level 1 to 5 (other levels leave it).
    void AddErrorMessageInWorkBook(int pRow, int pCrit, const QString &pMsg);

    void AddInstancePropertiesToWorkBook(const QString &pUUID, int pId,
                                         const uSAPControlTools::tyInstanceProperties &pProperties);
    void AddSystemInstanceListToWorkBook(const QString &pUUID, int pId,
                                         const uSAPControlTools::tyGetSystemInstanceList &pInstances);
    void AddProcessListToWorkBook(const QString &pUUID, int pId, const uSAPControlTools::tyGetProcessLists &pList);
    void AddVersionInfoToWorkBook(const QString &pUUID, int pId, const uSAPControlTools::tyGetVersionInfo &pVersions);
    void AddAccessPointListToWorkBook(const QString &pUUID, int pId,
                                      const uSAPControlTools::tyGetAccessPointList &pList);
    void AddABAPGetSystemWPTableToWorkBook(const QString &pUUID, int pId,
                                           const uSAPControlTools::tyABAPGetSystemWPTable &pTable);
    void AddJ2EEGetComponentListToWorkBook(const QString &pUUID, int pId,
                                           const uSAPControlTools::tyJ2EEGetComponentList &pList);
    void AddJAVACompVersionToWorkBook(const QString &pUUID, int pId, const QStringList &pVersion);

    // Before a second run: the result sheets lose their rows below the header,
    // the input sheet (pInput) its columns 1 to 3, 7 and 8 from row 2 on.
    void ClearResults(int pInput);

private:
    // The result sheet named pName (the last of that name), made with its header when missing.
    TGridSheet *ResultSheet(const tyResultSheetLayout &pLayout);
    template <class R, class F>
    void Append(const QString &pSheet, const QString &pUUID, int pId, const QVector<R> &pRecords, F pFields);
    void Pump();
    // Fits the columns to the rows from pFirst on, never narrowing them.
    static void WidenColumns(TGridSheet &pSheet, int pFirst);

    TGridWorkbook *FBook;
    QElapsedTimer FPumped;
};
