#include "entropytip.h"

#include "entropy.h"
#include "failure.h"
#include "windowtext.h"

#include <cmath>
#include <QEvent>
#include <QWidget>

void EntropyTip::Install(QWidget* bar, SettingsReader read)
{
    bar->installEventFilter(new EntropyTip(bar, std::move(read)));
}

EntropyTip::EntropyTip(QWidget* bar, SettingsReader read)
    : QObject(bar), m_read(std::move(read)), m_hint(bar->toolTip())
{
}

bool EntropyTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* bar = static_cast<QWidget*>(watched);
        try {
            // Rounded down: the tip never claims bits the settings do not give.
            const double bits = std::floor(PasswordEntropy(m_read()));
            bar->setToolTip(Words(WindowText::EntropyTip, {m_hint, QString::number(bits, 'f', 0)}));
        } catch (const Failure&) {
            // An own set the field cannot hold yet: no figure rather than a wrong one.
            bar->setToolTip(m_hint);
        }
    }
    return false;
}
