#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

#include "formats/MaterialImport.h"

class QLabel;
class QListWidget;

// Asks which of the materials a text holds (an MTL file with several
// "newmtl", three.js or glTF with several materials) to take: a list with
// the first one chosen, OK and Cancel, and under the question how the kinds
// listed were converted and what the text left out. Up and Down move through
// the list, Return takes the one chosen, Escape cancels; a double click takes
// the one clicked. A screen reader hears the question (the description of the
// dialog and of the list) and, as the dialog opens, the material chosen (the
// list's current item takes the reader's focus).
class MaterialChoiceDialog : public QDialog {
    Q_OBJECT
public:
    MaterialChoiceDialog(const QStringList& names, QWidget* parent, const QString& about = {});

    // The row chosen, or -1.
    int chosenRow() const;

    QListWidget* list = nullptr;
    QLabel* aboutLabel = nullptr; // how the kinds were converted; hidden when there is nothing to say

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tellCurrentItem();
};

// The material to apply: the only one without asking, else the one chosen in
// the dialog; nothing when the user cancels.
const ImportedMaterial* chooseMaterial(QWidget* parent, const std::vector<ImportedMaterial>& materials);

// The information box after a material was applied whose text had values
// clamped or parts ignored (importedMaterialText); none when there is nothing
// to say.
void showImportNotes(QWidget* parent, const ImportedMaterial& material);
