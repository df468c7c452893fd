#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// A modal dialog that asks for an existing file to open (TSaveDialog, for
// saving, builds on it). Uses the desktop's own dialog where there is one and
// Qt's widget dialog otherwise; the settings hold for both.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    // Parent is the window the dialog is modal over.
    explicit TOpenDialog(QWidget* Parent);
    ~TOpenDialog() override;

    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }

    // Pairs of description and pattern, separated by "|":
    // "Text file (*.txt)|*.txt". Several patterns in one entry are separated
    // by ";".
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& Value) { FFilter = Value; }
    // The filter as the dialog shows it: one entry per pair.
    QStringList NameFilters() const;

    // The filter entry shown when the dialog opens, from 1; the one chosen
    // when it was confirmed afterwards.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }

    // Added, without the dot, to a typed name: when saving, to a name
    // without an extension; when opening, only to a name that does not
    // exist, so that a file is always found under the name the user gave.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }

    // The name offered when the dialog opens; the chosen full name afterwards.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

    // Runs the dialog. On confirm, stores the chosen name in FileName and
    // returns true; on cancel returns false and leaves FileName as it was.
    bool Execute();
    // How many times the dialog has been confirmed.
    int Confirmed() const { return FConfirmed; }

    // Name as an absolute path in the user's documents (pictures) folder, or
    // in the home folder when there is no such folder.
    static QString DocumentsFilePath(const QString& Name);
    static QString PicturesFilePath(const QString& Name);

protected:
    // For TSaveDialog: a file to save, whose replacement is never confirmed.
    TOpenDialog(QWidget* Parent, bool ForSaving);

private:
    bool FForSaving = false;
    int FConfirmed = 0;
    QPointer<QWidget> FParent;
    // One dialog for the life of the control: Qt keeps some memory for every
    // file dialog it makes, so a new one per save would grow the process.
    // Made by the first Execute, so that start-up does not pay for it.
    QPointer<QFileDialog> FDialog;
    QString FTitle;
    QString FFilter;
    QString FDefaultExt;
    int FFilterIndex = 1;
    QString FFileName;
};
