#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

// Where the characters of a password come from. Injected, so that tests can pin the sequence.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed integer in [0, n); n is at least 1.
    virtual std::uint32_t Below(std::uint32_t n) = 0;

    // Fills out[0, count) with characters drawn uniformly from the pool's slots; the pool is not
    // empty. One call per run of characters spares a virtual call per character.
    virtual void Pick(std::string_view pool, char* out, std::size_t count);
};

// The operating system's cryptographically secure generator (getrandom on Linux), read in large
// blocks so that a password costs no system call, and mapped onto [0, n) without bias (Lemire's
// multiply-shift with rejection).
class SystemRandom final : public RandomSource
{
public:
    SystemRandom();
    ~SystemRandom() override;
    SystemRandom(const SystemRandom&) = delete;
    SystemRandom& operator=(const SystemRandom&) = delete;

    std::uint32_t Below(std::uint32_t n) override;
    void Pick(std::string_view pool, char* out, std::size_t count) override;

private:
    std::uint32_t Below16(std::uint32_t n);
    std::uint16_t Next16()
    {
        if (m_next == m_words.size())
            Refill();
        return m_words[m_next++];
    }
    void Refill();

    std::vector<std::uint16_t> m_words;
    std::size_t m_next;
};

// A reproducible sequence for tests: the same seed gives the same passwords on every platform,
// because std::mt19937's output is fixed by the C++ standard.
class SeededRandom final : public RandomSource
{
public:
    explicit SeededRandom(std::uint32_t seed) : m_engine(seed) {}
    std::uint32_t Below(std::uint32_t n) override;

private:
    std::mt19937 m_engine;
};
