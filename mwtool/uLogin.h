#pragma once
// The tool's login dialog: a known user types the password (mode 1), a new
// user chooses one (mode 2). The dialog only compares and checks; the caller
// keeps the vault entry.
#include <QDialog>
#include <QTimer>
#include <memory>

class QLineEdit;

namespace Ui {
class TfrmLogin;
}

class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget *pParent = nullptr);
    ~TfrmLogin() override;

    // Mode 1 (login, pPassword expected) or 2 (set a password): the mode's
    // panel alone, the address shown read only, the first password box focused.
    void Prepare(int pMode, const QString &pEmail, const QString &pPassword);
    // Mode 2: the chosen password, trimmed, once OK was accepted.
    QString Password() const { return FPassword; }

    // A lower-case letter, an upper-case letter, a digit and any other
    // character, letters and digits told by their Unicode category; the length
    // is not part of it.
    static bool IsValidPassword(const QString &pPassword);
    void IsPasswordValid(QLineEdit *pSender);
    void FormCloseQuery(bool &pCanClose);
    void tmrCleanTimer();

    QTimer tmrClean;

protected:
    // Only a close with OK asks FormCloseQuery.
    void done(int pResult) override;

private:
    std::unique_ptr<Ui::TfrmLogin> ui;
    int FMode = 1;
    QString FEmail;
    QString FPassword;
};

// Modal, mode 1: true when the user confirmed with OK and the typed password,
// trimmed, is pPassword. An empty pPassword is never matched.
bool Login(const QString &pEmail, const QString &pPassword, QWidget *pParent = nullptr);
// Modal, mode 2: true and pPassword set to the chosen password (trimmed) when
// the user confirmed with OK; otherwise false and pPassword unchanged.
bool SetPassword(const QString &pEmail, QString &pPassword, QWidget *pParent = nullptr);
