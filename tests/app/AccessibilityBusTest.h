#pragma once

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

// A header of its own so that moc finds the class without a generated file
// included by the test (the naming check reads the sources before any build).
// The value-changed events the program sends, by the object that sent them.
class TEventLog : public QObject {
    Q_OBJECT
public:
    QStringList ValuePaths;
    QStringList InsertedTexts; // "path text"
    // Every event the program sent, as "Interface.Member detail path".
    QStringList All;
public slots:
    void Any(const QDBusMessage& Message)
    {
        All.append(Message.interface().section(QLatin1Char('.'), -1) + QLatin1Char('.') + Message.member() +
                   QLatin1Char(' ') + Message.arguments().value(0).toString() + QLatin1Char(' ') + Message.path());
    }
    void PropertyChange(const QDBusMessage& Message)
    {
        if (Message.arguments().value(0).toString() == QLatin1String("accessible-value"))
            ValuePaths.append(Message.path());
    }
    void TextChanged(const QDBusMessage& Message)
    {
        if (Message.arguments().value(0).toString() == QLatin1String("insert"))
            InsertedTexts.append(Message.path() + QLatin1Char(' ') +
                                 Message.arguments().value(3).value<QDBusVariant>().variant().toString());
    }
};
