#include "controls/Dispatch.h"

#include <QApplication>
#include <QMessageBox>

QString ErrorDisplayText(const QString& Message)
{
    if (!Message.isEmpty() && Message.back() > QLatin1Char('.'))
        return Message + QLatin1Char('.');
    return Message;
}

QString ErrorMessage(std::exception_ptr Error)
{
    try {
        if (Error)
            std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

void ShowException(const QString& Message) noexcept
{
    try {
        // No title of our own: the application's name, as the toolkit would.
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), ErrorDisplayText(Message),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setObjectName(QStringLiteral("ErrorBox"));
        box.exec();
    } catch (...) {
        // Nothing sensible is left to do if even the box cannot be shown.
    }
}
