#pragma once
// The environments editor: the current instance's ordered list of environment
// names with their colours. It works on a copy; OK hands the list to the data
// module, anything else drops every change.
#include "core/uTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmEnvironments;
}

class TfrmEnvironments : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEnvironments(QWidget *pParent = nullptr);
    ~TfrmEnvironments() override;

    // Fills the list from pList (in order), nothing selected.
    void SetEnvironments(const tyEnvironments &pList);
    // The list as the dialog holds it now.
    tyEnvironments Environments() const;

    void bbtActionClick(int pTag);
    void edtEnvironmentKeyUp();
    void lbxEnvironmentClick();

    tyEnvironments FEnvironments;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    // An entry other than pExcept whose name equals pName, ignoring case.
    bool NameTaken(const QString &pName, int pExcept) const;

    std::unique_ptr<Ui::TfrmEnvironments> ui;
};

void EditEnvironments(QWidget *pParent = nullptr);
