#pragma once
// The check picker: monitoring checks of one organisation for a maintenance window.
#include "core/uTypesService.h"

#include <QString>

class QWidget;

// True and the chosen check ids (text order, above 0) in pIds on OK; pIds untouched otherwise.
bool ChooseChecks(const QString &pOrganizationName, tyArrayInteger &pIds, QWidget *pParent = nullptr);
