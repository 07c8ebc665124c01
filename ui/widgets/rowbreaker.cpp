#include "rowbreaker.h"

#include "pages.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

// Qt shapes a line in items, runs of one script cut every so many characters; neither kerning
// nor ligatures reach across an item's edge.
constexpr qsizetype ItemLength = 4096;
// Probe texts stay well inside one item.
constexpr qsizetype ProbeLength = 4000;
constexpr std::int32_t Unknown = INT32_MIN;
// Pairs of glyphs are learnt under first * PairKey + second, before the number of glyphs is known.
constexpr int PairKey = 1024;
// Qt keeps widths in 26.6 fixed point in an int; a word whose width could pass that is left to Qt.
constexpr std::int64_t WidthLimit = INT_MAX / 2;
constexpr std::size_t HugePage = std::size_t(2) << 20;

// A value Qt keeps in 26.6 fixed point, read back: exact.
std::int32_t Fixed(qreal value)
{
    return static_cast<std::int32_t>(qRound(value * 64));
}

// A value Qt turns into 26.6 fixed point itself (QFixed::fromReal): cut towards zero, and a line
// width no wider than Qt lets one be.
std::int32_t FromReal(qreal value)
{
    return static_cast<std::int32_t>(value * 64);
}
std::int32_t LineWidth(qreal width)
{
    constexpr qreal Widest = INT_MAX / 256; // QFIXED_MAX, which QTextLine bounds widths by
    return FromReal(qBound(qreal(0), width, Widest));
}

// The line breaking classes of the characters measured, and what Qt does between them.
enum Class : std::uint8_t { OP, CL, CP, QU, EX, SY, IS, PR, PO, NU, AL, HY, BA, IN, B2, SP, None };

// Rows: the class before; columns: the class after, in the order above up to B2. 'P' no break,
// 'D' a break, 'I' a break only after spaces.
constexpr const char* PairTable[] = {
    "PPPPPPPPPPPPPPP", // OP
    "DPPIPPPDDDDIIID", // CL
    "DPPIPPPDDIIIIID", // CP
    "PPPIPPPIIIIIIII", // QU
    "DPPIPPPDDDDIIID", // EX
    "DPPIPPPDDDDIIID", // SY
    "DPPIPPPDDDIIIID", // IS
    "DPPIPPPDDIIIIID", // PR
    "DPPIPPPDDIIIIID", // PO
    "IPPIPPPIIIIIIID", // NU
    "IPPIPPPIIIIIIID", // AL
    "DPPIPPPDDIDIIID", // HY
    "DPPIPPPDDDDIIID", // BA
    "DPPIPPPDDDDIIID", // IN
    "DPPIPPPDDDDIIIP", // B2
};

// The pair table as bits: 1 a break, 2 a break after spaces.
constexpr auto Actions = [] {
    std::array<std::array<std::uint8_t, SP>, SP> actions{};
    for (int before = 0; before < SP; ++before)
        for (int after = 0; after < SP; ++after)
            actions[before][after] = PairTable[before][after] == 'D'   ? 1
                                     : PairTable[before][after] == 'I' ? 2
                                                                       : 0;
    return actions;
}();

// Numbers are not broken inside: (PR|PO)? (OP|HY)? NU (NU|SY|IS)* (CL|CP)? (PR|PO)?
enum Number : std::uint8_t { XX, PRPO, OPHY, NUM, SYIS, CLCP };
enum Step : std::uint8_t { Stay, Start, Continue, End };
constexpr Step NumberSteps[6][6] = {
    {Stay, Start, Start, Start, Stay, Stay},              // XX
    {Stay, Start, Continue, Continue, Stay, Stay},        // PRPO
    {Stay, Start, Start, Continue, Stay, Stay},           // OPHY
    {End, End, End, Continue, Continue, Continue},        // NUM
    {End, End, End, Continue, Continue, Continue},        // SYIS
    {End, Continue, End, End, End, End},                  // CLCP
};

