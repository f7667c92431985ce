#pragma once
// Pieces the maintenance-window windows share: UTC date-time pickers, grids
// sized to their markup, trees drawn by the grid's markup delegate.
#include "core/uTools.h"

class QDateTimeEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TGridView;
class QString;

// A picker of UTC date-times shown as they are: no local zone, no daylight-saving gap.
void MW_SetupPicker(QDateTimeEdit *pPicker);
// Sets the value without firing the picker's change handlers.
void MW_SetPicker(QDateTimeEdit *pPicker, TDateTime pValue);
TDateTime MW_PickerValue(const QDateTimeEdit *pPicker);

// Whole-row selection, rows sized to the contents.
void MW_SetupList(TGridView *pGrid);

// A tree whose texts are markup, drawn by the grid's delegate.
void MW_SetupTree(QTreeView *pTree);
void MW_SetMarkup(QTreeWidgetItem *pItem, int pColumn, const QString &pMarkup);
QString MW_Markup(const QTreeWidgetItem *pItem, int pColumn);
