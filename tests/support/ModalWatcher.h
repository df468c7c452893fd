#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

// Watches for modal message boxes while a test runs an event loop, records
// each box's text (and whatever Probe says at that moment) and closes it with
// its default button.
class TModalWatcher : public QObject {
public:
    explicit TModalWatcher(std::function<void()> Probe = {}) : FProbe(std::move(Probe))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }

    QStringList Texts;
    int Icons = 0; // boxes seen with the error icon

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("seenByWatcher").toBool())
            return;
        box->setProperty("seenByWatcher", true);
        Texts << box->text();
        if (box->icon() == QMessageBox::Critical)
            ++Icons;
        if (FProbe)
            FProbe();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    }

    std::function<void()> FProbe;
    QTimer FTimer;
};
