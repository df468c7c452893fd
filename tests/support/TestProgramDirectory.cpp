/*
 * Supplies ProgramDirectory() for tests: it returns the folder stored last, empty until one is
 * set.
 */
#include "TestProgramDirectory.h"

#include "ProgramDirectory.h"

namespace {
QString& Directory()
{
    static QString directory;
    return directory;
}
} // namespace

void SetTestProgramDirectory(const QString& Value) { Directory() = Value; }

QString ProgramDirectory() { return Directory(); }