constexpr auto NumberNext = [] {
    std::array<std::array<Number, 6>, 6> next{};
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to) {
            const Step step = NumberSteps[from][to];
            next[from][to] = step == Start || step == Continue ? Number(to) : XX;
        }
    return next;
}();

// Whether a character of the second kind starts a new script run after the first.
constexpr bool RunChanges[3][3] = {
    {false, true, false}, // Latin
    {true, false, false}, // Cyrillic
    {true, true, false},  // Common
};

struct CharInfo
{
    Class Breaks = None;
    Number InNumber = XX;
    std::uint8_t Kind = 0; // the RowBreaker::Context of its script
};

Class AsciiClass(char c)
{
    switch (c) {
    case ' ': return SP;
    case '!': case '?': return EX;
    case '"': case '\'': return QU;
    case '$': case '+': case '\\': return PR;
    case '%': return PO;
    case '(': case '[': case '{': return OP;
    case ')': case ']': return CP;
    case '}': return CL;
    case ',': case '.': case ':': case ';': return IS;
    case '-': return HY;
    case '/': return SY;
    case '|': return BA;
    default: return c >= '0' && c <= '9' ? NU : AL;
    }
}

Number NumberClass(Class c, char16_t ch)
{
    switch (c) {
    case PR: case PO: return PRPO;
    case OP: case HY: return OPHY;
    case NU: return NUM;
    case SY: case IS: return SYIS;
    case CL: case CP: return CLCP;
    case AL: return QChar::category(char32_t(ch)) == QChar::Symbol_Math ? SYIS : XX;
    default: return XX;
    }
}

// The signs Windows-1251 holds beyond ASCII and Cyrillic letters, which an own set may hold, and
// how Qt breaks lines at them. The no-break space and the soft hyphen are left to Qt: its layout
// treats them apart.
struct Sign
{
    char16_t Code;
    Class Breaks;
};
constexpr Sign Signs[] = {
    {0x201A, OP}, {0x201E, OP}, {0x2026, IN}, {0x2020, AL}, {0x2021, AL}, {0x20AC, PR},
    {0x2030, PO}, {0x2039, QU}, {0x203A, QU}, {0x2018, QU}, {0x2019, QU}, {0x201C, QU},
    {0x201D, QU}, {0x2022, AL}, {0x2013, BA}, {0x2014, B2}, {0x2122, AL}, {0x00A4, PR},
    {0x00A6, AL}, {0x00A7, AL}, {0x00A9, AL}, {0x00AB, QU}, {0x00AC, AL}, {0x00AE, AL},
    {0x00B0, PO}, {0x00B1, PR}, {0x00B5, AL}, {0x00B6, AL}, {0x00B7, AL}, {0x00BB, QU},
    {0x2116, PR},
};

const std::array<CharInfo, RowBreaker::TableEnd>& Characters()
{
    static const auto table = [] {
        std::array<CharInfo, RowBreaker::TableEnd> info{};
        for (char16_t c = u' '; c < 0x7f; ++c) {
            const bool letter = (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
            info[c].Breaks = letter ? AL : AsciiClass(static_cast<char>(c));
            info[c].InNumber = NumberClass(info[c].Breaks, c);
            info[c].Kind = letter ? 0 : 2; // Latin : Common
        }
        for (const Sign& sign : Signs)
            info[sign.Code] = {sign.Breaks, NumberClass(sign.Breaks, sign.Code), 2};
        for (char16_t c = 0x400; c < 0x460; ++c)
            info[c] = {AL, XX, 1}; // Cyrillic letters
        info[0x490] = info[0x491] = {AL, XX, 1};
        return info;
    }();
    return table;
}

enum Flag : std::uint8_t { Break = 1, Space = 2, Joined = 4 };

// A de Bruijn sequence: every ordered pair of the symbols side by side once.
QString EveryPair(const QString& symbols)
{
    const int k = static_cast<int>(symbols.size());
    QString out;
    std::vector<int> a(3, 0);
    std::function<void(int, int)> walk = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    out += symbols[a[j]];
            return;
        }
        a[t] = a[t - p];
        walk(t + 1, p);
        for (int j = a[t - p] + 1; j < k; ++j) {
            a[t] = j;
            walk(t + 1, t);
        }
    };
    walk(1, 1);
    if (!out.isEmpty())
        out += out[0];
    return out;
}

