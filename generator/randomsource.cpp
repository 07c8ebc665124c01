#include "randomsource.h"

#include <algorithm>
#include <QRandomGenerator>

#ifdef Q_OS_LINUX
#include "failure.h"
#include <cerrno>
#include <sys/random.h>
#endif

namespace {

constexpr std::size_t BufferWords = 32 * 1024;

// Lemire's method over W-bit draws: the high half of draw * n is uniform on [0, n) once the
// draws whose low half falls below (2^W - n) mod n are thrown away.
template <typename Draw> std::uint32_t Lemire32(std::uint32_t n, Draw draw)
{
    std::uint64_t m = std::uint64_t{draw()} * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = std::uint64_t{draw()} * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

} // namespace

SystemRandom::SystemRandom() : m_words(BufferWords), m_next(BufferWords) {}

SystemRandom::~SystemRandom()
{
    // Unused words would have become characters of future passwords.
    std::fill(m_words.begin(), m_words.end(), std::uint16_t{0});
}

void RandomSource::Pick(std::string_view pool, char* out, std::size_t count)
{
    const auto n = static_cast<std::uint32_t>(pool.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = pool[Below(n)];
}

void SystemRandom::Refill()
{
#ifdef Q_OS_LINUX
    // The kernel's generator itself: Qt's system() would prefer the processor's RDRAND.
    auto* data = reinterpret_cast<char*>(m_words.data());
    std::size_t left = m_words.size() * sizeof(std::uint16_t);
    while (left > 0) {
        const ssize_t got = getrandom(data, left, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Failure("Системный генератор случайных чисел недоступен");
        }
        data += got;
        left -= static_cast<std::size_t>(got);
    }
#else
    QRandomGenerator::system()->fillRange(reinterpret_cast<std::uint32_t*>(m_words.data()),
                                          m_words.size() / 2);
#endif
    m_next = 0;
}

inline std::uint32_t SystemRandom::Below16(std::uint32_t n)
{
    // Pools are short, so a 16-bit draw is nearly always enough and halves the entropy read.
    std::uint32_t m = std::uint32_t{Next16()} * n;
    auto low = static_cast<std::uint16_t>(m);
    if (low < n) {
        const std::uint32_t threshold = (0x10000u - n) % n;
        while (low < threshold) {
            m = std::uint32_t{Next16()} * n;
            low = static_cast<std::uint16_t>(m);
        }
    }
    return m >> 16;
}

std::uint32_t SystemRandom::Below(std::uint32_t n)
{
    if (n > 0x10000)
        return Lemire32(n, [this] { return std::uint32_t{Next16()} << 16 | Next16(); });
    return Below16(n);
}

void SystemRandom::Pick(std::string_view pool, char* out, std::size_t count)
{
    const auto n = static_cast<std::uint32_t>(pool.size());
    if (n > 0x10000) {
        RandomSource::Pick(pool, out, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = pool[Below16(n)];
}

std::uint32_t SeededRandom::Below(std::uint32_t n)
{
    return Lemire32(n, [this] { return static_cast<std::uint32_t>(m_engine()); });
}
