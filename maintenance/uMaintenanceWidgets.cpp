/*
 * Configures Qt pickers, grids and trees and passes values in and out of them. Date-times enter
 * and leave a picker as UTC, and markup is stored and read under one item role, shared with the
 * tree's delegate.
 */
#include "maintenance/uMaintenanceWidgets.h"

#include "app/TGridView.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QTreeWidget>

void MW_SetupPicker(QDateTimeEdit *pPicker)
{
    pPicker->setTimeSpec(Qt::UTC);
    pPicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    pPicker->setCalendarPopup(true);
}

void MW_SetPicker(QDateTimeEdit *pPicker, TDateTime pValue)
{
    const QSignalBlocker lBlock(pPicker);
    pPicker->setDateTime(DateTimeToQDateTime(pValue, QTimeZone::utc()));
}

TDateTime MW_PickerValue(const QDateTimeEdit *pPicker)
{
    return QDateTimeToDateTime(pPicker->dateTime().toUTC());
}

void MW_SetupList(TGridView *pGrid)
{
    pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
}

void MW_SetupTree(QTreeView *pTree)
{
    // A view does not take ownership of its delegate, so the tree is made its parent and deletes
    // it.
    pTree->setItemDelegate(new TGridDelegate(pTree));
    pTree->setUniformRowHeights(false);
}

void MW_SetMarkup(QTreeWidgetItem *pItem, int pColumn, const QString &pMarkup)
{
    pItem->setData(pColumn, TGridDelegate::MarkupRole, pMarkup);
}

QString MW_Markup(const QTreeWidgetItem *pItem, int pColumn)
{
    return pItem->data(pColumn, TGridDelegate::MarkupRole).toString();
}
