/*
 * Collects three choices (a vault organization, one of its vaults and an end user's e-mail
 * address) and writes them, with the values of the current instance, as enciphered lines to a key
 * file. Init must run once before the dialog is shown: it loads the vaults and known addresses and
 * builds FLines. Each later change replaces one line there, redraws the memo from it and decides
 * again whether Save is enabled. The "tag" properties of the two combo boxes carry state between
 * the handlers.
 */
#include "maintenance/uMaintenanceWindows_EndUser.h"

#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uEndUserKey.h"
#include "ui_uMaintenanceWindows_EndUser.h"

#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <memory>

class TfrmMaintenanceWindows_EndUser : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMaintenanceWindows_EndUser(QWidget *pParent);
    ~TfrmMaintenanceWindows_EndUser() override;
    void Init();

private:
    void ActiveSaveKey();
    void ShowLines();
    bool Accepted() const { return FAccepted; }
    void cbOrganizationPwrdChange();
    void cbVaultChange();
    void edtEmailChange();
    void bbtSaveKeyClick();
    QString Encrypt(const QString &pClear) const { return frmMain->Encrypt(pClear); }

    std::unique_ptr<Ui::TfrmMaintenanceWindows_EndUser> ui;
    tyTessaroItsmInstance FInstance;
    // Loaded once by Init; both combo boxes and the vault id lookup work from this copy, without
    // asking the service again.
    tyObjects FObjVault;
    QStringList FEndUsers;
    // The eight enciphered lines, as the memo shows them and Save writes them.
    QStringList FLines;
    // Outcome of the last address check in edtEmailChange; ActiveSaveKey reads it instead of
    // checking again.
    bool FAccepted = false;
};

TfrmMaintenanceWindows_EndUser::TfrmMaintenanceWindows_EndUser(QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmMaintenanceWindows_EndUser)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ui->memEMV->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tag 0 makes the change handlers ignore the organization box until Init has finished and sets
    // it to 1.
    ui->cbOrganizationPwrd->setProperty("tag", 0);
    // This tag holds the id of the chosen vault, -1 while there is none.
    ui->cbVault->setProperty("tag", -1);
    ui->edtEmail->setStyleSheet(QStringLiteral("color: red"));
    ZdkConnect(ui->cbOrganizationPwrd, &QComboBox::currentIndexChanged, this,
               &TfrmMaintenanceWindows_EndUser::cbOrganizationPwrdChange);
    ZdkConnect(ui->cbVault, &QComboBox::currentIndexChanged, this, &TfrmMaintenanceWindows_EndUser::cbVaultChange);
    ZdkConnect(ui->edtEmail, &QLineEdit::textChanged, this, &TfrmMaintenanceWindows_EndUser::edtEmailChange);
    ZdkConnect(ui->bbtSaveKey, &QPushButton::clicked, this, &TfrmMaintenanceWindows_EndUser::bbtSaveKeyClick);
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMaintenanceWindows_EndUser::~TfrmMaintenanceWindows_EndUser() = default;

void TfrmMaintenanceWindows_EndUser::Init()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of Init, an exception included.
    const auto lRestore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    ui->bbtSaveKey->setEnabled(false);
    FEndUsers = EndUserKey_KnownAddresses(TessaroITSM->ListEndUsers(1), TessaroITSM->ListOperators(1));
    ui->cbOrganizationPwrd->clear();
    FObjVault = TessaroITSM->GetObjects(QStringLiteral("PASSWORDS"), QStringLiteral("VAULT_TYPE"));
    {
        // Filling an empty combo box selects its first entry and signals it; the block hides that,
        // and index -1 then leaves the choice to the user.
        const QSignalBlocker lBlock(ui->cbOrganizationPwrd);
        ui->cbOrganizationPwrd->addItems(EndUserKey_VaultOrganizations(FObjVault));
        ui->cbOrganizationPwrd->setCurrentIndex(-1);
    }
    FInstance = TessaroITSM->Instance();
    FLines.clear();
    for (const QString &lValue : EndUserKey_InstanceValues(FInstance))
        FLines << Encrypt(lValue);
    // Places for the vault (index 6) and the e-mail (index 7), after the instance values at 0 to
    // 5. The handlers assign by index, so both must exist before the first change.
    FLines << QString() << QString();
    ShowLines();
    ui->cbOrganizationPwrd->setProperty("tag", 1);
}

void TfrmMaintenanceWindows_EndUser::ShowLines()
{
    ui->memEMV->setPlainText(FLines.join(QLatin1Char('\n')));
}

