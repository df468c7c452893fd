/*
 * Holds an optional folder override in a function-local static; while it is empty, each lookup
 * asks Qt for the executable's folder.
 */
#include "app/start/ProgramDirectory.h"

#include <QCoreApplication>

namespace {
QString& chosenDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

QString programDirectory()
{
    const QString& chosen = chosenDirectory();
    return chosen.isEmpty() ? QCoreApplication::applicationDirPath() : chosen;
}

void setProgramDirectory(const QString& Directory)
{
    chosenDirectory() = Directory;
}
