/*
 * Checks a typed password against an expected one, or has the user choose a new one, in the same
 * dialog. Login and SetPassword call Prepare with the mode before exec, and the mode decides which
 * panel shows and which test applies. OK passes through done, which asks FormCloseQuery and keeps
 * the dialog open on a refusal. Refusals appear in a label that a timer empties.
 */
#include "mwtool/uLogin.h"

#include "app/ZdkSlot.h"
#include "core/DbugIntf.h"
#include "core/uTools.h"
#include "ui_uLogin.h"

using namespace Qt::StringLiterals;

TfrmLogin::TfrmLogin(QWidget *pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmLogin>())
{
    ui->setupUi(this);
    tmrClean.setObjectName(u"tmrClean"_s);
    tmrClean.setInterval(4000);
    // The timer repeats, but tmrCleanTimer stops it at its first tick, so a message is cleared
    // once, 4 seconds after the last start.
    tmrClean.setSingleShot(false);
    ZdkConnect(&tmrClean, &QTimer::timeout, this, &TfrmLogin::tmrCleanTimer);
    ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, [this] { accept(); });
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, [this] { reject(); });
    ZdkConnect(ui->bePassword_2, &QLineEdit::textChanged, this, [this] { IsPasswordValid(ui->bePassword_2); });
    ZdkConnect(ui->beConfirm_2, &QLineEdit::textChanged, this, [this] { IsPasswordValid(ui->beConfirm_2); });
    ui->lblError->clear();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::Prepare(int pMode, const QString &pEmail, const QString &pPassword)
{
    FMode = pMode;
    FEmail = pEmail;
    // In mode 1 this is the password to match; in mode 2 it starts empty and FormCloseQuery stores
    // the chosen one in it.
    FPassword = pPassword;
    QWidget *lPanel = FMode == 1 ? ui->pnlUserPassword_1 : ui->pnlSetPassword_2;
    QWidget *lOther = FMode == 1 ? ui->pnlSetPassword_2 : ui->pnlUserPassword_1;
    QLineEdit *lEmail = FMode == 1 ? ui->edtEmail_1 : ui->edtEmail_2;
    QLineEdit *lActive = FMode == 1 ? ui->bePassword_1 : ui->bePassword_2;
    lOther->hide();
    lPanel->show();
    lEmail->setText(FEmail);
    lEmail->setEnabled(false);
    setFixedSize(lPanel->minimumWidth(), 321);
    lActive->setFocus();
}

bool TfrmLogin::IsValidPassword(const QString &pPassword)
{
    bool lHasLower = false;
    bool lHasUpper = false;
    bool lHasDigit = false;
    bool lHasSpecial = false;
    // Goes by whole code points, so a character outside the 16-bit range is judged once and not as
    // two surrogates.
    for (const char32_t lChar : pPassword.toUcs4()) {
        switch (QChar::category(lChar)) {
        case QChar::Letter_Lowercase:
            lHasLower = true;
            break;
        case QChar::Letter_Uppercase:
            lHasUpper = true;
            break;
        case QChar::Number_DecimalDigit:
            lHasDigit = true;
            break;
        // Whatever is not a lower-case letter, upper-case letter or decimal digit counts as
        // special, a space inside the text included: "Ab1-" passes, "Ab1" does not.
        default:
            lHasSpecial = true;
        }
    }
    const bool lResult = lHasLower && lHasUpper && lHasDigit && lHasSpecial;
    SendDebug(u"IsValidPassword() = "_s + (lResult ? u"-1"_s : u"0"_s));
    return lResult;
}

void TfrmLogin::IsPasswordValid(QLineEdit *pSender)
{
    // Judged on the text as it would be stored: surrounding blanks are not kept.
    if (IsValidPassword(TrimCtl(pSender->text())))
        ui->lblError->clear();
    else
        ui->lblError->setText(u"The password must be at least 8 characters long and contain: 1 lowercase letter, 1 "
                              "uppercase letter and 1 special character."_s);
}

// Sets pCanClose and, on a refusal, also empties the boxes, moves the focus and starts the timer.
void TfrmLogin::FormCloseQuery(bool &pCanClose)
{
    if (FMode == 1) {
        // No expected password (the service deciphered nothing) matches no typed text.
        pCanClose = !FPassword.isEmpty() && TrimCtl(ui->bePassword_1->text()) == FPassword;
        if (!pCanClose) {
            ui->lblError->setText(u"Incorrect password"_s);
            ui->bePassword_1->clear();
            ui->bePassword_1->setFocus();
            tmrClean.start();
        }
        return;
    }
    const QString lTrimmed = TrimCtl(ui->bePassword_2->text());
    // The length is that of the trimmed text, but the two boxes are compared as typed: a blank in
    // front of just one of them is a mismatch.
    pCanClose =
        IsValidPassword(lTrimmed) && lTrimmed.size() >= 8 && ui->beConfirm_2->text() == ui->bePassword_2->text();
    if (pCanClose) {
        FPassword = lTrimmed;
        return;
    }
    ui->bePassword_2->clear();
    ui->beConfirm_2->clear();
    // Emptying the boxes wrote the typing hint; the refusal says more.
    ui->lblError->setText(
        u"The password confirmation does not match the password, or the password complexity is insufficient."_s);
    ui->bePassword_2->setFocus();
    tmrClean.start();
}

void TfrmLogin::tmrCleanTimer()
{
    tmrClean.stop();
    ui->lblError->clear();
}

// accept and reject both end here. Returning without the base call leaves exec running, so the
// user can try again; a cancel skips the test.
void TfrmLogin::done(int pResult)
{
    if (pResult == QDialog::Accepted) {
        bool lCanClose = true;
        FormCloseQuery(lCanClose);
        if (!lCanClose)
            return;
    }
    tmrClean.stop();
    QDialog::done(pResult);
}

bool Login(const QString &pEmail, const QString &pPassword, QWidget *pParent)
{
    TfrmLogin lForm(pParent);
    lForm.Prepare(1, pEmail, pPassword);
    return lForm.exec() == QDialog::Accepted;
}

bool SetPassword(const QString &pEmail, QString &pPassword, QWidget *pParent)
{
    TfrmLogin lForm(pParent);
    lForm.Prepare(2, pEmail, QString());
    if (lForm.exec() != QDialog::Accepted)
        return false;
    // Reached only after an accepted close, when FormCloseQuery has stored the trimmed choice.
    pPassword = lForm.Password();
    return true;
}