void TfrmMaintenanceWindows_EndUser::cbOrganizationPwrdChange()
{
    if (ui->cbOrganizationPwrd->property("tag").toInt() == 0)
        return;
    // The former vault belongs to another organization, so its id is dropped before the list is
    // refilled.
    ui->cbVault->setProperty("tag", -1);
    {
        const QSignalBlocker lBlock(ui->cbVault);
        ui->cbVault->clear();
        ui->cbVault->addItems(EndUserKey_Vaults(FObjVault, ui->cbOrganizationPwrd->currentText()));
        ui->cbVault->setCurrentIndex(-1);
    }
    // Needed here because the blocked signals kept cbVaultChange from running.
    ActiveSaveKey();
}

void TfrmMaintenanceWindows_EndUser::cbVaultChange()
{
    // Reset first, so that a name without a matching id leaves no former id behind.
    ui->cbVault->setProperty("tag", -1);
    if (ui->cbOrganizationPwrd->property("tag").toInt() != 0) {
        const int lId =
            EndUserKey_VaultId(FObjVault, ui->cbOrganizationPwrd->currentText(), ui->cbVault->currentText());
        if (lId >= 0) {
            ui->cbVault->setProperty("tag", lId);
            FLines[6] = Encrypt(EndUserKey_VaultValue(lId));
            ShowLines();
        }
    }
    ActiveSaveKey();
}

void TfrmMaintenanceWindows_EndUser::edtEmailChange()
{
    // The edit forces lower case.
    const QString lText = ui->edtEmail->text();
    if (lText != lText.toLower()) {
        const int lPos = ui->edtEmail->cursorPosition();
        // The nested call sees text already in lower case and does the check, so this outer call
        // only has to put back the cursor, which setText moves to the end.
        ui->edtEmail->setText(lText.toLower()); // comes back here
        ui->edtEmail->setCursorPosition(lPos);
        return;
    }
    FAccepted = EndUserKey_AddressAccepted(lText, FEndUsers);
    ui->edtEmail->setStyleSheet(FAccepted ? QString() : QStringLiteral("color: red"));
    // A refused address empties the line, so an earlier accepted one does not linger in the memo.
    FLines[7] = FAccepted ? Encrypt(EndUserKey_EmailValue(lText)) : QString();
    ShowLines();
    ActiveSaveKey();
}

void TfrmMaintenanceWindows_EndUser::ActiveSaveKey()
{
    ui->bbtSaveKey->setEnabled(!ui->cbOrganizationPwrd->currentText().isEmpty() &&
                               !ui->cbVault->currentText().isEmpty() && Accepted());
}

void TfrmMaintenanceWindows_EndUser::bbtSaveKeyClick()
{
    tySaveDialogOptions lOptions;
    lOptions.DefaultSuffix = QLatin1String(cEndUserKeySuffix);
    lOptions.AskReplace = false;
    const QString lChosen = EndUserKey_WithDefaultSuffix(
        SaveDialogExecute(this, frmMain->FConfig.DocsPath, EndUserKey_FileName(ui->edtEmail->text()),
                          QStringLiteral("Key for zdkTessaroITSM_EMV (*.Key *.key)|*.Key *.key"), lOptions));
    if (lChosen.isEmpty())
        return;
    // Written before the lines are enciphered again, so the file holds exactly what the memo
    // showed at the click.
    EndUserKey_Write(lChosen, FLines);
    // The next key of this dialog gets fresh cipher texts and another padding.
    tyTessaroItsmInstance lActive;
    const tyConfig &lConfig = frmMain->FConfig;
    // An index outside the list leaves lActive default-constructed instead of reading past the
    // end.
    if (lConfig.ActiveInstance >= 0 && lConfig.ActiveInstance < lConfig.Instances.size())
        lActive = lConfig.Instances.at(lConfig.ActiveInstance);
    const QStringList lValues = EndUserKey_InstanceValues(lActive);
    for (int i = 0; i < lValues.size(); ++i)
        FLines[i] = Encrypt(lValues.at(i));
    // Uses the id kept in the tag, so the vault need not be looked up by name again.
    FLines[6] = Encrypt(EndUserKey_VaultValue(ui->cbVault->property("tag").toInt()));
    ShowLines();
}

void GenerateEndUserKey4MaintenanceWindows(QWidget *pParent)
{
    TfrmMaintenanceWindows_EndUser lDialog(pParent);
    lDialog.Init();
    lDialog.exec();
}

#include "uMaintenanceWindows_EndUser.moc"
