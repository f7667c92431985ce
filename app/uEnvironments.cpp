/*
 * Edits an ordered list of named, coloured environments, with the list widget itself as the
 * working copy: item text for the name, cColorRole for the colour, row order for the order.
 * Buttons reach bbtActionClick through their tag property, key releases arrive through
 * eventFilter. Typing only re-evaluates the buttons, whereas clicks, list keys and finished
 * actions go through lbxEnvironmentClick, which reloads the field and the button states from the
 * selected row. EditEnvironments fills the dialog, runs it and passes the result to TessaroITSM
 * only after OK.
 */
#include "app/uEnvironments.h"

#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "app/uAppSeams.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "ui_uEnvironments.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
// The colour travels with its item, so moving or renaming an entry needs no parallel list to be
// kept in step.
constexpr int cColorRole = Qt::UserRole;

QColor ToQColor(TColor pColor)
{
    uint8_t r = 0, g = 0, b = 0;
    ExtractRGB(pColor, r, g, b);
    return QColor(r, g, b);
}

// Each entry is painted in its own colour, its name in the contrasting one.
class TEnvironmentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *pPainter, const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override
    {
        const bool lSelected = pOption.state & QStyle::State_Selected;
        const TColor lBack = pIndex.data(cColorRole).toInt();
        const QColor lBackground = lSelected ? pOption.palette.highlight().color() : ToQColor(lBack);
        const QColor lText =
            lSelected ? pOption.palette.highlightedText().color() : ToQColor(GetContrastedColor(lBack));
        pPainter->fillRect(pOption.rect, lBackground);
        pPainter->setPen(lText);
        pPainter->drawText(pOption.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                           pIndex.data(Qt::DisplayRole).toString());
        if (pOption.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect lFocus;
            lFocus.QStyleOption::operator=(pOption);
            lFocus.backgroundColor = lBackground;
            if (const QWidget *w = pOption.widget)
                w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &lFocus, pPainter, w);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override
    {
        // The 4 extra pixels match the offset at which paint draws the text: 2 above and 2 below,
        // so a 16-pixel font gives a 20-pixel row.
        return QSize(QStyledItemDelegate::sizeHint(pOption, pIndex).width(), pOption.fontMetrics.height() + 4);
    }
};
} // namespace

TfrmEnvironments::TfrmEnvironments(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmEnvironments)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    setFixedSize(447, 441);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->bbtMonter->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->bbtDescendre->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted with the list.
    ui->lbxEnvironment->setItemDelegate(new TEnvironmentDelegate(ui->lbxEnvironment));
    ui->lbxEnvironment->setUniformItemSizes(true);
    for (QPushButton *b :
         {ui->bbtRemplacer, ui->bbtAjouter, ui->bbtSupprimer, ui->bbtMonter, ui->bbtDescendre, ui->bbtGetSapColor}) {
        b->setAutoDefault(false);
        // b is captured by value because the loop variable is gone by the time of a click; the tag
        // it carries picks the case in bbtActionClick.
        ZdkConnect(b, &QPushButton::clicked, this, [this, b] { bbtActionClick(b->property("tag").toInt()); });
    }
    ZdkConnect(ui->lbxEnvironment, &QListWidget::itemClicked, this, &TfrmEnvironments::lbxEnvironmentClick);
    ZdkConnect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    ZdkConnect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->edtEnvironment->installEventFilter(this);
    ui->lbxEnvironment->installEventFilter(this);
    lbxEnvironmentClick();
}

TfrmEnvironments::~TfrmEnvironments() = default;

