/*
 * Handles waiting Qt events, except user input, if an application object exists.
 */
#include "platform/Progress.h"

#include <QCoreApplication>

void PumpEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
