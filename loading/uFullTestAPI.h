#pragma once
// The developer's harness: one button per service call, store save or grid
// filler, run against the current instance, the results kept in the window.
// It changes the store only through its save buttons.
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesMonitoring.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TGridView;
class TLoadingBar;

namespace Ui {
class TfrmFullTestAPI;
}

class TfrmFullTestAPI : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFullTestAPI(QWidget *pParent = nullptr);
    ~TfrmFullTestAPI() override;

    // The export id of an export text "name (id)": the text after the first " (" without
    // its last character; false when that is not a number.
    static bool ExportIdOf(const QString &pText, int &pId);
    // The name of an export text: what stands before the first " (".
    static QString ExportNameOf(const QString &pText);

    // Selects the card of a menu tag (other tags do nothing).
    void ShowCard(int pTag);
    // The card of a tag, nullptr when there is none.
    QWidget *CardOf(int pTag) const { return FCards.value(pTag); }

    // The workbook import the "XLS_Import_50_Checks_2025_9" button runs on a chosen file;
    // the button stays disabled until the program sets one.
    using tyWorkbookImport = std::function<void(const QString &pFile)>;
    static void SetWorkbookImport(tyWorkbookImport pImport);
    // Tests: the check id the next "GetCheck" input box answers (empty: the box is shown).
    static void SetNextCheckIdAnswer(const QString &pAnswer);

    tyConfigurationParameters FConfigurationParameters;
    tyObjects FObjects;
    tyExportResult FExport;
    tyOrganizations FOrganizations;
    tyOperators FOperators;
    tyTeams FTeams;
    tyEndUsers FEndUsers;
    tyDepartments FDepartments;
    tyDatabases FDatabases;
    tyChecks FChecks;
    tyCheck FCheck;

private:
    QWidget *AddCard(int pTag, const QString &pTitle);
    QPushButton *AddButton(QWidget *pCard, const QString &pCaption, std::function<void()> pClick, int pTag = 0);
    QListWidget *AddCheckList(QVBoxLayout *pLayout, const QString &pName, QWidget *pCard);
    TGridView *AddGrid(QWidget *pParent, const QString &pName);
    void BuildMenu();
    void BuildCards();

    void Info(const QString &pText);
    void Error(const QString &pText);
    // Runs pRun on every ticked item of pList (by index) with the progress bar; false when none is ticked.
    bool ForTicked(QListWidget *pList, const std::function<void(int)> &pRun);
    void Fill(TGridView *pGrid, const std::function<void()> &pFill);
    void DbGridFill(TGridView *pGrid, const QString &pTable);

    void bbtListOrganizationsClick();
    void bbtGetOrganizationByNameClick();
    void bbtListTeamsClick();
    void bbtGetTeamInfosClick();
    void bbtGetObjectsClick();
    void bbtListExportsClick();
    void bbtGetParametersClick();
    void bbtExecuteExportClick();
    void bbtDb_SaveChecksClick();
    void bbtXLS_Import_50Click();
    void bbtListDatabasesFromOrganizationClick();
    void bbtGetDatabaseClick();
    void bbtGetCheckClick();
    void bbtFavorites_SaveClick();
    void bbtFavorites_GetClick();
    // The export id of the chosen export, after its messages; false when there is none.
    bool ChosenExport(int &pId);

    std::unique_ptr<Ui::TfrmFullTestAPI> ui;
    std::unique_ptr<TLoadingBar> FBar;
    QHash<int, QWidget *> FCards;
    QComboBox *cbExports = nullptr;
    QListWidget *lbxParameters = nullptr;
    QComboBox *cbOrganization = nullptr;
    QComboBox *cbModule = nullptr;
    QComboBox *cbType = nullptr;
    QListWidget *chklbxOrganizations = nullptr;
    QListWidget *chklbxTeams = nullptr;
    QListWidget *chklbxDatabase = nullptr;
    QTabWidget *pcOrganizations = nullptr;
    QTabWidget *pcTeams = nullptr;
    QPushButton *bbtDb_UpdateCheck = nullptr;
    QPushButton *bbtXLS_Import_50 = nullptr;
    TGridView *asgEndUsers = nullptr;
    TGridView *asgChecks = nullptr;
    TGridView *asgOperators = nullptr;
    TGridView *asgDepartment = nullptr;
    TGridView *asgObjects = nullptr;
    TGridView *asgOrganizations = nullptr;
    TGridView *asgTeam = nullptr;
    TGridView *asgConfigurationParameters = nullptr;
    TGridView *asgChecksTable = nullptr;
};

// Opens the harness modally (the import menu's "Test API (Debug)").
void FullTestAPI();
