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
    connect(&m_later, &QTimer::timeout, this, &BatchProgressBar::Tell);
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
    const bool percentMoved =
        Percent(position, minimum(), maximum()) != Percent(value(), minimum(), maximum());
    if (position == maximum() || position == minimum() ||
        (percentMoved && (!m_sinceTold.isValid() || m_sinceTold.elapsed() >= TellEveryMs)))
        Tell();
    else if (!m_later.isActive())
        m_later.start(TellEveryMs); // whatever the position is by then, it is told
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
