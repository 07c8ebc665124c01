/*
 * Turns the text of a site's password rules into a PasswordRules value with a hand-written
 * recursive-descent parser. One cursor moves forward through the text: Parse reads a property name
 * and a colon, then hands over to Number or Classes, and Classes to Custom for a bracketed set.
 * The character sets gathered on the way are sorted and stripped of repeats, since the later step
 * that drops redundant required sets relies on that order. Nothing is recovered from: the first
 * thing that does not parse raises Failure with the cursor's place, so the cursor must stand on
 * the offending text at that moment.
 */
#include "passwordrules.h"

#include "failure.h"

#include <algorithm>
#include <QString>

namespace {

constexpr std::string_view Upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view Lower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view Digit = "0123456789";
// ASCII's punctuation and the space: printable ASCII less letters and digits.
constexpr std::string_view Special = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr std::string_view Printable =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

std::string Normalized(std::string set)
{
    // std::unique drops only neighbouring repeats, so the sort has to come first; "baab" becomes
    // "aabb" and then "ab".
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

// std::includes needs both strings in ascending order, so pass only what Normalized has returned.
// Equal sets count as inside each other, which is how a repeated required set gets dropped.
bool Inside(const std::string& small, const std::string& large)
{
    return std::includes(large.begin(), large.end(), small.begin(), small.end());
}

// Good for a single Parse call: the cursor and the rules gathered so far are members and are not
// reset.
class Parser
{
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    PasswordRules Parse()
    {
        std::vector<std::string> required;
        std::string allowed;
        bool anyClass = false;
        Blanks();
        while (m_at < m_text.size()) {
            const std::size_t nameAt = m_at;
            const std::string name = Identifier();
            if (name.empty())
                Refuse(FailureKind::RulesExpected, {QStringLiteral("name")});
            Blanks();
            if (!Take(':'))
                Refuse(FailureKind::RulesExpected, {QStringLiteral("colon")});
            Blanks();
            if (name == "required" || name == "allowed") {
                std::string set = Classes();
                anyClass = true;
                // Has to precede the std::move below, which may leave the set without its
                // characters.
                allowed += set;
                if (name == "required")
                    required.push_back(Normalized(std::move(set)));
            } else if (name == "minlength" || name == "maxlength" || name == "max-consecutive") {
                const std::int64_t value = Number();
                // Given twice, the narrower rule holds: both are the site's.
                if (name == "minlength")
                    m_rules.MinLength = std::max(m_rules.MinLength, value);
                else if (name == "maxlength")
                    m_rules.MaxLength =
                        m_rules.MaxLength == 0 ? value : std::min(m_rules.MaxLength, value);
                else
                    m_rules.MaxConsecutive = m_rules.MaxConsecutive == 0
                                                 ? value
                                                 : std::min(m_rules.MaxConsecutive, value);
            } else {
                // Identifier has already moved past the name; stepping back makes the reported
                // place the name's first character.
                m_at = nameAt;
                Refuse(FailureKind::RulesUnknownProperty, {QString::fromStdString(name)});
            }
            Blanks();
            // The semicolon may be missing only at the end of the text: "minlength: 8" parses,
            // while "minlength: 8 maxlength: 16" is refused at the second name.
            if (m_at < m_text.size() && !Take(';'))
                Refuse(FailureKind::RulesExpected, {QStringLiteral("semicolon")});
            Blanks();
        }
        if (!anyClass)
            allowed = Printable;
        m_rules.Allowed = Normalized(std::move(allowed));
        // Repeats and sets that hold a smaller required set ask nothing more.
        std::sort(required.begin(), required.end(),
                  [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        // Going from small to large means a set is met before any larger one that contains it.
        // With "required: lower, digit; required: lower" the 26 letters are kept first, then the
        // set of 36 is dropped because the letters lie inside it. Required therefore ends up
        // ordered by size, not as written.
        for (const std::string& set : required)
            if (std::none_of(m_rules.Required.begin(), m_rules.Required.end(),
                             [&](const std::string& kept) { return Inside(kept, set); }))
                m_rules.Required.push_back(set);
        return m_rules;
    }

private:
    [[noreturn]] void Refuse(FailureKind kind, QStringList values)
    {
        // The place in characters, as a reader counts them in the text.
        const QString before = QString::fromUtf8(m_text.data(), static_cast<qsizetype>(m_at));
        // m_at counts bytes, so the text before it is decoded and its code points counted: after
        // "é", two bytes in UTF-8, the place is 2 and not 3.
        values.prepend(QString::number(before.toUcs4().size() + 1));
        throw Failure(kind, std::move(values));
    }

    void Blanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    bool Take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Gives the name in lower case, so callers compare with lower-case literals only. An empty
    // result means that no letter or hyphen stood at the cursor; refusing that is left to the
    // caller.
    std::string Identifier()
    {
        std::string name;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c >= 'A' && c <= 'Z')
                name += static_cast<char>(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || c == '-')
                name += c;
            else
                break;
            ++m_at;
        }
        return name;
    }

    std::int64_t Number()
    {
        const std::size_t start = m_at;
        // Capping at every digit also prevents overflow: the value never exceeds 1,000,000,000
        // before it is multiplied by 10, however many digits follow.
        std::int64_t value = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            // Past any length a password can have, the exact figure no longer matters.
            value = std::min<std::int64_t>(value * 10 + (m_text[m_at] - '0'), 1'000'000'000);
            ++m_at;
        }
        if (m_at == start)
            Refuse(FailureKind::RulesExpected, {QStringLiteral("number")});
        return value;
    }

    // One class or several joined by commas: the union of their characters.
    std::string Classes()
    {
        std::string set;
        for (;;) {
            if (m_at < m_text.size() && m_text[m_at] == '[') {
                set += Custom();
            } else {
                const std::size_t nameAt = m_at;
                const std::string name = Identifier();
                if (name.empty())
                    Refuse(FailureKind::RulesExpected, {QStringLiteral("class")});
                const std::string_view named = RuleClass(name);
                if (named.empty()) {
                    m_at = nameAt;
                    Refuse(FailureKind::RulesUnknownClass, {QString::fromStdString(name)});
                }
                set += named;
            }
            Blanks();
            // A comma promises another class, so "lower," with nothing after it is refused.
            // Characters shared by several classes stay repeated here until Normalized.
            if (!Take(','))
                return set;
            Blanks();
        }
    }

    // [characters]: a '-' counts first only; "]]" at the end is a ']' and the class's end.
    std::string Custom()
    {
        const std::size_t open = m_at++;
        std::string set;
        for (;;) {
            if (m_at >= m_text.size()) {
                // Points the refusal at the bracket that was never closed instead of the end of
                // the text.
                m_at = open;
                Refuse(FailureKind::RulesExpected, {QStringLiteral("bracket")});
            }
            // Where char is signed, bytes from 0x80 up would be negative and miss the test for
            // non-ASCII below.
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == ']') {
                ++m_at;
                // "[a]]" gives "a]" and "[a]" gives "a". Whatever follows the second bracket is
                // already outside the class.
                if (Take(']'))
                    set += ']';
                return set;
            }
            if (c == '-' && m_at != open + 1)
                Refuse(FailureKind::RulesHyphenNotFirst, {});
            if (c >= 0x80) {
                // Outside ASCII, as the language's own parser reads it: left out, whole.
                ++m_at;
                // UTF-8 continuation bytes have the form 10xxxxxx, so for "é" (C3 A9) the lead
                // byte is skipped above and A9 here.
                while (m_at < m_text.size() &&
                       (static_cast<unsigned char>(m_text[m_at]) & 0xC0) == 0x80)
                    ++m_at;
                continue;
            }
            if (c >= 0x20 && c < 0x7F)
                set += static_cast<char>(c);
            else
                Refuse(FailureKind::RulesExpected, {QStringLiteral("printable")});
            ++m_at;
        }
    }

    // A view only: the caller's text must outlive the parser.
    std::string_view m_text;
    std::size_t m_at = 0;
    PasswordRules m_rules;
};

} // namespace

// Matches lower-case names only, as Identifier produces them; an empty view means the name is
// unknown.
std::string_view RuleClass(std::string_view name)
{
    if (name == "upper")
        return Upper;
    if (name == "lower")
        return Lower;
    if (name == "digit")
        return Digit;
    if (name == "special")
        return Special;
    // Any character a site takes beyond ASCII differs from site to site; what every one of them
    // takes is printable ASCII, and that is what is drawn.
    if (name == "ascii-printable" || name == "unicode")
        return Printable;
    return {};
}

PasswordRules ParsePasswordRules(std::string_view text)
{
    return Parser(text).Parse();
}
