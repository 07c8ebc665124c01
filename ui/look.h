#pragma once

// The windows are laid out in pixels for Tahoma 8 pt and the classic Windows controls: a 13-pixel
// check box with its caption 3 pixels after it, group box titles set into the frame line. This
// gives the application that look, so captions fit their boxes as designed on any desktop.
void ApplyClassicLook();
