#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// Has a screen reader speak a status line's new text. Orca 43 speaks a name change only for the
// control that has the focus, and a status bar never has it; what it does speak unasked is a
// notification that appears. So a notification of no size sits inside the status line, and each
// announcement shows it anew with the text as its name. Typing would announce every key: changes
// made by the user are told once they pause.
class CountAnnouncer : public QObject
{
public:
    // The notification becomes a child of `statusLine`, named `text` until the first
    // announcement; owned by the status line.
    CountAnnouncer(QWidget* statusLine, const QString& text);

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
