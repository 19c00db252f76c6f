#include "app/background.h"

#include <QCursor>
#include <QGuiApplication>

void setBusyCursor(bool Busy)
{
    if (Busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}
