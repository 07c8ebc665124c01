#pragma once

class QFont;

// The line box text was designed in: lines this far apart, the baseline this far below a line's
// top. Windows sets lines by the font's own Windows ascent and descent; Qt takes a substitute
// Tahoma's smaller bitmap-strike ascent and its typographic line gap, and sets 8-point lines 10 or
// 11 pixels apart where the windows were designed with 13. The text fields lay their lines out by
// it, and the windows' labels follow them.
int DesignedLineHeight(const QFont& font);
int DesignedAscent(const QFont& font);
