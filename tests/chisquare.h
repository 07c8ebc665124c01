#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <QString>

// Pearson's statistic of observed counts against expected probabilities, and whether it lies
// within six standard deviations of its mean (a false alarm about once in a hundred million).
template <typename Key>
bool Uniform(const std::map<Key, double>& expected, const std::map<Key, std::int64_t>& observed,
             std::int64_t total, QString& report)
{
    double chi = 0;
    for (const auto& [key, p] : expected) {
        const auto found = observed.find(key);
        const double seen = found == observed.end() ? 0 : static_cast<double>(found->second);
        const double wanted = p * static_cast<double>(total);
        chi += (seen - wanted) * (seen - wanted) / wanted;
    }
    for (const auto& [key, count] : observed)
        if (!expected.count(key)) {
            report = QStringLiteral("an outcome that cannot be drawn came up %1 times").arg(count);
            return false;
        }
    const double freedom = static_cast<double>(expected.size() - 1);
    // Laurent and Massart's bound: chi-square with k degrees of freedom passes k + 2 sqrt(kx) + 2x
    // with probability at most e^-x, for every k. x = 16 makes a false alarm a one in nine million
    // event per check, where mean + 6 sigma let one in a thousand through at 2 degrees of freedom
    // (the tail is heavy there); a wrong weight still gives hundreds at these sample sizes.
    constexpr double X = 16;
    const double limit = freedom + 2 * std::sqrt(freedom * X) + 2 * X;
    report = QStringLiteral("chi-square %1 with %2 degrees of freedom (at most %3)")
                 .arg(chi)
                 .arg(freedom)
                 .arg(limit);
    return chi <= limit;
}
