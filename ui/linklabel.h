#pragma once

#include <QLabel>

// A label that reports the mouse to its window, which colours it. A click (left button pressed
// and released over it) is reported before the release, as the window's handlers expect.
// Lets screen readers press a link label as a link (called by InstallAccessibility).
void InstallLinkLabelAccessible();

class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    // The colour of the text while enabled; disabled, the style greys it as any label.
    void SetFontColour(const QColor& colour);
    QColor FontColour() const;

signals:
    void clicked(LinkLabel* sender);
    void mouseDown(LinkLabel* sender);
    void mouseMove(LinkLabel* sender);
    void mouseUp(LinkLabel* sender);
    void mouseLeave(LinkLabel* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_leftPressed = false;
};
