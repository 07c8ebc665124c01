/*
 * Gathers the separate accessibility installers behind one call; the roles installer registers its
 * factory once, however often it runs.
 */
#include "accessibility.h"

#include "accessibleroles.h"
#include "linklabel.h"
#include "passwordaccessible.h"
#include "presetcombobox.h"
#include "textfieldaccessible.h"

void InstallAccessibility()
{
    InstallAccessibleRoles();
    InstallTextFieldAccessibles();
    InstallPasswordAccessible();
    InstallLinkLabelAccessible();
    InstallPresetComboBoxAccessible();
}
