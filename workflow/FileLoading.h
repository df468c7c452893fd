#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <vector>

#include "formats/MaterialImport.h"
#include "model/ModelFile.h"

class QProgressDialog;
class QWidget;
template <class T>
class QFutureWatcher;

// Reads material files and model files on a worker thread, so that a slow file (a network or
// FUSE mount) never stops the window: the view keeps turning and drawing
// meanwhile. A read that takes longer than ProgressDelay shows a small
// dialog with Cancel. One read at a time: a new one cancels the one under
// way, whose result is then dropped, so nothing of it is ever applied.
//
// A read stuck in the kernel cannot be interrupted; it is abandoned instead.
// The workers belong to a pool that is never waited for, so neither a close
// nor the program's exit waits on it; when such a read returns at last, its
// result goes nowhere.
// What a read gives: the materials of the file, in whatever format it is
// (several for MTL, three.js and glTF).
using LoadedMaterials = std::vector<ImportedMaterial>;

// What a read of either kind gives: a material file's materials, or a
// model (its mesh, or the reader's refusal, which names the file).
struct LoadedFile {
    bool isModel = false;
    LoadedMaterials materials;
    ModelReadResult model;
};

// What a file is read as: a material file, a model, or what its content
// says (a drop: looksLikeModel on its first bytes, else a material file; a
// glTF file with materials is read for them).
enum class LoadKind { Material, Model, ByContent };

class MaterialFileLoading : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ProgressDelay{1000};

    // Finished runs on the GUI thread when a read that was not cancelled has
    // ended; Read.result() gives what was read or throws a material read's
    // error (a model's refusal comes in the result).
    using Finished = std::function<void(const QString& Path, const QFuture<LoadedFile>& Read)>;

    // The progress dialog is shown over Window.
    MaterialFileLoading(QWidget* window, Finished finished);
    // Abandons a read under way.
    ~MaterialFileLoading() override;

    // Starts reading Path as Kind; a read under way is cancelled first.
    void start(const QString& path, LoadKind kind = LoadKind::Material);
    // Cancels the read under way, if any: its result is dropped.
    void cancel();
    bool isRunning() const { return watcher != nullptr; }

    // The dialog while it is shown, for tests; null otherwise.
    QProgressDialog* progressDialog() const;

signals:
    // The progress dialog was closed after it had taken the keyboard (its
    // Cancel was clicked): keys let go meanwhile never reached the window.
    void keyboardReturned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProgress();
    void closeProgress();
    void done(QFutureWatcher<LoadedFile>* finished);

    QPointer<QWidget> window;
    Finished finished;
    QString path;
    QFutureWatcher<LoadedFile>* watcher = nullptr;
    // Set by the worker once it knows a model is read: the progress dialog's
    // title says which.
    std::shared_ptr<std::atomic<bool>> readingModel;
    QTimer progressTimer;
    QPointer<QProgressDialog> progress;
    bool progressHadKeyboard = false;
};