// The characters of no script: those of every kind of item.
const QString& CommonCharacters()
{
    static const QString common = [] {
        QString characters;
        for (char16_t c = u' '; c < 0x7f; ++c)
            if (Characters()[c].Kind == 2)
                characters += QChar(c);
        for (const Sign& sign : Signs)
            characters += QChar(sign.Code);
        return characters;
    }();
    return common;
}

} // namespace

// One line being broken: its break opportunities, items and glyph advances, worked out once.
class RowBreaker::Line
{
public:
    // A line checked while another is being broken keeps tables of its own.
    Line(const RowBreaker& breaker, QStringView text, std::int32_t width, bool own = false)
        : m_b(breaker), m_text(text), m_n(text.size()), m_width(width),
          m_tables(own ? m_own : breaker.m_tables)
    {
    }

    bool Prepare();
    // Where the row that starts at `from` ends and the next begins.
    qsizetype Row(qsizetype from, bool anywhere) const;
    bool BreaksAt(qsizetype position) const { return m_flags[position] & Break; }
    bool Uses(Context context) const { return m_uses & (1u << context); }

private:
    const Shaping& ShapingOf(const Item& item) const { return m_b.m_shaping[item.Kind]; }
    // The right overhang of the glyph that covers `position`, in the item it lies in.
    std::int32_t OverhangAt(std::size_t item, qsizetype position) const;
    // The right overhang of the glyph QTextLine remembers as the one before `position`, if any:
    // at an item's edge it reads the previous item's glyph index in the current item's glyphs.
    bool GlyphBefore(std::size_t item, qsizetype position, std::int32_t& overhang) const;

    const RowBreaker& m_b;
    QStringView m_text;
    qsizetype m_n;
    std::int32_t m_width;
    std::vector<Item> m_items;
    unsigned m_uses = 0;
    Tables m_own;
    Tables& m_tables;
    std::uint16_t* m_advance = nullptr;
    std::uint8_t* m_flags = nullptr;
};

