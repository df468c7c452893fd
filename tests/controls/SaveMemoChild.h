#pragma once

// What the save tests' child programs share: a memo of Lines lines saved to
// FileName, the error message printed. The exit status is the child's.

#include <QString>

#include <cstdio>
#include <stdexcept>

#include "controls/TMemo.h"

inline int SaveMemoOfLines(int Lines, const QString& FileName)
{
    TMemo memo;
    for (int i = 0; i < Lines; ++i)
        memo.Append(QStringLiteral("line %1").arg(i));
    try {
        memo.SaveToFile(FileName);
    } catch (const std::runtime_error& error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
