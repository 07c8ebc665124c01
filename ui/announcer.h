#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// Has a screen reader speak what a control that does not have the focus now says: the list's
// count in its status line, the strength bar's value after a new password. Orca 43 speaks a name
// change only for the control that has the focus, and a progress bar's change only as a bare
// percentage; what it does speak unasked is a notification that appears. So a notification of no
// size sits inside the control, and each announcement shows it anew with the text as its name.
// Typing would announce every key: changes made by the user are told once they pause.
class Announcer : public QObject
{
public:
    // The notification becomes a child of `control`, named `text` until the first announcement;
    // owned by the control.
    Announcer(QWidget* control, const QString& text);

    // Now, or as soon as the window is shown.
    void Announce(const QString& text);
    // Once no further change has come for a moment.
    void AnnounceAfterPause(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    QWidget* m_note;
    QString m_text;
    bool m_pending = false;
    QTimer m_pause;
};
