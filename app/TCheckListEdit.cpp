/*
 * Keeps the ticks of a combo box in a standard item model, where a row carries its state in the
 * check state role. Mouse releases in the drop-down arrive through an event filter, which flips
 * the row under the pointer, and painting builds the closed box's text afresh from the ticked
 * rows.
 */
#include "app/TCheckListEdit.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStylePainter>

TCheckListEdit::TCheckListEdit(QWidget *pParent) : QComboBox(pParent), FModel(new QStandardItemModel(this))
{
    setModel(FModel);
    view()->viewport()->installEventFilter(this);
}

void TCheckListEdit::clearItems()
{
    const QSignalBlocker lBlock(this);
    FModel->clear();
    update();
}

void TCheckListEdit::addCheckItem(const QString &pText, bool pChecked)
{
    // The first row added to an empty combo box becomes its current one; the blocker keeps the
    // box's own signals about that quiet.
    const QSignalBlocker lBlock(this);
    auto *lItem = new QStandardItem(pText);
    lItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    lItem->setData(pChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    FModel->appendRow(lItem);
    update();
}

int TCheckListEdit::itemCount() const
{
    return FModel->rowCount();
}

bool TCheckListEdit::isChecked(int pIndex) const
{
    // item() gives null for a row out of range, which then reads as not ticked.
    const QStandardItem *lItem = FModel->item(pIndex);
    return lItem && lItem->checkState() == Qt::Checked;
}

void TCheckListEdit::setChecked(int pIndex, bool pChecked)
{
    const QSignalBlocker lBlock(this);
    if (QStandardItem *lItem = FModel->item(pIndex))
        lItem->setCheckState(pChecked ? Qt::Checked : Qt::Unchecked);
    update();
}

QString TCheckListEdit::checkedText() const
{
    QStringList lNames;
    for (int i = 0; i < FModel->rowCount(); ++i)
        if (isChecked(i))
            lNames << FModel->item(i)->text();
    // With nothing ticked the result is "[]".
    return QLatin1Char('[') + lNames.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool TCheckListEdit::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == view()->viewport() && pEvent->type() == QEvent::MouseButtonRelease) {
        const QModelIndex lIndex = view()->indexAt(static_cast<QMouseEvent *>(pEvent)->position().toPoint());
        // A release below the last row finds no item: nothing flips and changed() stays silent.
        if (QStandardItem *lItem = FModel->itemFromIndex(lIndex)) {
            lItem->setCheckState(lItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            update();
            emit changed();
        }
        // Consumed: the list stays open for the next tick.
        return true;
    }
    return QComboBox::eventFilter(pWatched, pEvent);
}

void TCheckListEdit::paintEvent(QPaintEvent *)
{
    QStylePainter lPainter(this);
    QStyleOptionComboBox lOpt;
    initStyleOption(&lOpt);
    // Takes the place of the current row's text, which a plain combo box would draw.
    lOpt.currentText = checkedText();
    lOpt.currentIcon = QIcon();
    lPainter.drawComplexControl(QStyle::CC_ComboBox, lOpt);
    lPainter.drawControl(QStyle::CE_ComboBoxLabel, lOpt);
}
