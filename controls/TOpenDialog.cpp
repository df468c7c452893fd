#include "controls/TOpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace {

QString standardFilePath(QStandardPaths::StandardLocation Location, const QString& Name)
{
    QString folder = QStandardPaths::writableLocation(Location);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).absoluteFilePath(Name);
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
    if (!FDialog)
        FDialog = new QFileDialog(FParent);
    QFileDialog& dialog = *FDialog;
    dialog.setWindowTitle(FTitle);
    dialog.setAcceptMode(FForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(FForSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, FForSaving);
    const QStringList filters = NameFilters();
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FFilterIndex - 1]);
    // QFileDialog adds the suffix itself, for its own dialog and the
    // desktop's, to a name without a dot.
    dialog.setDefaultSuffix(FDefaultExt);
    if (!FFileName.isEmpty()) {
        const QFileInfo info(FFileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.absoluteFilePath());
    }
    // The name is taken as the dialog confirms it. Asked for once exec has
    // returned, the dialog may already answer otherwise: events that reach
    // it on the way out (its folder's files changing as the save list
    // refreshes) can rewrite its field.
    QStringList chosen;
    const QMetaObject::Connection confirm =
        connect(&dialog, &QFileDialog::filesSelected, this, [&chosen](const QStringList& Files) { chosen = Files; });
    const int result = dialog.exec();
    disconnect(confirm);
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
    return standardFilePath(QStandardPaths::DocumentsLocation, Name);
}

QString TOpenDialog::PicturesFilePath(const QString& Name)
{
    return standardFilePath(QStandardPaths::PicturesLocation, Name);
}
