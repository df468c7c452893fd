#pragma once

#include "controls/TOpenDialog.h"

// A modal save-file dialog: the name may be new, and replacing an existing
// file is never confirmed.
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(QWidget* Parent) : TOpenDialog(Parent, true) {}
};
