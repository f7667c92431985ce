#pragma once
// The check lists of the loading windows: items with a check mark, and the
// "All" / "Invert" / "None" buttons told apart by their tag (1, 0, -1).
#include <QListWidget>

inline QListWidgetItem *CheckListAdd(QListWidget *pList, const QString &pText)
{
    auto *it = new QListWidgetItem(pText, pList);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    return it;
}

inline void CheckListMarkAll(QListWidget *pList, int pTag)
{
    for (int i = 0; i < pList->count(); ++i) {
        QListWidgetItem *it = pList->item(i);
        const bool lChecked = pTag == 1 ? true : pTag == -1 ? false : it->checkState() != Qt::Checked;
        it->setCheckState(lChecked ? Qt::Checked : Qt::Unchecked);
    }
}

inline bool CheckListAnyChecked(const QListWidget *pList)
{
    for (int i = 0; i < pList->count(); ++i)
        if (pList->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}
