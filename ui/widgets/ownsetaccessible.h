#pragma once

// Lets screen readers read and edit the own set's text field (OwnSetEdit).
void InstallOwnSetAccessible();
