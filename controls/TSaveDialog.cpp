#include "controls/TSaveDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

TSaveDialog::TSaveDialog(QWidget* Parent)
    : QObject(Parent),
      FParent(Parent)
{
}

TSaveDialog::~TSaveDialog()
{
    delete FDialog; // null when its parent window went first
}

QStringList TSaveDialog::NameFilters() const
{
    QStringList Result;
    const QStringList Parts = FFilter.split(QLatin1Char('|'));
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        const QString& Description = Parts[I];
        QString Patterns = Parts[I + 1];
        Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of an entry; a
        // description that already ends with them is shown as it is.
        const QString Suffix = QLatin1Char('(') + Patterns + QLatin1Char(')');
        Result << (Description.endsWith(Suffix) ? Description : Description + QLatin1Char(' ') + Suffix);
    }
    return Result;
}

bool TSaveDialog::Execute()
{
    if (!FDialog)
        FDialog = new QFileDialog(FParent);
    QFileDialog& Dialog = *FDialog;
    Dialog.setWindowTitle(FTitle);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = NameFilters();
    if (!Filters.isEmpty())
        Dialog.setNameFilters(Filters);
    // QFileDialog adds the suffix itself, for its own dialog and the
    // desktop's, to a name without a dot.
    Dialog.setDefaultSuffix(FDefaultExt);
    if (!FFileName.isEmpty()) {
        const QFileInfo Info(FFileName);
        Dialog.setDirectory(Info.absolutePath());
        Dialog.selectFile(Info.absoluteFilePath());
    }
    const int Result = Dialog.exec();
    // A completion list still open when the dialog closes stays on screen
    // over the window and takes the next click.
    for (QCompleter* Completer : Dialog.findChildren<QCompleter*>())
        Completer->popup()->hide();
    if (Result != QDialog::Accepted)
        return false;
    const QStringList Files = Dialog.selectedFiles();
    if (Files.isEmpty())
        return false;
    FFileName = Files.first();
    return true;
}

QString TSaveDialog::DocumentsFilePath(const QString& Name)
{
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        Folder = QDir::homePath();
    return QDir(Folder).absoluteFilePath(Name);
}
