#pragma once
// Small seams of the workbench's windows: the clock behind proposed file
// names and the colour dialog. Tests set them; the program uses the real ones.
#include "core/uTools.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The local date and time now (tests may fix it).
QDateTime AppNow();
void AppClockSet(std::function<QDateTime()> pClock);
// pPrefix + "yyyyMMdd_hhmmss" of AppNow() + ".xlsx", as the exports propose.
QString StampedXlsxName(const QString &pPrefix);

// Shows the colour dialog on pColor; true with the chosen colour in pColor.
bool ColorDialogExecute(QWidget *pParent, TColor &pColor);
// Tests: the next colour dialogs answer these colours in order (a negative one cancels).
void ColorDialogSetNextAnswer(TColor pColor);