bool RowBreaker::Line::Prepare()
{
    const CharInfo* info = Characters().data();
    void* tables = m_tables.Reserve(std::size_t(m_n) * 3 + 1);
    if (!tables)
        return false;
    m_advance = static_cast<std::uint16_t*>(tables);
    m_flags = reinterpret_cast<std::uint8_t*>(m_advance + m_n);
    std::uint8_t* flags = m_flags;
    const QChar* text = m_text.data();

    // Line breaks, as Qt's line breaking finds them for these classes, and the script runs.
    const char16_t first = text[0].unicode();
    if (first >= TableEnd || info[first].Breaks == None)
        return false;
    Class last = info[first].Breaks;
    Class cls = last == SP ? AL : last; // a leading space is taken for a letter
    Number number = XX;
    qsizetype numberStart = 0;
    qsizetype runStart = 0;
    std::uint8_t runKind = info[first].Kind;
    flags[0] = last == SP ? Space : 0;
    // Random text makes every data-dependent branch a guess; below they are table look-ups and
    // arithmetic, and the branches left are almost never taken.
    for (qsizetype i = 1; i < m_n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= TableEnd || info[c].Breaks == None)
            return false;
        const CharInfo ch = info[c];
        if (RunChanges[runKind][ch.Kind]) [[unlikely]] {
            if (runKind != Common) {
                m_items.push_back({runStart, i, Context(runKind), 0});
                runStart = i;
            }
            runKind = ch.Kind; // leading common characters take the first script
        }
        if (ch.Breaks == SP) {
            flags[i] = Space;
            last = SP;
            continue;
        }
        const Step step = NumberSteps[number][ch.InNumber];
        number = NumberNext[number][ch.InNumber];
        const qsizetype starts = -qsizetype(step == Start);
        numberStart = (i & starts) | (numberStart & ~starts);
        if (step == End) [[unlikely]] {
            for (qsizetype j = numberStart + 1; j < i; ++j)
                flags[j] &= ~Break;
        }
        const std::uint8_t action = Actions[cls][ch.Breaks];
        const std::uint8_t breaks = (action & 1) | ((action >> 1) & std::uint8_t(last == SP));
        flags[i] = breaks; // Break is 1
        cls = last = ch.Breaks;
    }
    if (NumberSteps[number][XX] == End)
        for (qsizetype j = numberStart + 1; j < m_n; ++j)
            flags[j] &= ~Break;
    flags[0] &= ~Break;
    flags[m_n] = Break;
    m_items.push_back({runStart, m_n, Context(runKind), 0});

    // Items as Qt cuts them, then each item's glyphs and their advances.
    std::vector<Item> runs;
    runs.swap(m_items);
    for (const Item& run : runs)
        for (qsizetype at = run.Start; at < run.End; at += ItemLength)
            m_items.push_back({at, std::min(at + ItemLength, run.End), run.Kind, 0});

    // Each glyph's advance before the next glyph of its item. Most characters start no ligature,
    // so the look-up of one is skipped for them.
    std::uint16_t* advances = m_advance;
    qsizetype wordStart = 0;
    for (Item& item : m_items) {
        m_uses |= 1u << item.Kind;
        if (!m_b.Ready(item.Kind))
            return false;
        const qsizetype longestWord = WidthLimit / m_b.m_widest; // measuring may widen it
        const Shaping& shaping = ShapingOf(item);
        const std::int16_t* tokenOf = shaping.Token.data();
        const std::uint8_t* startsLigature = shaping.StartsLigature.data();
        const std::int16_t* ligatures = shaping.Ligature.data();
        const std::int32_t* advance = shaping.Advance.data();
        const int chars = shaping.Chars;
        const int tokens = shaping.Tokens;
        const qsizetype end = item.End;
        // The glyph at q, the character after it, and where that character lies.
        auto glyphAt = [&](qsizetype q, int token, qsizetype& after) {
            after = q + 1;
            if (startsLigature[token] && after < end) [[unlikely]] {
                const int second = tokenOf[text[after].unicode()];
                const int ligature = second < 0 ? -1 : ligatures[token * chars + second];
                if (ligature >= 0) {
                    flags[after] |= Joined;
                    advances[after] = 0;
                    ++after;
                    return ligature;
                }
            }
            return token;
        };
        int count = 1;
        qsizetype q = item.Start;
        int token = tokenOf[text[q].unicode()];
        if (token < 0)
            return false;
        qsizetype after;
        int glyph = glyphAt(q, token, after);
        while (after < end) {
            const int nextToken = tokenOf[text[after].unicode()];
            if (nextToken < 0)
                return false;
            qsizetype afterNext;
            const int nextGlyph = glyphAt(after, nextToken, afterNext);
            const std::int32_t width = advance[glyph * tokens + nextGlyph];
            if (width == Unknown)
                return false;
            advances[q] = static_cast<std::uint16_t>(width);
            const qsizetype breaks = -qsizetype((flags[q] & (Break | Space)) != 0);
            wordStart = (q & breaks) | (wordStart & ~breaks);
            if (q - wordStart > longestWord)
                return false; // Qt's sum of the word's widths could pass what an int holds
            q = after;
            glyph = nextGlyph;
            after = afterNext;
            ++count;
        }
        advances[q] = static_cast<std::uint16_t>(shaping.EndAdvance[glyph]);
        item.Tokens = count;
    }
    return true;
}

std::int32_t RowBreaker::Line::OverhangAt(std::size_t item, qsizetype position) const
{
    const Item& it = m_items[item];
    const Shaping& shaping = ShapingOf(it);
    const qsizetype start = (m_flags[position] & Joined) ? position - 1 : position;
    int token = shaping.Token[m_text[start].unicode()];
    if (start + 1 < it.End && (m_flags[start + 1] & Joined))
        token = shaping.Ligature[token * shaping.Chars + shaping.Token[m_text[start + 1].unicode()]];
    return shaping.RightOverhang[token];
}

