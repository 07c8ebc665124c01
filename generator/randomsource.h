#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <sys/types.h>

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

// A cryptographically secure generator: the system's (OpenSSL's private DRBG keyed from getrandom
// on Linux, BCryptGenRandom on Windows), read in blocks so that a password costs no library call,
// and mapped onto [0, n) without bias (Lemire's multiply-shift with rejection) from as few bytes as
// the pool needs: one per draw for pools of up to 256 slots, two up to 65536, four beyond.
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
    struct Block;

    // Drops unread bytes filled by another process (a fork's parent).
    void Forget();
    void PickBytes(std::string_view pool, char* out, std::size_t count);
    // Below without the check for a fork.
    std::uint32_t Draw(std::uint32_t n);
    // The next 1, 2 or 4 bytes of the block as one word.
    template <typename Word> Word Next();
    // Makes sure at least `bytes` unread bytes are waiting, refilling when fewer are.
    void Ensure(std::size_t bytes);
    void Refill();

    Block* m_block;
    // The pool size of the last run of byte draws and its rejection threshold, 2^8 mod n.
    std::uint32_t m_byteBound = 0;
    std::uint32_t m_byteThreshold = 0;
    std::size_t m_mappedBytes;
    // Set only where the kernel cannot wipe the block in a forked child: the process that last
    // filled it.
    pid_t m_filledBy = 0;
    bool m_checkPid = false;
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
