#pragma once

// Makes the program's own text fields (ListMemo, OwnSetEdit) known to assistive technology as
// editable texts with their caret and selection; installing more than once does nothing more.
void InstallTextFieldAccessibles();
