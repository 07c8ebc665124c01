#pragma once

class QFont;
class QWidget;

// The windows are laid out in pixels for Tahoma 8 pt and the classic Windows controls: a 13-pixel
// check box with its caption 3 pixels after it, group box titles set into the frame line. This
// gives the application that look, so captions fit their boxes as designed on any desktop.
void ApplyClassicLook();

// Bold text in the windows' 8-point Tahoma: draws the bold face's bitmap strokes, which are two
// pixels wide as designed, with the bold face's metrics unchanged.
void UseCrispBold(QWidget* widget);

// The line box text was designed in: lines this far apart, the baseline this far below a line's
// top. Windows sets lines by the font's own Windows ascent and descent; Qt takes a substitute
// Tahoma's smaller bitmap-strike ascent and its typographic line gap, and sets 8-point lines 10 or
// 11 pixels apart where the windows were designed with 13.
int DesignedLineHeight(const QFont& font);
int DesignedAscent(const QFont& font);
