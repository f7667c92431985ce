#pragma once
// The node picker: servers of one organisation for a maintenance window.
#include "core/uTypesService.h"

#include <QString>

class QWidget;

// True and the chosen server ids in pIds on OK; pIds untouched otherwise.
bool ChooseNodes(const QString &pOrganizationName, tyArrayInteger &pIds, QWidget *pParent = nullptr);
