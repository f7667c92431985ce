#pragma once
// The console's built-in catalogue of SAP control web methods. The index of an
// entry is what Execute dispatches on, so the order is part of the contract.
#include <QList>
#include <QString>

struct tyWebMethod
{
    QString Name;
    QString Category;
    QString Help; // HTML fragment for the help pane, often empty
    bool Coded = false;
    bool Secure = false;
};
using tyWebMethods = QList<tyWebMethod>;

// Built once before main() runs; nothing writes it afterwards.
extern const tyWebMethods gWM;

// Index of the entry named exactly pName (case-sensitive), -1 when none.
int WebMethodIndex(const QString &pName);
