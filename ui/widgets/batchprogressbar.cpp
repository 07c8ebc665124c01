#include "batchprogressbar.h"

#include <algorithm>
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
    if (LooksMoved())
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

bool BatchProgressBar::LooksMoved() const
{
    // A bar painted again for every password, with the events pumped between them, cost a
    // batch thirty times its own work; what the eye sees moves only by a pixel or a percent.
    if (m_position == m_painted)
        return false;
    if (m_position == minimum() || m_position == maximum())
        return true;
    if (isTextVisible() &&
        Percent(m_position, minimum(), maximum()) != Percent(m_painted, minimum(), maximum()))
        return true;
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return true;
    const qint64 pixels = std::max(1, width());
    return (m_position - minimum()) * pixels / span != (m_painted - minimum()) * pixels / span;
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
    m_painted = m_position;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
