#include "linklabel.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// Qt reads a label to assistive technology as static text; these act as links, so they are
// announced as links and can be pressed from there as with the mouse.
class LinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    // Qt would fall back on the title of the group the label sits in; a link is named by its
    // own words.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && Label()->isEnabled())
            emit Label()->clicked(Label());
    }

private:
    LinkLabel* Label() const { return static_cast<LinkLabel*>(widget()); }
};

} // namespace

void InstallLinkLabelAccessible()
{
    InstallAccessible<LinkLabel, LinkLabelAccessible>();
}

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
