#pragma once
// Enter in a field of a dialog does what the field's own handler does (a filter,
// a search) and nothing more: a dialog picks its first push button as the one
// Enter presses unless told otherwise, and there that button ticked every line.
class QDialog;

// No push button of pDialog is pressed by Enter. Call after the form is set up;
// a button made the default afterwards (a read-only view's Close) stays so.
void DialogNoEnterButton(QDialog *pDialog);
