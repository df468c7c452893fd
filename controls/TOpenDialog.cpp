#include "controls/TOpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QWidget>

#include "controls/ScreenFit.h"

namespace {

QString StandardFilePath(QStandardPaths::StandardLocation Location, const QString& Name)
{
    QString folder = QStandardPaths::writableLocation(Location);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).absoluteFilePath(Name);
}

// What the dialog shows of a file, from its name alone. Qt's own provider
// asks the MIME database, which reads a file's first bytes when its name
// leaves the type open, on the GUI thread as the folder's list refreshes:
// a file on a slow network or FUSE mount would stop the window, ticks and
// all, for as long as that read takes.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& Info) const override
    {
        if (Info.isDir())
            return QFileIconProvider::icon(Info);
        const QIcon themed = QIcon::fromTheme(MimeType(Info).iconName());
        return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
    }

    QString type(const QFileInfo& Info) const override
    {
        return Info.isDir() ? QFileIconProvider::type(Info) : MimeType(Info).comment();
    }

private:
    static QMimeType MimeType(const QFileInfo& Info)
    {
        return QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchExtension);
    }
};

// Qt adds the default suffix to every typed name without a dot, also to one
// that exists: "material" would become "material.txt". Opening adds the
// extension only where the name as typed finds nothing.
class TOpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QString OpenExt; // for opening; empty when saving

    void accept() override
    {
        // The field is what is confirmed. Qt takes a selected row of the
        // list before it, and the list may still hold the row the dialog
        // selected by itself once its folder was read, the file it was
        // opened on: on a busy machine that comes after the typing, and the
        // save would go to the old name. A row the user picks puts its name
        // in the field, so dropping the selection loses nothing.
        const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field && !field->text().isEmpty())
            for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
                if (QItemSelectionModel* rows = view->selectionModel(); rows && rows->hasSelection()) {
                    const QSignalBlocker quiet(rows); // the field keeps its text
                    rows->clearSelection();
                }
        const QStringList typed = selectedFiles();
        if (!OpenExt.isEmpty() && typed.size() == 1 && !typed.first().isEmpty()) {
            const QFileInfo info(typed.first());
            const QString withExt = info.absoluteFilePath() + QLatin1Char('.') + OpenExt;
            if (!info.exists() && QFileInfo(withExt).isFile()) {
                // selectFile leaves a field that has the focus alone.
                if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(withExt);
                else
                    selectFile(withExt);
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

namespace {

// Over the parent's centre, at the size it had last time (its own size the
// first time), moved and shrunk into the screen's free area as the window
// is: a small screen at a large scale cuts off the file type row and the
// buttons otherwise. What the dialog's layout needs at least gives way to
// the screen: its lists shrink first.
void FitToScreen(QFileDialog& Dialog)
{
    const QWidget* parent = Dialog.parentWidget();
    if (!parent)
        return;
    Dialog.ensurePolished();
    if (QLayout* layout = Dialog.layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    Dialog.setMinimumSize(0, 0);
    const QSize size = Dialog.testAttribute(Qt::WA_Resized) ? Dialog.size() : Dialog.sizeHint();
    const QPoint centre = parent->window()->frameGeometry().center();
    PlaceOnScreen(&Dialog, centre - QPoint(size.width() / 2, size.height() / 2), size);
}

} // namespace

TOpenDialog::TOpenDialog(QWidget* Parent) : TOpenDialog(Parent, false) {}

TOpenDialog::TOpenDialog(QWidget* Parent, bool ForSaving) : QObject(Parent), FParent(Parent), FForSaving(ForSaving) {}

TOpenDialog::~TOpenDialog()
{
    delete FDialog; // null when its parent window went first
}

QStringList TOpenDialog::NameFilters() const
{
    QStringList result;
    const QStringList parts = FFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of an entry; a
        // description that already ends with them is shown as it is.
        const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        result << (description.endsWith(suffix) ? description : description + QLatin1Char(' ') + suffix);
    }
    return result;
}

bool TOpenDialog::Execute()
{
    if (!FDialog) {
        FDialog = new TOpenFileDialog(FParent);
        auto* icons = new TNameOnlyIconProvider;
        FDialog->setIconProvider(icons);
        // The dialog does not own its provider.
        connect(FDialog, &QObject::destroyed, [icons] { delete icons; });
        // Set once: each setting rebuilds the dialog's buttons, and Qt keeps
        // the old ones' icons for good (a few KiB every time it is opened).
        FDialog->setAcceptMode(FForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    }
    auto& dialog = static_cast<TOpenFileDialog&>(*FDialog);
    // The folders are watched only while the dialog is open (a hidden
    // dialog would follow every change, and tell a screen reader of each).
    // Watching again, the folder is read anew: what changed meanwhile shows.
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (files && files->testOption(QFileSystemModel::DontWatchForChanges)) {
        files->setOption(QFileSystemModel::DontWatchForChanges, false);
        const QString folder = dialog.directory().absolutePath();
        dialog.setDirectory(QDir::rootPath());
        dialog.setDirectory(folder);
    }
    dialog.setWindowTitle(FTitle);
    dialog.setFileMode(FForSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, FForSaving);
    const QStringList filters = NameFilters();
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FFilterIndex - 1]);
    // When saving, QFileDialog adds the suffix itself, for its own dialog
    // and the desktop's, to a name without a dot.
    dialog.setDefaultSuffix(FForSaving ? FDefaultExt : QString());
    dialog.OpenExt = FForSaving ? QString() : FDefaultExt;
    if (!FFileName.isEmpty()) {
        const QFileInfo info(FFileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.absoluteFilePath());
    }
    FitToScreen(dialog);
    // The name is taken as the dialog confirms it. Asked for once exec has
    // returned, the dialog may already answer otherwise: events that reach
    // it on the way out (its folder's files changing as the save list
    // refreshes) can rewrite its field.
    QStringList chosen;
    const QMetaObject::Connection confirm =
        connect(&dialog, &QFileDialog::filesSelected, this, [&chosen](const QStringList& Files) { chosen = Files; });
    const int result = dialog.exec();
    disconnect(confirm);
    if (files)
        files->setOption(QFileSystemModel::DontWatchForChanges, true);
    // A completion list still open when the dialog closes stays on screen
    // over the window and takes the next click.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || chosen.isEmpty())
        return false;
    FFileName = chosen.first();
    if (const qsizetype filter = filters.indexOf(dialog.selectedNameFilter()); filter >= 0)
        FFilterIndex = int(filter) + 1;
    ++FConfirmed;
    return true;
}

QString TOpenDialog::DocumentsFilePath(const QString& Name)
{
    return StandardFilePath(QStandardPaths::DocumentsLocation, Name);
}

QString TOpenDialog::PicturesFilePath(const QString& Name)
{
    return StandardFilePath(QStandardPaths::PicturesLocation, Name);
}
