#include "passwordgenerator.h"

#include "charactersets.h"
#include "failure.h"
#include "generationsettings.h"
#include "pool.h"
#include "randomsource.h"
#include "rulemaker.h"

#include <algorithm>
#include <array>
#include <QString>
#include <string_view>

namespace {

// A block length or count below 1 (typed and used before the field corrects it) is taken as 1:
// otherwise a block would hold no drawn character and the password only hyphens.
int EffectiveBlockLength(const GenerationSettings& s)
{
    return std::max(s.BlockLength, 1);
}

int EffectiveBlockCount(const GenerationSettings& s)
{
    return std::max(s.BlockCount, 1);
}

std::array<bool, BuiltinSetCount> BuiltinSwitches(const GenerationSettings& s)
{
    return {s.UseDigits,  s.UseLatinLower,    s.UseLatinUpper,
            s.UseSymbols, s.UseCyrillicLower, s.UseCyrillicUpper};
}

// How many characters the settings give, hyphens included, and how many are drawn between two
// hyphens. A length below 1 (typed and used before the field corrects it) gives one character
// instead of a loop without end.
struct Shape
{
    std::size_t Size;
    std::size_t Block;
};

Shape ShapeOf(const GenerationSettings& s, std::int64_t target)
{
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(target, 1));
    if (!s.Segmented)
        return {size, size};
    return {size, static_cast<std::size_t>(EffectiveBlockLength(s))};
}

// The characters that are drawn: all but one hyphen after every full block.
std::size_t Drawn(Shape shape)
{
    return shape.Size - shape.Size / (shape.Block + 1);
}

// Blocks of drawn characters joined by single hyphens, cut at the size; the plain layout is one
// block.
void Draw(std::string_view pool, Shape shape, RandomSource& random, char* out)
{
    for (std::size_t at = 0; at < shape.Size;) {
        const std::size_t run = std::min(shape.Block, shape.Size - at);
        random.Pick(pool, out + at, run);
        at += run;
        if (at < shape.Size)
            out[at++] = '-';
    }
}

// Whether every set has a character among the drawn ones (the hyphens between blocks are not).
bool CoversEverySet(const SetMasks& masks, std::uint8_t full, Shape shape, const char* out)
{
    std::uint8_t seen = 0;
    for (std::size_t at = 0; at < shape.Size; ++at)
        if (shape.Block == shape.Size || at % (shape.Block + 1) != shape.Block)
            seen |= masks[static_cast<unsigned char>(out[at])];
    return seen == full;
}

// Drawing again could never end: refused before the first draw.
void CheckCoverable(const EverySetRule& rule, Shape shape)
{
    if (rule.Full == 0)
        return;
    if (rule.EmptySet >= 0)
        throw Failure(FailureKind::SetEmptied,
                      {QString::number(rule.EmptySet == OwnSetIndex ? -1 : rule.EmptySet)});
    const std::size_t drawn = Drawn(shape);
    if (static_cast<std::size_t>(rule.Fewest) > drawn)
        throw Failure(FailureKind::TooShortForEverySet,
                      {QString::number(rule.Fewest), QString::number(drawn)});
}

// A password that misses a set is thrown away whole and drawn again: what is kept is then
// exactly as likely as under plain drawing, given that it qualifies.
void DrawCovering(const EverySetRule& rule, std::string_view pool, Shape shape,
                  RandomSource& random, char* out)
{
    do
        Draw(pool, shape, random, out);
    while (rule.Full != 0 && !CoversEverySet(rule.Masks, rule.Full, shape, out));
}

void CheckTarget(std::int64_t target)
{
    if (target > MaxPasswordLength)
        throw Failure(FailureKind::PasswordTooLong,
                      {QString::number(target), QString::number(MaxPasswordLength)});
}

// The pool of the settings, built again only when the settings differ from the previous call's: a
// batch makes millions of passwords with the same settings, and building the pool cost a third of
// a default password. Keyed on the whole settings, so that no field that shapes the pool can be
// left out of the comparison; a change of length alone rebuilds it needlessly, which is cheap.
const std::string& CurrentPool(const GenerationSettings& s, const EverySetRule*& rule)
{
    struct Cache
    {
        bool Valid = false;
        GenerationSettings Settings;
        std::string Pool;
        EverySetRule Rule;
    };
    thread_local Cache cache;
    if (!cache.Valid || !(cache.Settings == s)) {
        const ComposedPool composed = ComposePool(s);
        cache.Pool = composed.Slots;
        cache.Rule = RuleOf(s, composed);
        cache.Settings = s;
        cache.Valid = true;
    }
    rule = &cache.Rule;
    return cache.Pool;
}

} // namespace

void BuildPool(const GenerationSettings& settings, std::string& pool)
{
    pool = ComposePool(settings).Slots;
}

EverySetRule RuleOf(const GenerationSettings& settings, const ComposedPool& pool)
{
    EverySetRule rule;
    if (!settings.EverySet)
        return rule;
    for (const auto& set : pool.Sets)
        if (set.Alphabet.empty())
            rule.EmptySet = set.Index;
    rule.Fewest = FewestCovering(pool);
    rule.Masks = MasksOf(pool);
    rule.Full = static_cast<std::uint8_t>((1u << pool.Sets.size()) - 1);
    return rule;
}

std::int64_t TargetLength(const GenerationSettings& s)
{
    if (!s.Segmented)
        return s.Length;
    const std::int64_t blocks = EffectiveBlockCount(s);
    return EffectiveBlockLength(s) * blocks + blocks - 1;
}

GenerationResult GeneratePassword(const GenerationSettings& settings, RandomSource& random)
{
    GenerationResult result;
    int ticked = 0;
    for (bool on : BuiltinSwitches(settings))
        ticked += on;

    const EverySetRule* rule = nullptr;
    const std::string& pool = CurrentPool(settings, rule);
    if (pool.empty()) {
        result.NoSetSelected = true;
        return result;
    }

    const std::int64_t target = TargetLength(settings);
    CheckTarget(target);
    const Shape shape = ShapeOf(settings, target);
    result.Password.resize(shape.Size);
    CheckCoverable(*rule, shape);
    DrawCovering(*rule, pool, shape, random, result.Password.data());
    result.Score = ticked * static_cast<std::int32_t>(result.Password.size());
    return result;
}

PasswordMaker::PasswordMaker(const GenerationSettings& settings)
{
    const ComposedPool composed = ComposePool(settings);
    m_pool = composed.Slots;
    m_rule = RuleOf(settings, composed);
    const std::int64_t target = TargetLength(settings);
    CheckTarget(target);
    const Shape shape = ShapeOf(settings, target);
    m_length = shape.Size;
    m_block = shape.Block;
    if (!m_pool.empty())
        CheckCoverable(m_rule, shape);
}

PasswordMaker::PasswordMaker(std::shared_ptr<const RuleMaker> rules)
    : m_pool(rules->Pool()), m_length(rules->Length()), m_block(rules->Length()),
      m_rules(std::move(rules))
{
}

void PasswordMaker::Make(RandomSource& random, char* out) const
{
    if (m_rules)
        return m_rules->Make(random, out);
    DrawCovering(m_rule, m_pool, {m_length, m_block}, random, out);
}

std::size_t DrawnCount(const GenerationSettings& settings)
{
    const std::int64_t target = std::max<std::int64_t>(TargetLength(settings), 1);
    return Drawn(ShapeOf(settings, target));
}
