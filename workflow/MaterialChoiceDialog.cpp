/*
 * Lets the user pick one of several materials found in a text and shows the notes on the one
 * taken. chooseMaterial returns a lone material at once; otherwise it runs the dialog modally and
 * turns the chosen row back into a pointer. That relies on the list's rows standing in the same
 * order as the materials.
 */
#include "workflow/MaterialChoiceDialog.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MaterialChoiceDialog::MaterialChoiceDialog(const QStringList& names, QWidget* parent, const QString& about)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose a material"));
    const QString question = QStringLiteral("The text holds %1 materials. Which one is loaded?").arg(names.size());
    auto* label = new QLabel(question);
    setAccessibleDescription(question);
    list = new QListWidget;
    for (const QString& name : names)
        list->addItem(name.isEmpty() ? QStringLiteral("(no name)") : name);
    // A row is current from the start, so OK pressed straight away takes the first material.
    list->setCurrentRow(0);
    list->setAccessibleName(QStringLiteral("Materials"));
    list->setAccessibleDescription(question);
    list->installEventFilter(this);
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
    // The layout has made the list a child of the dialog by now, so the focus set here takes
    // effect when the dialog opens.
    list->setFocus();
}

bool MaterialChoiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Qt tells a reader that the list took the focus, not which material is
    // chosen in it; that follows once the list's own focus event is out.
    if (watched == list && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] { tellCurrentItem(); });
    // The event is only watched, so the list still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
}

void MaterialChoiceDialog::tellCurrentItem()
{
    // The call comes delayed, so the focus may have moved on meanwhile; an empty list has row -1
    // and nothing to tell.
    if (!list->hasFocus() || list->currentRow() < 0)
        return;
    // As Qt tells of a current item that changes while the list has the focus.
    QAccessibleEvent focus(list, QAccessible::Focus);
    focus.setChild(list->currentRow());
    QAccessible::updateAccessibility(&focus);
}

// Cancel and Escape leave a current row in the list, so the dialog's result is checked first.
int MaterialChoiceDialog::chosenRow() const
{
    return result() == QDialog::Accepted ? list->currentRow() : -1;
}

// The pointer points into materials, so it holds only while that vector lives unchanged. With
// three materials, row 2 gives the last; -1 gives null.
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
