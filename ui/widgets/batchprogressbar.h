#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

// The batch's progress bar. It moves with every password made, but a screen reader hears of each
// move of a bar's value, and a batch of ten thousand queued more than it could ever speak: it
// fell silent for minutes, the list window and its count unheard. So the bar paints its position
// at once, and takes it as its value (what assistive technology reads and is told of) only when
// the shown percentage changes, at most a few times a second, and once its owner says the moves
// are over (a run stopped part of the way through a percent is told where it stopped).
class BatchProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit BatchProgressBar(QWidget* parent = nullptr);

    void SetPosition(int position);
    int Position() const { return m_position; }
    // The moves are over: the position is told, whatever its percentage.
    void Settle();

signals:
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tell();
    bool PercentMoved() const;
    bool LooksMoved() const;

    int m_position = 0;
    int m_painted = -1;
    QElapsedTimer m_sinceTold;
    QTimer m_later;
};
