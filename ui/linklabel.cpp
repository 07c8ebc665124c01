#include "linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
}

void LinkLabel::SetFontColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, colour);
    p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    setPalette(p);
}

QColor LinkLabel::FontColour() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    emit mouseDown(this);
}

void LinkLabel::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMove(this);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && m_leftPressed &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    if (click)
        emit clicked(this);
    emit mouseUp(this);
}

void LinkLabel::leaveEvent(QEvent*)
{
    emit mouseLeave(this);
}
