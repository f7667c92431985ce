#pragma once
// The message boxes of the workbench's windows. Tests answer them through
// MessageDlgSetNextAnswer; an unattended run never shows one: the text is
// logged as a failure and the box answers No, Cancel or OK by itself.
#include "core/DbugIntf.h"

#include <QMessageBox>

QMessageBox::StandardButton MessageDlg(const QString &pText, TMsgDlgType pType, QMessageBox::StandardButtons pButtons,
                                       QWidget *pParent = nullptr);

// Tests: the next boxes answer these buttons, in order, without showing.
void MessageDlgSetNextAnswer(QMessageBox::StandardButton pAnswer);
// Tests: the texts of the boxes answered through the seam, oldest first.
QStringList MessageDlgTakeTexts();
