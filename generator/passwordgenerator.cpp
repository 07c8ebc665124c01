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

void DrawPlain(const GenerationSettings& s, std::string_view pool, RandomSource& random,
               std::string& password)
{
    // At least one character: a length below 1 (typed and used before the field corrects it)
    // must not loop forever.
    password.resize(static_cast<std::size_t>(std::max(s.Length, 1)));
    random.Pick(pool, password.data(), password.size());
}

// Blocks of BlockLength drawn characters joined by single hyphens, cut at the target.
void DrawSegmented(const GenerationSettings& s, std::string_view pool, RandomSource& random,
                   std::int64_t target, std::string& password)
{
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(target, 1));
    password.resize(size);
    char* out = password.data();
    const auto block = static_cast<std::size_t>(EffectiveBlockLength(s));
    for (std::size_t at = 0; at < size;) {
        const std::size_t run = std::min(block, size - at);
        random.Pick(pool, out + at, run);
        at += run;
        if (at < size)
            out[at++] = '-';
    }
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

    // Reused between calls: a batch makes millions of passwords from the same few alphabets.
    thread_local std::string pool;
    BuildPool(settings, pool);
    if (pool.empty()) {
        result.NoSetSelected = true;
        return result;
    }

    const std::int64_t target = TargetLength(settings);
    if (target > MaxPasswordLength)
        throw Failure(QStringLiteral("Слишком длинный пароль: %1 символов (не больше %2)")
                          .arg(target)
                          .arg(MaxPasswordLength)
                          .toStdString());

    if (settings.Segmented)
        DrawSegmented(settings, pool, random, target, result.Password);
    else
        DrawPlain(settings, pool, random, result.Password);
    result.Score = ticked * static_cast<std::int32_t>(result.Password.size());
    return result;
}
