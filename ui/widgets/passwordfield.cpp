/*
 * Adds only a distinct type to QLineEdit, for which InstallPasswordAccessible installs
 * PasswordAccessible.
 */
#include "passwordfield.h"

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent) {}
