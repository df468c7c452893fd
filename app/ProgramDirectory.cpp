/*
 * Asks Qt for the executable's folder, so a QCoreApplication must exist first.
 */
#include "ProgramDirectory.h"

#include <QCoreApplication>

QString ProgramDirectory()
{
    return QCoreApplication::applicationDirPath();
}
