/*
 * Prints strings in double quotes and lists in braces, so empty ones stay visible; quotes inside a
 * string are not escaped.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt strings in test failure messages.
inline void PrintTo(const QString& Value, std::ostream* Out)
{
    *Out << '"' << Value.toStdString() << '"';
}

inline void PrintTo(const QStringList& Value, std::ostream* Out)
{
    *Out << '{';
    for (qsizetype i = 0; i < Value.size(); ++i)
        *Out << (i ? ", " : "") << '"' << Value[i].toStdString() << '"';
    *Out << '}';
}
