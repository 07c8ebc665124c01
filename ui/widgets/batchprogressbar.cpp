#include "batchprogressbar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace {

// A screen reader speaks a bar's value as a percentage; four a second is more than it can say.
constexpr int TellEveryMs = 250;

int Percent(qint64 position, qint64 minimum, qint64 maximum)
{
    return maximum > minimum ? static_cast<int>((position - minimum) * 100 / (maximum - minimum))
                             : 100;
}

} // namespace

BatchProgressBar::BatchProgressBar(QWidget* parent) : QProgressBar(parent)
{
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, [this] {
        if (PercentMoved())
            Tell();
    });
    // A value set from outside is the position too.
    connect(this, &QProgressBar::valueChanged, this, [this](int value) {
        if (m_position != value) {
            m_position = value;
            update();
        }
    });
}

void BatchProgressBar::SetPosition(int position)
{
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit positionChanged(position);
    if (position == maximum() || position == minimum())
        Tell();
    else if (PercentMoved() && !m_later.isActive()) {
        // A timer that told whatever the position was by then would tell a moving bar four
        // times a second however slowly its percentage changed: a long batch would be heard
        // more often than one step a percent.
        const qint64 since = m_sinceTold.isValid() ? m_sinceTold.elapsed() : TellEveryMs;
        if (since >= TellEveryMs)
            Tell();
        else
            m_later.start(static_cast<int>(TellEveryMs - since));
    }
}

void BatchProgressBar::Settle()
{
    if (m_position != value())
        Tell();
}

bool BatchProgressBar::PercentMoved() const
{
    return Percent(m_position, minimum(), maximum()) != Percent(value(), minimum(), maximum());
}

void BatchProgressBar::Tell()
{
    m_later.stop();
    m_sinceTold.start();
    setValue(m_position);
}

void BatchProgressBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.progress = m_position;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
