#pragma once

// Lets a form give a widget the role a screen reader should announce, where Qt's guess from the
// widget's class is wrong: a dynamic property "accessibleRole" in the .ui file naming one of
// QAccessible::Role's values ("Window", "StatusBar", "Pane", "Dialog", "ProgressBar"). Such a
// widget keeps the name Qt would give it (a label's text when it has no accessible name of its
// own), a window among them tells whether it is modal, and a progress bar reads its value as its
// text (its format). Qt keeps the first interface it makes for a widget, and setting a name makes
// one, so the property is marked untranslatable (notr="true"): uic then sets it before the rest.
// Called by each window before it builds its controls.
void InstallAccessibleRoles();
