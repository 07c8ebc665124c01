#pragma once

#include "passwordlimit.h"
#include "pool.h"

#include <cstdint>
#include <memory>
#include <string>

struct GenerationSettings;
class RandomSource;
class RuleMaker;

struct GenerationResult
{
    std::string Password; // Windows-1251; empty when NoSetSelected
    bool NoSetSelected = false;
    std::int32_t Score = 0;
};

// What --every-set asks of a password: Full is 0 when nothing is asked.
struct EverySetRule
{
    SetMasks Masks{};
    std::uint8_t Full = 0;
    int Fewest = 0;    // characters needed to hold one of every set
    int EmptySet = -1; // the index (ComposedPool::Set::Index) of a set left empty, if any
};
EverySetRule RuleOf(const GenerationSettings& settings, const ComposedPool& pool);

// How many characters of a password are drawn: the hyphens between blocks are not.
std::size_t DrawnCount(const GenerationSettings& settings);

// The pool: the alphabets of the ticked sets appended in the fixed order, the custom text last.
void BuildPool(const GenerationSettings& settings, std::string& pool);

// The number of characters the settings ask for, in 64 bits: a segmented layout's target can
// exceed 32 bits.
std::int64_t TargetLength(const GenerationSettings& settings);

// Raises Failure when the target exceeds MaxPasswordLength or every set is asked for where it
// cannot be had. A ticked custom set with empty text
// (and nothing else ticked) yields NoSetSelected: there is nothing to draw from.
GenerationResult GeneratePassword(const GenerationSettings& settings, RandomSource& random);

// Passwords of settings that do not change, for a caller that makes many in a row: the pool is
// built and the length checked once instead of for every password.
class PasswordMaker
{
public:
    // Raises Failure as GeneratePassword does.
    explicit PasswordMaker(const GenerationSettings& settings);
    // Passwords a site's rules accept, so that they are written as any others are.
    explicit PasswordMaker(std::shared_ptr<const RuleMaker> rules);

    // Nothing ticked, or only the custom set with empty text.
    bool NothingToDraw() const { return m_pool.empty(); }
    const std::string& Pool() const { return m_pool; }
    // Characters per password, hyphens included.
    std::size_t Length() const { return m_length; }
    // Writes Length() characters to out; the pool must not be empty.
    void Make(RandomSource& random, char* out) const;
    // One run of characters without hyphens and nothing asked of the whole password: then
    // count passwords are simply count * Length() characters drawn in a row.
    bool Plain() const { return m_block == m_length && m_rule.Full == 0 && !m_rules; }

private:
    std::string m_pool;
    EverySetRule m_rule;
    std::size_t m_length;
    std::size_t m_block;
    std::shared_ptr<const RuleMaker> m_rules;
};
