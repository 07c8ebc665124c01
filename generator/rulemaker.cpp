#include "rulemaker.h"

#include "failure.h"
#include "passwordlimit.h"
#include "randomsource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <QString>
#include <vector>

namespace {

// The characters that belong to the same required sets behave alike: a class each, by its mask.
struct Kind
{
    std::uint32_t Mask;
    double Size;
};

// log2 of the share of the pool's passwords of the length that meet the sets, without a limit on
// runs: inclusion and exclusion over the sets a password may miss.
double Log2ShareWithoutRuns(const std::vector<Kind>& kinds, unsigned sets, double n, double length)
{
    double share = 0;
    for (std::uint32_t missed = 0; missed < (1u << sets); ++missed) {
        double w = 0;
        for (const Kind& k : kinds)
            if ((k.Mask & missed) == 0)
                w += k.Size;
        share += (std::popcount(missed) % 2 ? -1.0 : 1.0) * std::pow(w / n, length);
    }
    return share > 0 ? std::log2(share) : -INFINITY;
}

// The same with no run of more than maxRun equal characters: the chance of each state (sets met,
// kind of the last character, length of its run) character by character, scaled back to 1 at
// every step so that long passwords do not vanish below the smallest double.
double Log2ShareWithRuns(const std::vector<Kind>& kinds, unsigned sets, double n,
                         std::size_t length, std::size_t maxRun)
{
    const std::size_t masks = std::size_t{1} << sets;
    const std::size_t count = kinds.size();
    const auto at = [&](std::size_t mask, std::size_t kind, std::size_t run) {
        return (mask * count + kind) * maxRun + (run - 1);
    };
    std::vector<double> now(masks * count * maxRun, 0.0);
    std::vector<double> next(now.size());
    for (std::size_t k = 0; k < count; ++k)
        now[at(kinds[k].Mask, k, 1)] = kinds[k].Size / n;
    double log2Scale = 0;
    for (std::size_t step = 1; step < length; ++step) {
        std::fill(next.begin(), next.end(), 0.0);
        for (std::size_t mask = 0; mask < masks; ++mask)
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t run = 1; run <= maxRun; ++run) {
                    const double p = now[at(mask, k, run)];
                    if (p == 0)
                        continue;
                    // The same character again, or any other one.
                    if (run < maxRun)
                        next[at(mask, k, run + 1)] += p / n;
                    for (std::size_t j = 0; j < count; ++j) {
                        const double others = kinds[j].Size - (j == k ? 1 : 0);
                        if (others > 0)
                            next[at(mask | kinds[j].Mask, j, 1)] += p * others / n;
                    }
                }
        double total = 0;
        for (const double p : next)
            total += p;
        if (total == 0)
            return -INFINITY;
        for (double& p : next)
            p /= total;
        log2Scale += std::log2(total);
        now.swap(next);
    }
    double met = 0;
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t run = 1; run <= maxRun; ++run)
            met += now[at(masks - 1, k, run)];
    return met > 0 ? log2Scale + std::log2(met) : -INFINITY;
}

// The fewest characters that hold one of every required set; past the length when a set is empty.
std::size_t FewestCovering(const std::vector<Kind>& kinds, unsigned sets)
{
    const std::size_t full = (std::size_t{1} << sets) - 1;
    constexpr std::size_t None = SIZE_MAX / 2;
    std::vector<std::size_t> fewest(full + 1, None);
    fewest[0] = 0;
    for (std::size_t covered = 0; covered <= full; ++covered)
        if (fewest[covered] != None)
            for (const Kind& k : kinds)
                fewest[covered | k.Mask] = std::min(fewest[covered | k.Mask], fewest[covered] + 1);
    return fewest[full];
}

} // namespace

RuleMaker::RuleMaker(const PasswordRules& rules, std::int64_t length)
{
    const std::int64_t lowest = std::max<std::int64_t>(rules.MinLength, 1);
    const std::int64_t highest = rules.MaxLength == 0 ? MaxPasswordLength : rules.MaxLength;
    if (highest < lowest)
        throw Failure(FailureKind::RulesLengthsCross,
                      {QString::number(rules.MinLength), QString::number(rules.MaxLength)});
    if (length != 0 && (length < lowest || length > highest))
        throw Failure(FailureKind::RulesLengthOutside,
                      {QString::number(length), QString::number(lowest),
                       rules.MaxLength == 0 ? QString() : QString::number(highest)});
    if (length == 0)
        length = std::clamp(DefaultLength, lowest, highest);
    if (length > MaxPasswordLength)
        throw Failure(FailureKind::PasswordTooLong,
                      {QString::number(length), QString::number(MaxPasswordLength)});
    m_length = static_cast<std::size_t>(length);
    m_pool = rules.Allowed;
    if (rules.Required.size() > 16)
        throw Failure(FailureKind::RulesTooManyRequired, {QString::number(16)});
    const auto sets = static_cast<unsigned>(rules.Required.size());
    for (unsigned i = 0; i < sets; ++i)
        for (const char c : rules.Required[i])
            m_masks[static_cast<unsigned char>(c)] |= 1u << i;
    m_full = sets == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{1} << sets) - 1);
    m_maxRun = rules.MaxConsecutive >= length ? 0 : rules.MaxConsecutive;

    std::map<std::uint32_t, double> sizes;
    for (const char c : m_pool)
        sizes[m_masks[static_cast<unsigned char>(c)]] += 1;
    std::vector<Kind> kinds;
    for (const auto& [mask, size] : sizes)
        kinds.push_back({mask, size});
    // Whether any password meets the rules is settled by counting, not by the shares below, whose
    // sums of terms of both signs can leave a trace where the truth is none.
    if (FewestCovering(kinds, sets) > m_length)
        throw Failure(FailureKind::RulesCannotBeMet, {QString::number(m_length)});
    const auto n = static_cast<double>(m_pool.size());
    const double log2Share =
        m_pool.empty() ? -INFINITY
        : m_maxRun == 0
            ? Log2ShareWithoutRuns(kinds, sets, n, static_cast<double>(m_length))
            : Log2ShareWithRuns(kinds, sets, n, m_length, static_cast<std::size_t>(m_maxRun));
    if (!(log2Share > -INFINITY))
        throw Failure(FailureKind::RulesCannotBeMet, {QString::number(m_length)});
    if (log2Share < -std::log2(MostDraws))
        throw Failure(FailureKind::RulesTooRare,
                      {QString::number(std::exp2(-log2Share), 'g', 3), QString::number(m_length)});
    m_bits = static_cast<double>(m_length) * std::log2(n) + log2Share;
}

bool RuleMaker::Meets(const char* password) const
{
    std::uint32_t seen = 0;
    std::int64_t run = 0;
    for (std::size_t i = 0; i < m_length; ++i) {
        seen |= m_masks[static_cast<unsigned char>(password[i])];
        run = i > 0 && password[i] == password[i - 1] ? run + 1 : 1;
        if (m_maxRun != 0 && run > m_maxRun)
            return false;
    }
    return seen == m_full;
}

void RuleMaker::Make(RandomSource& random, char* out) const
{
    do
        random.Pick(m_pool, out, m_length);
    while (!Meets(out));
}
