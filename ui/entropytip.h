#pragma once

#include "generationsettings.h"

#include <functional>
#include <QObject>

class QWidget;

// The strength bar's tooltip: the bar's own hint, and under it the entropy of the settings as
// they are when the tooltip is asked for, "Энтропия: 65 бит". The bar and its score stay as they
// are.
class EntropyTip : public QObject
{
public:
    using SettingsReader = std::function<GenerationSettings()>;
    // Owned by the widget.
    static void Install(QWidget* bar, SettingsReader read);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EntropyTip(QWidget* bar, SettingsReader read);
    SettingsReader m_read;
    QString m_hint; // the tooltip the bar was given in its form
};
