#pragma once
// The favourite organisations of the current instance: every organisation the
// service lists, ticked by the user and stored on "Save".
#include "core/uTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmFavoriteOrganizations;
}

class TfrmFavoriteOrganizations : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFavoriteOrganizations(QWidget *pParent = nullptr);
    ~TfrmFavoriteOrganizations() override;

    // Asks the service for the organisations and lists them, none ticked. When
    // the list fails the dialog says so and "Save" stays disabled: saving then
    // would wipe the stored favourites.
    void FillOrganizations();
    void bbtLoadClick();
    void bbtSaveClick();

    tyOrganizations FOrganizations;

private:
    std::unique_ptr<Ui::TfrmFavoriteOrganizations> ui;
};

void ManageFavoriteOrganizations(QWidget *pParent = nullptr);
