#include "app/uDialogKeys.h"

#include <QDialog>
#include <QPushButton>

void DialogNoEnterButton(QDialog *pDialog)
{
    for (QPushButton *lButton : pDialog->findChildren<QPushButton *>()) {
        lButton->setAutoDefault(false);
        lButton->setDefault(false);
    }
}
