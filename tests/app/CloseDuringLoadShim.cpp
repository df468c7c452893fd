// Loaded into the real program with LD_PRELOAD: once its window is on
// screen, the file named by MS_DROP_FILE is dropped onto it, as a user drops
// one; 1.5 s later, while the file is still being read, the window is
// closed. Prints "progress shown" when the load's progress dialog was up at
// the close.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Material settings test"))
            return w;
    return nullptr;
}

void DropAndClose()
{
    const QByteArray file = qgetenv("MS_DROP_FILE");
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, file] {
        QWidget* window = MainWindow();
        if (!window)
            return;
        poll->stop();
        poll->deleteLater();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(file))});
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        QTimer::singleShot(1500, window, [window] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("LoadProgress") && w->isVisible())
                    std::printf("progress shown\n");
            std::fflush(stdout);
            window->close();
        });
    });
    poll->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(DropAndClose)
