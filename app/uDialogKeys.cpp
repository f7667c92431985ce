#include "app/uDialogKeys.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>

namespace {
// A button box makes its OK button the default each time it is shown, after the
// dialog's own set-up; the dialog's show event comes after the box's.
class TNoEnterButton : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show)
            for (QDialogButtonBox *lBox : pWatched->findChildren<QDialogButtonBox *>())
                for (QAbstractButton *lButton : lBox->buttons())
                    if (auto *lPush = qobject_cast<QPushButton *>(lButton))
                        lPush->setDefault(false);
        return false;
    }
};
} // namespace

void DialogNoEnterButton(QDialog *pDialog)
{
    for (QPushButton *lButton : pDialog->findChildren<QPushButton *>()) {
        lButton->setAutoDefault(false);
        lButton->setDefault(false);
    }
    pDialog->installEventFilter(new TNoEnterButton(pDialog));
}
