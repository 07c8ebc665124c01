#pragma once

class QWidget;

// The windows are laid out in pixels for Tahoma 8 pt and the classic Windows controls: a 13-pixel
// check box with its caption 3 pixels after it, group box titles set into the frame line. This
// gives the application that look, so captions fit their boxes as designed on any desktop.
void ApplyClassicLook();

// Bold text in the windows' 8-point Tahoma: draws the bold face's bitmap strokes, which are two
// pixels wide as designed, with the bold face's metrics unchanged.
void UseCrispBold(QWidget* widget);
