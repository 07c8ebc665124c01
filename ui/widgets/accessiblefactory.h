#pragma once

#include <QAccessible>

// Makes `Interface` the accessible interface of every widget of the class `Widget`, once for the
// program. Only the exact class is matched, so that a subclass keeps its own.
template <typename Widget, typename Interface> void InstallAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className != QLatin1String(Widget::staticMetaObject.className()))
                    return nullptr;
                auto* widget = qobject_cast<Widget*>(object);
                return widget ? new Interface(widget) : nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}
