#include "workflow/FileLoading.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "material/MaterialReader.h"

namespace {

// Never destroyed: Qt's global pool is waited for when the application
// object goes, and a read stuck on a hung mount would then hold up the exit.
// Threads that are idle for a while end by themselves.
QThreadPool& readerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Abandoned reads may each keep a thread for a long time.
        p->setMaxThreadCount(32);
        return p;
    }();
    return *pool;
}

} // namespace

MaterialFileLoading::MaterialFileLoading(QWidget* window, Finished finished)
    : QObject(window), window(window), finished(std::move(finished))
{
    progressTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    progressTimer.setTimerType(Qt::PreciseTimer);
    progressTimer.setInterval(ProgressDelay);
    connect(&progressTimer, &QTimer::timeout, this, &MaterialFileLoading::showProgress);
}

MaterialFileLoading::~MaterialFileLoading()
{
    // The window is going: nothing is to be given back to it.
    progressHadKeyboard = false;
    cancel();
}

void MaterialFileLoading::start(const QString& readPath)
{
    cancel();
    path = readPath;
    QFuture<LoadedMaterials> future = QtConcurrent::run(&readerPool(), [readPath](QPromise<LoadedMaterials>& promise) {
        try {
            // The file's content decides its format; read and checked whole
            // here, so the GUI thread only applies it.
            const QByteArray bytes = readMaterialFileBytes(
                readPath, [&promise] { return promise.isCanceled(); }, mayBeLargeGltf);
            promise.addResult(importMaterials(bytes, QStringLiteral("Material file ") + readPath));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
    watcher = new QFutureWatcher<LoadedMaterials>(this);
    auto* current = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, current] { done(current); });
    watcher->setFuture(future);
    progressTimer.start();
}

void MaterialFileLoading::cancel()
{
    progressTimer.stop();
    closeProgress();
    if (!watcher)
        return;
    // The worker stops at its next check; whatever it still reports is
    // dropped with the watcher, which never waits for it.
    watcher->future().cancel();
    delete watcher;
    watcher = nullptr;
}

void MaterialFileLoading::done(QFutureWatcher<LoadedMaterials>* finishedWatcher)
{
    // A read that failed counts as cancelled for QFuture too; only the
    // watcher tells whether this one is still wanted.
    if (finishedWatcher != watcher)
        return;
    const QFuture<LoadedMaterials> read = watcher->future();
    const QString readPath = path;
    progressTimer.stop();
    closeProgress();
    watcher->deleteLater();
    watcher = nullptr;
    finished(readPath, read);
}

QProgressDialog* MaterialFileLoading::progressDialog() const
{
    return progress;
}

void MaterialFileLoading::showProgress()
{
    if (!watcher || !window)
        return;
    progress = new QProgressDialog(window);
    progress->setObjectName(QStringLiteral("LoadProgress"));
    progress->setWindowTitle(QStringLiteral("Load material parameters"));
    progress->setLabelText(QStringLiteral("Reading %1 ...").arg(QDir::toNativeSeparators(QFileInfo(path).fileName())));
    progress->setCancelButtonText(QStringLiteral("Cancel"));
    progress->setRange(0, 0); // no steps to count: a busy bar
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    // Not modal, and the keyboard stays with the window: the keys go on
    // turning the bodies while the file is read.
    progress->setWindowModality(Qt::NonModal);
    progress->setAttribute(Qt::WA_ShowWithoutActivating);
    progressHadKeyboard = false;
    progress->installEventFilter(this);
    connect(progress, &QProgressDialog::canceled, this, &MaterialFileLoading::cancel);
    progress->show();
}

void MaterialFileLoading::closeProgress()
{
    if (!progress)
        return;
    QProgressDialog* dialog = progress;
    progress = nullptr;
    dialog->disconnect(this);
    dialog->removeEventFilter(this);
    dialog->hide();
    dialog->deleteLater();
    if (progressHadKeyboard)
        emit keyboardReturned();
}

bool MaterialFileLoading::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == progress && event->type() == QEvent::WindowActivate)
        progressHadKeyboard = true;
    return false;
}
