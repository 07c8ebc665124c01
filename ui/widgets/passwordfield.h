#pragma once

#include <QLineEdit>

// The main window's password field: a line edit whose text screen readers read as one run, to
// its last character (see passwordaccessible).
class PasswordField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasswordField(QWidget* parent = nullptr);
};
