#include "passwordfield.h"

#include "passwordaccessible.h"

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent)
{
    InstallPasswordAccessible();
}
