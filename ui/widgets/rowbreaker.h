#pragma once

#include <array>
#include <cstdint>
#include <QFont>
#include <QStringView>
#include <vector>

// Finds where Qt's text layout (QTextOption::WrapAtWordBoundaryOrAnywhere) starts each row of a
// line, without laying the line out: for a line made only of the characters passwords are made
// of (what Windows-1251 holds but the no-break space and the soft hyphen), about twenty times
// faster than QTextLayout.
//
// It does not guess at Qt's shaping. The first time a line needs a script, it lays out probe
// texts in it with Qt and keeps what they show: each character's advance, the ligatures the font
// makes, and the kerned advance of every pair of glyphs that can stand side by side. Line breaking
// follows Qt's own rules for these character classes, and rows are filled as QTextLine fills
// them, quirks included. When the measurements do not add up, or a sample's rows at the width
// asked for differ from Qt's, the lines that need that script are refused and Qt lays them out.
class RowBreaker
{
public:
    explicit RowBreaker(const QFont& font);

    // The start of every row of `line` wrapped at `width`; false, with `starts` undefined, when
    // the line holds a character the breaker has not measured or a word too long to add up the
    // way Qt adds it.
    bool RowStarts(QStringView line, qreal width, std::vector<int>& starts) const;

    // Characters are looked up in tables this long.
    static constexpr char16_t TableEnd = 0x2130;

private:
    enum Context : std::uint8_t { Latin, Cyrillic, Common, Contexts };

    // How the characters of one kind of item are shaped, in tokens: a token is one glyph, either
    // a character or a ligature of two.
    struct Shaping
    {
        std::array<std::int16_t, TableEnd> Token; // a character's token, -1 when not measured
        std::vector<std::int16_t> Ligature;       // [first * Chars + second], -1 when none
        std::vector<std::uint8_t> StartsLigature; // [token]: some ligature starts with it
        int Chars = 0;
        int Tokens = 0;
        std::vector<std::int32_t> Advance;        // [a * Tokens + b]: a's advance before b
        std::vector<std::int32_t> EndAdvance;     // [a]: a's advance at the end of an item
        std::vector<std::int32_t> RightOverhang;  // [a]: how far a's ink passes its advance
        std::vector<QString> Text;                // what each token stands for
        enum { Unmeasured, Measured, Unusable } State = Unmeasured;
        qreal CheckedWidth = -1; // the width a sample was last compared with Qt's rows at
        bool Agrees = false;
    };

    struct Item
    {
        qsizetype Start;
        qsizetype End;
        Context Kind;
        int Tokens;
    };

    class Line;
    friend class Line;

    static QString Letters(Context context);
    static QString Sample(Context context);
    // Measures a kind of item the first time a line needs it.
    bool Ready(Context context) const;
    // Measured, and a sample's rows at `width` are Qt's.
    bool Ready(Context context, qreal width) const;
    bool Measure(Context context) const;
    bool Learn(Context context, const QString& probe, std::vector<std::int32_t>& advance) const;

    QFont m_font;
    // Measured as lines need them, each kind of item once.
    mutable std::array<Shaping, Contexts> m_shaping;
    std::int32_t m_minimumRightBearing = 0; // in 1/64 pixel, never above 0
    mutable std::int32_t m_widest = 1;      // the widest advance
    // Room for a line's per-character tables, kept for the next line. It is mapped in huge pages
    // where the system allows: faulting in a fresh page costs more than filling it.
    class Tables
    {
    public:
        Tables() = default;
        Tables(const Tables&) = delete;
        Tables& operator=(const Tables&) = delete;
        ~Tables();
        // At least `bytes`, or null when no memory could be mapped.
        void* Reserve(std::size_t bytes);

    private:
        void* m_map = nullptr;
        std::size_t m_mapped = 0;
        void* m_data = nullptr;
        std::size_t m_size = 0;
    };
    mutable Tables m_tables;
};
