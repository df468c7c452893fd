#pragma once

// What a screen reader gets from the controls, through Qt's accessibility
// interfaces:
// - a track bar reports the value it shows, not its position: the top is its
//   maximum, so the value is Max - Position, and raising the value moves the
//   thumb up. A value set by a reader moves the bar as a user's move does;
// - a label offers its text (runs of spaces that only place it read as one);
// - a panel is named by its accessible name or its caption, and a native
//   window it hosts (a GL view) is not a second object: the panel stands
//   for it;
// - a form is a frame named by its title; controls the form keeps hidden
//   are left out of the tree.
// Installed once, before the first control is asked for its interface;
// TForm does it when the first window is built.
void InstallControlAccessibility();
