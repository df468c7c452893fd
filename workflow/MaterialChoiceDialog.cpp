#include "workflow/MaterialChoiceDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

MaterialChoiceDialog::MaterialChoiceDialog(const QStringList& names, QWidget* parent, const QString& about)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose a material"));
    auto* label = new QLabel(QStringLiteral("The text holds %1 materials. Which one is loaded?").arg(names.size()));
    list = new QListWidget;
    for (const QString& name : names)
        list->addItem(name.isEmpty() ? QStringLiteral("(no name)") : name);
    list->setCurrentRow(0);
    list->setAccessibleName(QStringLiteral("Materials"));
    label->setBuddy(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Return in the list reaches the dialog, which presses its default button.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    aboutLabel = new QLabel(about);
    aboutLabel->setWordWrap(true);
    aboutLabel->setVisible(!about.isEmpty());
    layout->addWidget(aboutLabel);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();
}

int MaterialChoiceDialog::chosenRow() const
{
    return result() == QDialog::Accepted ? list->currentRow() : -1;
}

const ImportedMaterial* chooseMaterial(QWidget* parent, const std::vector<ImportedMaterial>& materials)
{
    if (materials.size() == 1)
        return &materials.front();
    MaterialChoiceDialog dialog(materialChoiceItems(materials), parent, materialChoiceText(materials));
    dialog.exec();
    const int row = dialog.chosenRow();
    return row >= 0 && std::size_t(row) < materials.size() ? &materials[std::size_t(row)] : nullptr;
}

void showImportNotes(QWidget* parent, const ImportedMaterial& material)
{
    const QString text = importedMaterialText(material);
    if (text.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}