bool TfrmEnvironments::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Release rather than press: by then the field already holds the typed character and the list
    // has moved its selection. The event goes on to the base class and is not swallowed here.
    if (pEvent->type() == QEvent::KeyRelease) {
        if (pWatched == ui->edtEnvironment)
            ZdkSlot(this, &TfrmEnvironments::edtEnvironmentKeyUp)();
        else if (pWatched == ui->lbxEnvironment)
            ZdkSlot(this, &TfrmEnvironments::lbxEnvironmentClick)();
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TfrmEnvironments::SetEnvironments(const tyEnvironments &pList)
{
    FEnvironments = pList;
    ui->lbxEnvironment->clear();
    for (const tyEnvironment &e : pList) {
        auto *lItem = new QListWidgetItem(e.Name, ui->lbxEnvironment);
        lItem->setData(cColorRole, e.Color);
    }
    ui->lbxEnvironment->setCurrentRow(-1);
    ui->edtEnvironment->clear();
    lbxEnvironmentClick();
}

tyEnvironments TfrmEnvironments::Environments() const
{
    // Read from the items and not from FEnvironments, which keeps the list given to
    // SetEnvironments until EditEnvironments refreshes it.
    tyEnvironments lList;
    for (int i = 0; i < ui->lbxEnvironment->count(); ++i) {
        const QListWidgetItem *lItem = ui->lbxEnvironment->item(i);
        lList.append(tyEnvironment{lItem->text(), TColor(lItem->data(cColorRole).toInt())});
    }
    return lList;
}

void TfrmEnvironments::lbxEnvironmentClick()
{
    QListWidget *lList = ui->lbxEnvironment;
    // A current item can exist without being selected; that counts as no selection and gives -1.
    const int lIndex = lList->currentItem() && lList->currentItem()->isSelected() ? lList->currentRow() : -1;
    ui->edtEnvironment->setText(lIndex >= 0 ? lList->item(lIndex)->text() : QString());
    ui->bbtSupprimer->setEnabled(lIndex >= 0);
    ui->bbtRemplacer->setEnabled(false);
    ui->bbtAjouter->setEnabled(false);
    // With three entries, row 0 can only go down, row 1 both ways and row 2 only up; without a
    // selection both buttons are disabled.
    ui->bbtMonter->setEnabled(lIndex > 0);
    ui->bbtDescendre->setEnabled(lIndex >= 0 && lIndex < lList->count() - 1);
}

bool TfrmEnvironments::NameTaken(const QString &pName, int pExcept) const
{
    for (int i = 0; i < ui->lbxEnvironment->count(); ++i)
        if (i != pExcept && ui->lbxEnvironment->item(i)->text().compare(pName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An empty name or one that another entry bears (ignoring case) is refused:
// a duplicate would double that environment's rows wherever the store joins by name.
void TfrmEnvironments::edtEnvironmentKeyUp()
{
    QListWidget *lList = ui->lbxEnvironment;
    const QString t = ui->edtEnvironment->text().trimmed();
    const int lIndex = lList->currentItem() && lList->currentItem()->isSelected() ? lList->currentRow() : -1;
    if (lList->count() == 0) {
        ui->bbtRemplacer->setEnabled(false);
        ui->bbtSupprimer->setEnabled(false);
        ui->bbtAjouter->setEnabled(!t.isEmpty());
    } else if (lIndex >= 0) {
        // This comparison heeds case while NameTaken does not. With "Prod" selected and "PROD"
        // typed, the text differs and the entry's own row is skipped, so Replace is allowed; Add
        // compares with that row too and is refused.
        const bool lDiffers = t != lList->item(lIndex)->text();
        ui->bbtRemplacer->setEnabled(!t.isEmpty() && lDiffers && !NameTaken(t, lIndex));
        ui->bbtAjouter->setEnabled(!t.isEmpty() && lDiffers && !NameTaken(t, -1));
    } else {
        ui->bbtRemplacer->setEnabled(false);
        ui->bbtAjouter->setEnabled(!t.isEmpty() && !NameTaken(t, -1));
    }
}

// Carries out the action of a button's tag. The cases repeat the index and name checks, so a
// direct call can neither create a duplicate nor touch a missing row; an unknown tag changes no
// entry.
void TfrmEnvironments::bbtActionClick(int pTag)
{
    QListWidget *lList = ui->lbxEnvironment;
    const int lIndex = lList->currentItem() && lList->currentItem()->isSelected() ? lList->currentRow() : -1;
    const QString t = ui->edtEnvironment->text().trimmed();
    switch (pTag) {
    case 1: // Replace: the name only; colour and selection stay
        if (lIndex >= 0 && !t.isEmpty() && !NameTaken(t, lIndex))
            lList->item(lIndex)->setText(t);
        break;
    case 2: // Add: a black entry at the end, selected
        if (!t.isEmpty() && !NameTaken(t, -1)) {
            auto *lItem = new QListWidgetItem(t, lList);
            lItem->setData(cColorRole, 0);
            lList->setCurrentItem(lItem);
        }
        break;
    case 3: // Remove: the entry before becomes the selected one
        if (lIndex >= 0) {
            // takeItem hands the item over to the caller, hence the delete. Removing row 2 selects
            // row 1; removing row 0 leaves nothing selected even if entries remain.
            delete lList->takeItem(lIndex);
            if (lIndex - 1 >= 0)
                lList->setCurrentRow(lIndex - 1);
            else
                lList->setCurrentRow(-1);
        }
        break;
    case 4:
    case 5: {
        // Tag 4 moves up, tag 5 down. Once the item is taken the list is one shorter, and
        // inserting at lOther lands on the wanted row both ways: in A, B, C, moving B down leaves
        // A, C and inserts at 2, giving A, C, B.
        const int lOther = pTag == 4 ? lIndex - 1 : lIndex + 1;
        if (lIndex >= 0 && lOther >= 0 && lOther < lList->count()) {
            QListWidgetItem *lItem = lList->takeItem(lIndex);
            lList->insertItem(lOther, lItem);
            lList->setCurrentRow(lOther);
        }
        break;
    }
    case 6:
        if (lIndex >= 0) {
            TColor lColor = lList->item(lIndex)->data(cColorRole).toInt();
            if (ColorDialogExecute(this, lColor))
                lList->item(lIndex)->setData(cColorRole, lColor);
        }
        break;
    default:
        break;
    }
    // Runs after any tag, since rows, count and names may have changed; it also puts the selected
    // name back in the field, dropping a text that was refused.
    lbxEnvironmentClick();
}

void EditEnvironments(QWidget *pParent)
{
    if (!TessaroITSM)
        return;
    TfrmEnvironments lDialog(pParent);
    lDialog.SetEnvironments(TessaroITSM->Environments());
    if (lDialog.exec() != QDialog::Accepted)
        return;
    lDialog.FEnvironments = lDialog.Environments();
    TessaroITSM->SetEnvironments(lDialog.FEnvironments);
}
