#include "announcer.h"

#include <QEvent>
#include <QWidget>

namespace {

// Long enough to take a word typed at a normal pace as one change, short enough to be heard as
// the answer to it.
constexpr int PauseMs = 1000;

} // namespace

Announcer::Announcer(QWidget* control, const QString& text) : QObject(control), m_note(new QWidget)
{
    // The role is read when Qt first makes the widget's interface, which setting a name does.
    m_note->setProperty("accessibleRole", QStringLiteral("Notification"));
    m_note->setObjectName(control->objectName() + QStringLiteral("Announcement"));
    m_note->setAccessibleName(text);
    m_note->setParent(control);
    m_note->setGeometry(0, 0, 0, 0);
    m_note->hide();
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &Announcer::Show);
    control->window()->installEventFilter(this);
}

void Announcer::Announce(const QString& text)
{
    m_pause.stop();
    m_text = text;
    m_pending = true;
    if (m_note->window()->isVisible())
        return Show();
    // The window is read out as it opens: it holds no count but this one, to be told once.
    m_note->hide();
    m_note->setAccessibleName(text);
}

void Announcer::AnnounceAfterPause(const QString& text)
{
    m_text = text;
    m_pending = true;
    m_pause.start();
}

bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    // A list put in before the window opens is told once the window has been read out; what was
    // told in it before it closed is not told again when it opens.
    if (watched == m_note->window() && event->type() == QEvent::Show && m_pending)
        m_pause.start();
    if (watched == m_note->window() && event->type() == QEvent::Hide)
        m_note->hide();
    return false;
}

void Announcer::Show()
{
    if (!m_pending || !m_note->window()->isVisible())
        return;
    m_pending = false;
    m_note->hide();
    m_note->setAccessibleName(m_text);
    m_note->show();
}
