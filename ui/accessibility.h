#pragma once

// Every accessible interface of the program's own widgets (the list memo, the own-set field, the
// password field, the link labels, the own-set box) and the roles the forms give, installed once
// for the program. Each window calls it before it builds its controls; no widget installs its own,
// so none includes its interface, and an interface reads its widget through the widget's public
// functions.
void InstallAccessibility();
