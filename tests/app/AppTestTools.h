#pragma once
// Small helpers of the workbench's GUI tests.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs pAct on the next modal window that opens (a dialog's exec() does not
// return to the test until the window is answered). With pClass, only on a
// window that inherits that class.
inline void WhenModal(std::function<void(QWidget *)> pAct, const char *pClass = nullptr, int pTries = 500)
{
    QTimer::singleShot(10, qApp, [pAct, pClass, pTries] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && (!pClass || w->inherits(pClass))) {
            pAct(w);
            return;
        }
        if (pTries > 0)
            WhenModal(pAct, pClass, pTries - 1);
    });
}

template <class T> T *Child(QObject *pParent, const char *pName)
{
    return pParent->findChild<T *>(QLatin1String(pName));
}
