#pragma once

#include <QtGlobal>

// A place in a field's text: a line and a character offset within it. A one-line field's places
// are all on line 0.
struct TextPosition
{
    qint64 Line = 0;
    qsizetype Column = 0;
    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};
