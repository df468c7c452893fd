#pragma once

#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstddef>

// What the values dialog and the light dialog share: their groups in a
// grid that a narrow screen turns into one column, above a row of buttons.

// The groups in reading order, Columns to a row.
template <std::size_t N>
void arrangeGroups(QGridLayout* grid, const std::array<QGroupBox*, N>& groups, int columns)
{
    for (QGroupBox* box : groups)
        grid->removeWidget(box);
    for (std::size_t i = 0; i < N; ++i)
        grid->addWidget(groups[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
}

// The size the dialog wants: its content above its buttons, with the
// layout's spacing and margins.
inline QSize contentAboveButtonsSize(const QLayout* layout, const QWidget* content, const QWidget* buttons)
{
    const QMargins margins = layout->contentsMargins();
    const QSize values = content->sizeHint();
    const QSize row = buttons->sizeHint();
    return QSize(std::max(values.width(), row.width()), values.height() + layout->spacing() + row.height()) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}
