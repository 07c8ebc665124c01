#pragma once

// Makes every ListMemo known to assistive technology as an editable multi-line text with its
// caret and selection; installing more than once does nothing more.
void InstallMemoAccessible();
