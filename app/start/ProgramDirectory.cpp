#include "app/start/ProgramDirectory.h"

#include <QCoreApplication>

namespace {
QString& chosenDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

QString ProgramDirectory()
{
    const QString& chosen = chosenDirectory();
    return chosen.isEmpty() ? QCoreApplication::applicationDirPath() : chosen;
}

void SetProgramDirectory(const QString& Directory)
{
    chosenDirectory() = Directory;
}
