#pragma once

// Lets screen readers read and edit the password field (PasswordField) as plain text in one
// attribute run. Qt's own line edit interface reports an empty run at every offset, and Orca
// cuts the line it reads where the runs end, a character short.
void InstallPasswordAccessible();
