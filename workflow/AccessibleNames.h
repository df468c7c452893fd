#pragma once

class TForm1;

// Names a screen reader says for every slider and value label and for the
// view: "Ambient red" .. "Emission alpha", "Shininess", "Ambient master" ..
// "Emission master"; a value label is named after its slider, "Ambient red
// value"; the view is "Material preview"; each group panel is named by
// its caption ("Ambient color" ...) and its header reads "R G B A".
void SetAccessibleNames(TForm1& Form);
