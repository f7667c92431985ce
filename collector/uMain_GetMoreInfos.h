#pragma once
// The information collector's window: the collector workbook shown as sheet
// tabs, and Open, Proceed (the run), Save, About and Close.
#include "collector/uGetMoreInfos_Sheets.h"
#include "collector/uSAPControlTools.h"
#include "core/uTypes.h"
#include "core/uTypesInventory.h"

#include <QWidget>
#include <functional>
#include <memory>

class QTabBar;
class TGridView;

namespace Ui {
class TfrmGetMoreInfos;
}

// A grid workbook control: the active sheet in a grid, the sheets as tabs below.
class TGridWorkbookView : public QWidget
{
    Q_OBJECT

public:
    explicit TGridWorkbookView(QWidget *pParent = nullptr);
    TGridWorkbook *WorkBook() const { return FBook; }
    TGridView *Grid() const { return FGrid; }
    QTabBar *Tabs() const { return FTabs; }

private:
    void SheetsChanged();

    TGridWorkbook *FBook;
    TGridView *FGrid;
    QTabBar *FTabs;
};

class TfrmGetMoreInfos : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmGetMoreInfos(QWidget *pParent = nullptr);
    ~TfrmGetMoreInfos() override;

    // ---- handlers ------------------------------------------------------------
    void bbtAboutClick();
    void bbtOpenClick();
    void bbtProceedClick();
    void bbtSaveClick();

    // ---- the window's routines -----------------------------------------------
    void GetTessaroItsmInstance();
    QString Decrypt(const QString &pEncriptedString);
    tyServer GetServer(const QString &pName);
    tyServer GetServer(int pServerID);

    // ---- the sheet writers (the active sheet: sheet 1 during a run) ------------
    void AddTextInWorkbook(int pC, int pR, const QString &pTxt, tyGridAlign pAlign)
    {
        FSheets.AddTextInWorkbook(pC, pR, pTxt, pAlign);
    }
    void AddErrorMessageInWorkBook(int pRow, int pCrit, const QString &pMsg)
    {
        FSheets.AddErrorMessageInWorkBook(pRow, pCrit, pMsg);
    }
    TGetMoreInfosSheets &Sheets() { return FSheets; }

    // ---- state ---------------------------------------------------------------
    TGridWorkbook *AdvGridWorkbook() const;
    TGridWorkbookView *AdvGridWorkbookView() const;
    const QString &ExcelFilename() const { return FExcelFilename; }
    const tyTessaroItsmInstance &Instance() const { return FInstance; }
    bool Running() const { return FRunning; }

    // Reads a secured-data entry (id, deciphered): the data module's call, a seam for tests.
    using tyAccountReader = std::function<tySecuredData(int pId)>;
    void SetAccountReader(tyAccountReader pReader) { FAccountReader = std::move(pReader); }

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void FormCreate();
    void FormDestroy();
    void SetBusy(bool pBusy);
    QString SheetMd5(int pSheet);
    // One run's rows.
    struct tyRun;
    void RunDatabaseRow(tyRun &pRun, int pRow, const QString &pUUID);
    void RunSapRow(tyRun &pRun, int pRow, const QString &pUUID);
    tySecuredData ReadAccount(int pRow, int pCol);
    void AnalyseInstance(tyRun &pRun, int pRow, const QString &pUUID, int pId, const tySecuredData &pSIDADM, bool pSap);
    void VersionProbe(tyRun &pRun, const QString &pUUID, int pId, const tySecuredData &pSIDADM);

    std::unique_ptr<Ui::TfrmGetMoreInfos> ui;
    tyTessaroItsmInstance FInstance;
    QString FExcelFilename;
    tyServers FServers;
    TGetMoreInfosSheets FSheets;
    tyAccountReader FAccountReader;
    bool FRunning = false;
    bool FCloseRequested = false;
};

// The collector's row keys: the number after "DTB-" or "SAP-", -1 when there is none.
int UUID2ID(const QString &pUUID);