bool RowBreaker::Line::GlyphBefore(std::size_t item, qsizetype position, std::int32_t& overhang) const
{
    const Item& it = m_items[item];
    if (position > it.Start) {
        overhang = OverhangAt(item, position - 1);
        return true;
    }
    if (item == 0)
        return false;
    const int index = m_items[item - 1].Tokens - 1;
    if (index >= it.Tokens)
        return false;
    qsizetype q = it.Start;
    for (int k = 0; k < index; ++k)
        q += (q + 1 < it.End && (m_flags[q + 1] & Joined)) ? 2 : 1;
    overhang = OverhangAt(item, q);
    return true;
}

qsizetype RowBreaker::Line::Row(qsizetype from, bool anywhere) const
{
    // Widths as QTextLine keeps them: the accepted part of the row, the word being read, and
    // the spaces between them; a right bearing of 1 means "not worked out yet".
    constexpr std::int32_t NotWorkedOut = 1;
    const std::int64_t width = m_width;
    std::int64_t lineWidth = 0, wordWidth = 0, spaceWidth = 0;
    qsizetype lineLength = 0, wordLength = 0, spaceLength = 0;
    std::int32_t bearing = NotWorkedOut;
    // Where the remembered glyph was taken; its overhang is looked up only if a row ends there.
    std::size_t rememberedItem = 0;
    qsizetype rememberedAt = 0;
    bool atSpace = true;
    auto overhang = [&] { return bearing == NotWorkedOut ? 0 : -bearing; };
    auto fullOtherwiseExtend = [&] {
        if (lineLength && lineWidth + wordWidth + spaceWidth + overhang() > width)
            return true;
        lineWidth += wordWidth + spaceWidth;
        lineLength += wordLength + spaceLength;
        wordWidth = spaceWidth = 0;
        wordLength = spaceLength = 0;
        return false;
    };

    std::size_t item = std::upper_bound(m_items.begin(), m_items.end(), from,
                                        [](qsizetype at, const Item& it) { return at < it.End; }) -
                       m_items.begin();
    qsizetype p = from;
    for (; item < m_items.size(); ++item) {
        const qsizetype end = m_items[item].End;
        p = std::max(p, m_items[item].Start);
        while (p < end) {
            bearing = NotWorkedOut;
            if (m_flags[p] & Space) {
                atSpace = true;
                for (; p < end && (m_flags[p] & Space); ++p) {
                    spaceWidth += m_advance[p];
                    ++spaceLength;
                }
                if (spaceWidth > width) {
                    spaceWidth = width; // spaces past the edge do not count
                    goto found;
                }
                continue;
            }
            atSpace = false;
            rememberedItem = item;
            rememberedAt = p;
            bool breakable = false;
            if (anywhere) {
                // One glyph at a time.
                wordWidth += m_advance[p];
                ++wordLength;
                for (++p; p < end && (m_flags[p] & Joined); ++p)
                    ++wordLength;
                breakable = p >= m_n || (m_flags[p] & (Space | Break));
            } else {
                // To the next break, space or item edge. A first word wider than the row always
                // sends the row to be broken anywhere; reading on to its end would change nothing.
                const std::int64_t limit = lineLength == 0 ? width : INT64_MAX;
                const qsizetype start = p;
                std::int64_t sum = wordWidth + m_advance[p];
                for (++p; p < end && !(m_flags[p] & (Space | Break)) && sum <= limit; ++p)
                    sum += m_advance[p]; // the second character of a ligature adds nothing
                if (sum > limit)
                    return Row(from, true);
                wordWidth = sum;
                wordLength += p - start;
                breakable = p >= m_n || (m_flags[p] & (Space | Break));
            }
            if (breakable || anywhere) {
                if (lineWidth + wordWidth + spaceWidth - m_b.m_minimumRightBearing > width)
                    bearing = -OverhangAt(item, p - 1);
                if (fullOtherwiseExtend()) {
                    std::int32_t previous = 0;
                    if (GlyphBefore(rememberedItem, rememberedAt, previous))
                        bearing = -previous;
                    goto found;
                }
            }
            rememberedItem = item;
            rememberedAt = p;
        }
    }
    fullOtherwiseExtend();
    item = m_items.size() - 1;
found:
    if (bearing == NotWorkedOut && !atSpace)
        bearing = -OverhangAt(item, p - 1);
    lineWidth += overhang();
    if (lineLength == 0) {
        lineLength += wordLength;
        lineWidth += wordWidth;
    }
    if (!anywhere && lineWidth > width)
        return Row(from, true);
    return from + lineLength + spaceLength;
}

