#pragma once
// The API download: chosen kinds of records of chosen organisations fetched
// from the service into the local store, with a time-stamped log of every
// call and save. Reads the service, writes only the store.
#include "core/uTypes.h"
#include "core/uTypesTickets.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;
class TLoadingBar;

namespace Ui {
class TfrmImportAPI;
}

class TfrmImportAPI : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmImportAPI(QWidget *pParent = nullptr);
    ~TfrmImportAPI() override;

    // The 26 kinds, in list order; the texts are the kinds' identifiers.
    static const QStringList &KindTexts();
    // The banner of an organisation in the log, "*"-padded to 100 characters.
    static QString Banner(const QString &pName);

    // Fetches the organisations and fills both lists (the dialog's opening).
    void Prepare();
    void FillListOrganizations();
    void FillListAPI();
    void ActiveImport();
    void AddLog(const QString &pMessage);

    tyOrganizations FOrganizations;

private:
    void bbtOrganizationsClick();
    void bbtApiClick();
    void CheckKinds(int pFirst, int pLast);
    void bbtFavorites_GetClick();
    void bbtFavorites_SaveClick();
    void bbtImportClick();
    void RunImport();

    // Kind pItem (1 to 26) is checked; found by its text.
    bool Checked(int pItem) const;
    // Logs that a kind's call failed and its stored rows stay; true when it did not.
    bool CallsOk(bool pOk, const QString &pIndent);
    void DownloadOrganization(const tyOrganization &pOrg, tyTickets &pTickets, bool &pTicketsOk);

    std::unique_ptr<Ui::TfrmImportAPI> ui;
    std::unique_ptr<TLoadingBar> FBar;
    bool FRunning = false;
};

// Opens the dialog modally (the import menu's "Select objects ...").
void ImportAPI();
