#include "accessibility.h"

#include "accessibleroles.h"
#include "linklabel.h"
#include "memoaccessible.h"
#include "ownsetaccessible.h"
#include "passwordaccessible.h"
#include "presetcombobox.h"

void InstallAccessibility()
{
    InstallAccessibleRoles();
    InstallMemoAccessible();
    InstallOwnSetAccessible();
    InstallPasswordAccessible();
    InstallLinkLabelAccessible();
    InstallPresetComboBoxAccessible();
}
