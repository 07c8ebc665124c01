#include "accessibleroles.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMetaEnum>
#include <QProgressBar>

namespace {

constexpr char RoleProperty[] = "accessibleRole";

class RoleAccessible : public QAccessibleWidget
{
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // Qt names a plain widget by its accessible name only; a status line is read by its text.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }

    // Qt's widgets never say that a window blocks the others; a screen reader uses it to keep
    // the user inside the dialog.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->isWindow() && widget()->isModal())
            s.modal = true;
        return s;
    }
};

// Qt reads a progress bar's value as a bare number, which a screen reader turns into a
// percentage of the bar; this one reads it as the bar's own text ("40 из 96" for the format
// "%v из %m"), and offers the numbers as Qt's does.
class ValueBarAccessible : public RoleAccessible, public QAccessibleValueInterface
{
public:
    explicit ValueBarAccessible(QProgressBar* bar) : RoleAccessible(bar, QAccessible::ProgressBar)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return RoleAccessible::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Bar()->text();
        return RoleAccessible::text(t);
    }

    QVariant currentValue() const override { return Bar()->value(); }
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }
    void setCurrentValue(const QVariant&) override {} // the user reads it, never sets it

private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget()); }
};

QAccessibleInterface* RoleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant name = object->property(RoleProperty);
    if (!name.isValid())
        return nullptr;
    bool known = false;
    const int role = QMetaEnum::fromType<QAccessible::Role>().keyToValue(
        name.toString().toLatin1().constData(), &known);
    if (!known) {
        qWarning("%s: unknown accessibleRole %s", qPrintable(object->objectName()),
                 qPrintable(name.toString()));
        return nullptr;
    }
    if (role == QAccessible::ProgressBar) {
        if (auto* bar = qobject_cast<QProgressBar*>(object))
            return new ValueBarAccessible(bar);
    }
    return new RoleAccessible(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role));
}

} // namespace

void InstallAccessibleRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
