#pragma once
// The workbench's main window: six tab pages of buttons told apart by their
// tag and handled by one dispatcher, the instance and theme boxes, the
// settings record and the stored-secret cipher.
#include "app/uAppTypes.h"
#include "core/uTypesMonitoring.h"
#include "platform/Cipher.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class TGridSheet;
class TGridWorkbook;
class QMenu;
class QTimer;

namespace Ui {
class TfrmMain;
}

class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *pParent = nullptr);
    ~TfrmMain() override;

    static QString ApplicationTitle() { return QStringLiteral("Zendrak's Tessaro ITSM tool"); }
    // True when pPath names an existing tickets-configuration file (".tkt", any case).
    static bool IsTicketsConfigurationFile(const QString &pPath);
    // The unattended late-tickets mail, run by the start timer; comes with the tickets windows.
    using tyMailTicketsAuto = std::function<void(const QString &pFile)>;
    static void SetMailTicketsAuto(tyMailTicketsAuto pRun);
    // What the start timer does with the program's arguments (the program's own path first).
    void RunCommandLine(const QStringList &pArguments);

    // Settings file.
    void ReadConfig();
    void SaveConfig();
    // Stored-secret cipher.
    QString Encrypt(const QString &pClearString);
    QString Decrypt(const QString &pEncriptedString);
    // False when the passphrase is missing or wrong: stored secrets read as absent and are kept as stored.
    bool SecretsReadable() const;
    const Cipher::TPassphraseStatus &PassphraseStatus() const { return FPassphrase; }
    // Makes the passphrase ready (created when none exists and nothing is enciphered yet);
    // EFileError when it is missing or wrong.
    void EnsurePassphrase();

    void FillcbInstance();
    void ActivateApiButtons();
    bool CanShowMetrics();

    QComboBox *cbInstance() const;
    // A tab's own handler of the buttons with tag pTag (the button pressed as
    // argument), for tabs whose code lives in their own library.
    using tyTagHandler = std::function<void(QWidget *pButton)>;
    void SetTagHandler(int pTag, tyTagHandler pHandler);
    const QString &Theme() const { return FTheme; }

    tyConfig FConfig;

    // Drop-down and context menus; their entries are handled by the windows they open.
    QMenu *pmAbout = nullptr;
    QMenu *pmSubject = nullptr;
    QMenu *pmImport = nullptr;
    QMenu *pmExport = nullptr;
    QMenu *pmDbTools = nullptr;
    QMenu *pmMaintenanceRefresh = nullptr;

    // Checks view: the workbook last opened and the rows the grid shows.
    QString FCurrentFile;
    tyChecks FChecks;
    // After an attempt to open a checks workbook: "Save" follows pEnabled.
    void SetButonsStatus(bool pEnabled);
    // Imports pFiles in order through the hidden workbook, then names the sheets no
    // layout recognised; a file that fails stops the ones after it.
    void ImportWorkbooks(const QStringList &pFiles);

    // The hidden grid and workbook the menu exports fill and write.
    TGridSheet *AdvStringGrid_TessaroITSM = nullptr;
    TGridWorkbook *AdvGridWorkbook_TessaroITSM = nullptr;

protected:
    void showEvent(QShowEvent *pEvent) override;

private slots:
    void bbtButonClick();
    void cbInstanceChange(int pIndex);
    void cbThemeChange(int pIndex);
    void tmrAutoTimer();
    void mnuLibrairiesClick();
    void mnuExpClick(QAction *pAction);
    void mnuImportClick();
    void mnuImportExcel_MD5Click();
    void mnuDbToolsClick(QAction *pAction);
    void cbHyperlinksChange(int pIndex);

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CreateMenus();
    void CreateExportTargets();
    void ConnectImportEntries();
    void ChecksOpen();
    void ChecksSave();
    // Tells the user which sheets of pFile no layout recognised.
    void ReportUnknownSheets(const QStringList &pReport);
    // The windows of the tags not handled in the dispatcher itself (uMain_Windows.cpp).
    bool OpenWindowByTag(int pTag);
    void ConnectDbTools();
    void ApplyTheme(const QString &pName);
    void DropDown(QMenu *pMenu, QWidget *pButton);
    void RunMailTicketsAuto(const QString &pFile);
    QString SettingsFile(bool pForWriting) const;

    std::unique_ptr<Ui::TfrmMain> ui;
    bool FInit = false;
    bool FShown = false;
    QString FTheme;
    QStringList FslOrganizations;
    QHash<int, tyTagHandler> FTagHandlers;
    QTimer *tmrAuto = nullptr;
    // Read with the settings; Ready once a passphrase is found or made.
    Cipher::TPassphraseStatus FPassphrase;
    // Guid -> the stored form of a secret that could not be deciphered.
    QHash<QString, QString> FUnreadSecrets;
};

// The program's main window.
extern TfrmMain *frmMain;
