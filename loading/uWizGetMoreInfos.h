#pragma once
// The collector-workbook wizard: an instance and one of its organisations,
// HANA database servers and SAP systems of it, the operating-system account
// for each, a preview of the workbook and its saving.
#include "core/uTypes.h"
#include "core/uTypesInventory.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class TGridWorkbook;
class QListWidget;

namespace Ui {
class TfrmWizGetMoreInfos;
}

struct tyWizDB
{
    bool Selected = false;
    tyDatabase DB;
    tyServer SRV_DB;
    tySecuredData SIDADM; // id -1 when none is chosen
    tySecuredDatas PwrdList;
};
using tyWizDBs = QVector<tyWizDB>;

struct tyWizSAP
{
    bool Selected = false;
    tySAPSystem SAP;
    tySecuredData ABAP_SIDADM;
    tySecuredData JAVA_SIDADM;
    tySecuredDatas PwrdList_ABAP;
    tySecuredDatas PwrdList_JAVA;
};
using tyWizSAPs = QVector<tyWizSAP>;

struct tyAdmUser
{
    QString UUID;
    QString SearchString;
    tySecuredDatas PwrdList;
};
using tyAdmUsers = QVector<tyAdmUser>;

class TfrmWizGetMoreInfos : public QDialog
{
    Q_OBJECT

public:
    // pInstances: the configured instances; pCurrent: the main window's instance text;
    // pDocsPath: where the save dialog opens; pPassphrase: the stored-secret cipher's.
    TfrmWizGetMoreInfos(const tyTessaroItsmInstances &pInstances, const QString &pCurrent, const QString &pDocsPath,
                        const QByteArray &pPassphrase, QWidget *pParent = nullptr);
    ~TfrmWizGetMoreInfos() override;

    // Fills the instance list, selects the current one and runs its choice.
    void Start();

    TGridWorkbook *WorkBook() const { return FBook; }
    int Card() const;

    tyOrganizations FOrganizations;
    tyOrganization FOrganization;
    tyServers FSrvOrg;
    tyDatabases FDtbOrg;
    tySAPSystems FSapOrg;
    tyWizDBs FDb;
    int FNbSelectedDb = 0;
    tyWizSAPs FSap;
    int FNbSelectedSAP = 0;
    tyAdmUsers FAdmUsers;

private:
    void cbInstanceChange();
    void cbOrganizationChange();
    void bbtDbClick();
    void bbtSapClick();
    void bbtNavClick();
    void bbtSaveClick();

    void FillCombo_cbOrganization();
    void FillCombo_clbDatabase();
    void FillCombo_clbSap();
    const tyDatabase *FastGetDTB(int pId) const;
    const tyServer *FastGetSRV(int pId) const;
    const tySAPSystem *FastGetSAP(int pId) const;
    tySecuredDatas GetPwrdList(const QString &pUuid, const QString &pSearch);
    void UpdDbList();
    void UpdSapList();
    void Fill_asgDatabase();
    void Fill_asgSap();
    void asgDatabaseComboObjectChange(const QString &pDbUuid, const QString &pText);
    void asgSapComboObjectChange(const QString &pSapUuid, bool pJava, const QString &pText);
    void UpdExcel();
    void ShowSheet(int pIndex);
    void SetNavBtnState();

    std::unique_ptr<Ui::TfrmWizGetMoreInfos> ui;
    tyTessaroItsmInstances FInstances;
    QString FCurrent;
    QString FDocsPath;
    QByteArray FPassphrase;
    TGridWorkbook *FBook;
};

// Opens the wizard modally; the caller switches the data module back to its instance afterwards.
void ExecuteWizardGetMoreInfos(const tyTessaroItsmInstances &pInstances, const QString &pCurrent,
                               const QString &pDocsPath, const QByteArray &pPassphrase);