RowBreaker::Tables::~Tables()
{
    if (m_map)
        UnmapPages(m_map, m_mapped);
}

void* RowBreaker::Tables::Reserve(std::size_t bytes)
{
    if (bytes <= m_size)
        return m_data;
    if (m_map)
        UnmapPages(m_map, m_mapped);
    m_map = m_data = nullptr;
    m_mapped = m_size = 0;
    const std::size_t size = (bytes + HugePage - 1) / HugePage * HugePage;
    void* map = MapPages(size + HugePage);
    if (!map)
        return nullptr;
    m_map = map;
    m_mapped = size + HugePage;
    const auto aligned = (reinterpret_cast<std::uintptr_t>(map) + HugePage - 1) / HugePage * HugePage;
    m_data = reinterpret_cast<void*>(aligned);
    m_size = size;
    AdviseHugePages(m_data, m_size); // a hint; without it the tables still work
    return m_data;
}

RowBreaker::RowBreaker(const QFont& font) : m_font(font)
{
    const QFontMetricsF metrics(font);
    m_minimumRightBearing = std::min<std::int32_t>(0, FromReal(metrics.minRightBearing()));
    m_widest = std::max(1, Fixed(metrics.maxWidth()));
}

// Lays out a probe in one item and keeps the advance of every glyph before the next one. A glyph
// that is not the character's own is taken for a ligature of that character and the next.
bool RowBreaker::Learn(Context context, const QString& probe, std::vector<std::int32_t>& pairs) const
{
    Shaping& shaping = m_shaping[context];
    QTextLayout layout(probe, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return false; // a glyph from another font
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    const QList<quint32> own = runs[0].rawFont().glyphIndexesForString(probe);

    std::vector<int> tokens;
    qsizetype i = 0;
    for (qsizetype j = 0; j < glyphs.size(); ++j) {
        if (i >= probe.size())
            return false;
        const int a = shaping.Token[probe[i].unicode()];
        if (a < 0)
            return false;
        if (glyphs[j] == own[i]) {
            tokens.push_back(a);
            ++i;
            continue;
        }
        if (i + 1 >= probe.size())
            return false;
        const int b = shaping.Token[probe[i + 1].unicode()];
        if (b < 0)
            return false;
        std::int16_t& ligature = shaping.Ligature[a * shaping.Chars + b];
        if (ligature < 0) {
            if (shaping.Tokens + 1 >= PairKey)
                return false;
            ligature = static_cast<std::int16_t>(shaping.Tokens++);
            shaping.Text.push_back(probe.mid(i, 2));
        }
        tokens.push_back(ligature);
        i += 2;
    }
    if (i != probe.size())
        return false;

    for (std::size_t j = 0; j + 1 < tokens.size(); ++j) {
        const std::int32_t advance = Fixed(positions[j + 1].x()) - Fixed(positions[j].x());
        const std::size_t key = std::size_t(tokens[j]) * PairKey + tokens[j + 1];
        if (pairs.size() <= key)
            pairs.resize(key + 1, Unknown);
        if (pairs[key] != Unknown && pairs[key] != advance)
            return false; // the advance depends on more than the next glyph
        pairs[key] = advance;
    }
    return true;
}

bool RowBreaker::Measure(Context context) const
{
    const QString letters = Letters(context);
    Shaping& shaping = m_shaping[context];
    shaping.Token.fill(-1);
    const QRawFont raw = QRawFont::fromFont(m_font);
    QString alphabet;
    for (QChar c : letters + CommonCharacters())
        if (raw.supportsCharacter(c))
            alphabet += c;
    QString lead;
    for (QChar c : alphabet)
        if (letters.contains(c)) {
            lead = c;
            break;
        }
    if (context != Common && lead.isEmpty())
        return false; // the font has none of the letters: lines with them are left to Qt
    for (QChar c : alphabet) {
        shaping.Token[c.unicode()] = static_cast<std::int16_t>(shaping.Chars++);
        shaping.Text.push_back(QString(c));
    }
    shaping.Tokens = shaping.Chars;
    shaping.Ligature.assign(std::size_t(shaping.Chars) * shaping.Chars, -1);

    // Probes are cut to stay in one item; each starts with a letter so that the item has the
    // script of the lines it stands for.
    auto learnAll = [&](const QString& text, std::vector<std::int32_t>& pairs) {
        for (qsizetype at = 0; at + 1 < text.size(); at += ProbeLength - 1)
            if (!Learn(context, lead + text.mid(at, ProbeLength), pairs))
                return false;
        return true;
    };
    std::vector<std::int32_t> pairs;
    if (!learnAll(EveryPair(alphabet), pairs))
        return false;

    // A separator that takes part in no ligature, to probe the pairs not seen yet.
    QChar separator;
    for (QChar c : alphabet) {
        bool free = true;
        for (int t = shaping.Chars; t < shaping.Tokens; ++t)
            free = free && !shaping.Text[t].contains(c);
        if (free && c != u' ') {
            separator = c;
            break;
        }
    }
    for (int round = 0;; ++round) {
        QString missing;
        for (int a = 0; a < shaping.Tokens; ++a)
            for (int b = 0; b < shaping.Tokens; ++b) {
                const std::size_t key = std::size_t(a) * PairKey + b;
                if (key < pairs.size() && pairs[key] != Unknown)
                    continue;
                // A character followed by what it makes a ligature with is never two glyphs.
                const QString pair = shaping.Text[a] + shaping.Text[b];
                if (a < shaping.Chars && shaping.Ligature[a * shaping.Chars +
                                                          shaping.Token[pair[1].unicode()]] >= 0)
                    continue;
                missing += separator + pair;
            }
        if (missing.isEmpty())
            break;
        if (round == 3 || separator.isNull() || !learnAll(missing + separator, pairs))
            return false;
    }

    shaping.Advance.assign(std::size_t(shaping.Tokens) * shaping.Tokens, Unknown);
    for (int a = 0; a < shaping.Tokens; ++a)
        for (int b = 0; b < shaping.Tokens; ++b) {
            const std::size_t key = std::size_t(a) * PairKey + b;
            if (key < pairs.size() && pairs[key] != Unknown) {
                if (pairs[key] < 0)
                    return false; // rows would not grow with each glyph
                shaping.Advance[std::size_t(a) * shaping.Tokens + b] = pairs[key];
            }
        }
    // Alone, a glyph has its advance without kerning; a character's comes from the font's
    // metrics, a ligature's from a layout, whose natural width adds the ink that passes it on the
    // right. Spaces have no ink.
    const QFontMetricsF metrics(m_font);
    for (int t = 0; t < shaping.Chars; ++t) {
        const QChar c = shaping.Text[t][0];
        const std::int32_t advance = Fixed(metrics.horizontalAdvance(c));
        shaping.EndAdvance.push_back(advance);
        shaping.RightOverhang.push_back(
            c == u' ' ? 0 : std::max(0, -FromReal(metrics.rightBearing(c))));
        m_widest = std::max(m_widest, advance);
    }
    for (int t = shaping.Chars; t < shaping.Tokens; ++t) {
        QTextLayout layout(shaping.Text[t], m_font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        const std::int32_t advance = Fixed(line.horizontalAdvance());
        shaping.EndAdvance.push_back(advance);
        shaping.RightOverhang.push_back(Fixed(line.naturalTextWidth()) - advance);
        m_widest = std::max(m_widest, advance);
    }
    for (std::int32_t advance : shaping.Advance)
        m_widest = std::max(m_widest, advance);
    shaping.StartsLigature.assign(shaping.Tokens, 0);
    for (int a = 0; a < shaping.Chars; ++a)
        for (int b = 0; b < shaping.Chars; ++b)
            if (shaping.Ligature[a * shaping.Chars + b] >= 0)
                shaping.StartsLigature[a] = 1;
    return m_widest <= UINT16_MAX; // advances are kept in 16 bits
}

bool RowBreaker::RowStarts(QStringView line, qreal width, std::vector<int>& starts) const
{
    starts.clear();
    if (line.isEmpty())
        return false;
    Line text(*this, line, LineWidth(width));
    if (!text.Prepare())
        return false;
    for (int context = 0; context < Contexts; ++context)
        if (text.Uses(Context(context)) && !Ready(Context(context), width))
            return false;
    qsizetype from = 0;
    do {
        starts.push_back(static_cast<int>(from));
        from = text.Row(from, false);
    } while (from < line.size());
    return true;
}

namespace {

// Texts with what makes rows hard to get right: runs of spaces, hyphens, numbers, ligatures,
// long words, and a change of script, long enough to cross an item's edge.
QString SampleOf(quint32 seed, const QString& letters, const QString& pair)
{
    QRandomGenerator random(seed);
    const QString& common = CommonCharacters();
    QString text;
    while (text.size() < 3 * ItemLength / 2) {
        switch (random.bounded(8)) {
        case 0: text += QString(1 + random.bounded(4), u' '); break;
        case 1: text += u'-'; break;
        case 2: text += pair; break;
        case 3: text += QString::number(random.bounded(100000)); break;
        case 4: text += common[random.bounded(int(common.size()))]; break;
        default:
            for (int n = random.bounded(60); n >= 0; --n)
                text += letters[random.bounded(int(letters.size()))];
        }
    }
    return text;
}

} // namespace

QString RowBreaker::Letters(Context context)
{
    QString letters;
    if (context == Latin) {
        for (char16_t c = u'A'; c <= u'z'; ++c)
            if (Characters()[c].Kind == Latin)
                letters += QChar(c);
    } else if (context == Cyrillic) {
        for (char16_t c = 0x400; c < 0x460; ++c)
            letters += QChar(c);
        letters += QChar(0x490);
        letters += QChar(0x491);
    }
    return letters;
}

QString RowBreaker::Sample(Context context)
{
    // A ligature the font is likely to have, for the Latin sample.
    if (context == Latin)
        return SampleOf(1, Letters(Latin), QStringLiteral("fi"));
    if (context == Cyrillic)
        return SampleOf(2, Letters(Cyrillic).mid(0x10, 0x40), QStringLiteral("ё"));
    return SampleOf(3, QStringLiteral("0123456789"), QStringLiteral("1.5"));
}

bool RowBreaker::Ready(Context context) const
{
    Shaping& shaping = m_shaping[context];
    if (shaping.State == Shaping::Unmeasured)
        shaping.State = Measure(context) ? Shaping::Measured : Shaping::Unusable;
    return shaping.State == Shaping::Measured;
}

bool RowBreaker::Ready(Context context, qreal width) const
{
    Shaping& shaping = m_shaping[context];
    if (!Ready(context))
        return false;
    if (shaping.CheckedWidth == width)
        return shaping.Agrees;
    // The rows of a sample, and every break opportunity in it, must be Qt's.
    shaping.CheckedWidth = width;
    shaping.Agrees = false;
    const QString sample = Sample(context);
    Line text(*this, sample, LineWidth(width), true);
    if (!text.Prepare())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, sample);
    for (qsizetype p = 1; p < sample.size(); ++p) {
        finder.setPosition(p);
        if (finder.isAtBoundary() != text.BreaksAt(p))
            return false;
    }
    QTextLayout layout(sample, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype from = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (from >= sample.size() || line.textStart() != from)
            return false;
        from = text.Row(from, false);
    }
    layout.endLayout();
    shaping.Agrees = from >= sample.size();
    return shaping.Agrees;
}
