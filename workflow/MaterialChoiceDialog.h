#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

#include "formats/MaterialImport.h"

class QListWidget;

// Asks which of the materials a text holds (an MTL file with several
// "newmtl", a glTF file with several materials) to take: a list with the first one chosen, OK and Cancel. Up and
// Down move through the list, Return takes the one chosen, Escape cancels; a
// double click takes the one clicked.
class MaterialChoiceDialog : public QDialog {
    Q_OBJECT
public:
    MaterialChoiceDialog(const QStringList& names, QWidget* parent);

    // The row chosen, or -1.
    int chosenRow() const;

    QListWidget* list = nullptr;
};

// The material to apply: the only one without asking, else the one chosen in
// the dialog; nothing when the user cancels.
const ImportedMaterial* chooseMaterial(QWidget* parent, const std::vector<ImportedMaterial>& materials);

// The information box after a material that had values clamped, or parts
// of its file not read, was applied (importMessageText); none otherwise.
void showImportMessage(QWidget* parent, const ImportedMaterial& material);
