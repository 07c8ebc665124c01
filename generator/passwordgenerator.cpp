#include "passwordgenerator.h"

#include "charactersets.h"
#include "failure.h"
#include "generationsettings.h"
#include "randomsource.h"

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

void CheckTarget(std::int64_t target)
{
    if (target > MaxPasswordLength)
        throw Failure(QStringLiteral("Слишком длинный пароль: %1 символов (не больше %2)")
                          .arg(target)
                          .arg(MaxPasswordLength)
                          .toStdString());
}

// The pool of the settings, built again only when the switches or the custom text differ from the
// previous call's: a batch makes millions of passwords from the same few alphabets, and building
// the pool cost a third of a default password.
const std::string& CurrentPool(const GenerationSettings& s)
{
    struct Cache
    {
        bool Valid = false;
        std::array<bool, BuiltinSetCount> Switches{};
        bool UseCustom = false;
        std::string CustomText;
        std::string Pool;
    };
    thread_local Cache cache;
    const auto switches = BuiltinSwitches(s);
    if (!cache.Valid || cache.Switches != switches || cache.UseCustom != s.UseCustom ||
        (s.UseCustom && cache.CustomText != s.CustomText)) {
        BuildPool(s, cache.Pool);
        cache.Switches = switches;
        cache.UseCustom = s.UseCustom;
        cache.CustomText = s.UseCustom ? s.CustomText : std::string();
        cache.Valid = true;
    }
    return cache.Pool;
}

} // namespace

void BuildPool(const GenerationSettings& settings, std::string& pool)
{
    pool.clear();
    const auto switches = BuiltinSwitches(settings);
    const auto& sets = BuiltinSets();
    for (int i = 0; i < BuiltinSetCount; ++i)
        if (switches[i])
            pool += sets[i].Alphabet;
    if (settings.UseCustom)
        pool += settings.CustomText;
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

    const std::string& pool = CurrentPool(settings);
    if (pool.empty()) {
        result.NoSetSelected = true;
        return result;
    }

    const std::int64_t target = TargetLength(settings);
    CheckTarget(target);
    const Shape shape = ShapeOf(settings, target);
    result.Password.resize(shape.Size);
    Draw(pool, shape, random, result.Password.data());
    result.Score = ticked * static_cast<std::int32_t>(result.Password.size());
    return result;
}

PasswordMaker::PasswordMaker(const GenerationSettings& settings)
{
    BuildPool(settings, m_pool);
    const std::int64_t target = TargetLength(settings);
    CheckTarget(target);
    const Shape shape = ShapeOf(settings, target);
    m_length = shape.Size;
    m_block = shape.Block;
}

void PasswordMaker::Make(RandomSource& random, char* out) const
{
    Draw(m_pool, {m_length, m_block}, random, out);
}
