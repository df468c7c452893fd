#include "workflow/FileLoading.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "controls/Dispatch.h"
#include "files/RegularFile.h"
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

// Enough of a file's start for looksLikeModel.
constexpr qint64 HeadSize = 4096;

// Whether the file at Path is a model by its first bytes. Anything that
// cannot be opened as a regular file goes the material road, whose reader
// says why it cannot be read.
// Head is set to the first bytes read.
bool isModelFile(const QString& path, QByteArray& head)
{
    QFile file;
    struct stat status {};
    QString reason;
    if (!openRegularFile(path, file, status, reason))
        return false;
    head = file.read(HeadSize);
    return looksLikeModel(head, QFileInfo(path).fileName());
}

LoadedFile readFile(const QString& path, LoadKind kind, std::atomic<bool>& readingModel,
                    const std::function<bool()>& cancelled)
{
    LoadedFile loaded;
    QByteArray head;
    loaded.isModel = kind == LoadKind::Model || (kind == LoadKind::ByContent && isModelFile(path, head));
    // A glTF file is a model and a material file at once: dropped, it is
    // read for its materials, and shown as a model only when it has none.
    QByteArray bytes;
    if (loaded.isModel && kind == LoadKind::ByContent && mayBeLargeGltf(head)) {
        bytes = readMaterialFileBytes(path, cancelled, mayBeLargeGltf);
        loaded.isModel = isGltfWithoutMaterials(bytes);
    }
    if (loaded.isModel) {
        readingModel = true;
        loaded.model = readModelFile(path, cancelled);
        return loaded;
    }
    // The file's content decides its format; only glTF may be large.
    if (bytes.isNull())
        bytes = readMaterialFileBytes(path, cancelled, mayBeLargeGltf);
    loaded.materials = importMaterials(bytes, QStringLiteral("Material file ") + path);
    return loaded;
}

} // namespace

MaterialFileLoading::MaterialFileLoading(QWidget* window, Finished finished)
    : QObject(window), window(window), finished(std::move(finished))
{
    progressTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    progressTimer.setTimerType(Qt::PreciseTimer);
    progressTimer.setInterval(ProgressDelay);
    connect(&progressTimer, &QTimer::timeout, this, [this] { Dispatch([this] { showProgress(); }); });
}

MaterialFileLoading::~MaterialFileLoading()
{
    // The window is going: nothing is to be given back to it.
    progressHadKeyboard = false;
    cancel();
}

void MaterialFileLoading::start(const QString& readPath, LoadKind kind)
{
    cancel();
    path = readPath;
    readingModel = std::make_shared<std::atomic<bool>>(kind == LoadKind::Model);
    QFuture<LoadedFile> future =
        QtConcurrent::run(&readerPool(), [readPath, kind, model = readingModel](QPromise<LoadedFile>& promise) {
            try {
                // Read and checked whole here, so the GUI thread only
                // applies it.
                promise.addResult(readFile(readPath, kind, *model, [&promise] { return promise.isCanceled(); }));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
    watcher = new QFutureWatcher<LoadedFile>(this);
    auto* current = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, current] { Dispatch([&] { done(current); }); });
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

void MaterialFileLoading::done(QFutureWatcher<LoadedFile>* finishedWatcher)
{
    // A read that failed counts as cancelled for QFuture too; only the
    // watcher tells whether this one is still wanted.
    if (finishedWatcher != watcher)
        return;
    const QFuture<LoadedFile> read = watcher->future();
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
    progress->setWindowTitle(readingModel && *readingModel ? QStringLiteral("Load model")
                                                           : QStringLiteral("Load material parameters"));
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
    connect(progress, &QProgressDialog::canceled, this, [this] { Dispatch([this] { cancel(); }); });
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
