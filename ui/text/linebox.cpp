/*
 * Computes line height and ascent in pixels from the font's OS/2 table, or from QFontMetrics when
 * that table is too short or the font reports no units per em.
 */
#include "linebox.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>

namespace {

struct LineBox
{
    int Ascent;
    int Descent;
};

LineBox DesignedLineBox(const QFont& font)
{
    // usWinAscent and usWinDescent of the OS/2 table, in font units.
    constexpr int WinAscentOffset = 74;
    constexpr int WinDescentOffset = 76;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < WinDescentOffset + 2 || raw.unitsPerEm() <= 0) {
        const QFontMetrics metrics(font);
        return {metrics.ascent(), metrics.descent()};
    }
    const auto read = [&](int offset) {
        // Font tables are big-endian: bytes 0x08 0x00 read as 2048.
        return (uchar(os2[offset]) << 8) | uchar(os2[offset + 1]);
    };
    const qreal scale = raw.pixelSize() / raw.unitsPerEm();
    // Each part is rounded alone: 9.4 and 2.4 pixels give a height of 9 + 2 = 11, not 12.
    return {qRound(read(WinAscentOffset) * scale), qRound(read(WinDescentOffset) * scale)};
}

} // namespace

int DesignedLineHeight(const QFont& font)
{
    const LineBox box = DesignedLineBox(font);
    return box.Ascent + box.Descent;
}

int DesignedAscent(const QFont& font)
{
    return DesignedLineBox(font).Ascent;
}
