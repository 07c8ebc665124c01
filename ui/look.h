#pragma once

class QFont;
class QLabel;

// The windows are laid out in pixels for Tahoma 8 pt and the classic Windows controls: a 13-pixel
// check box with its caption 3 pixels after it, group box titles set into the frame line. This
// gives the application that look, so captions fit their boxes as designed on any desktop.
void ApplyClassicLook();

// A bold label in the windows' 8-point Tahoma: the substitute bold face draws strokes as thin as
// the regular one's at this size, so the label draws its text twice, a pixel apart, as Windows
// emboldens a face. Its layout keeps the bold face's metrics; the ink grows by a pixel at most.
void Overstrike(QLabel* label);
