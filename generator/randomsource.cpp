#include "randomsource.h"

#include "failure.h"
#include "randomblock.h"

#include <algorithm>
#include <cstring>

namespace {

// Lemire's method over W-bit draws, for n up to 2^W: the high part of draw * n is uniform on
// [0, n) once the draws whose low W bits fall below 2^W mod n are thrown away.
template <int W, typename Draw> std::uint32_t Lemire(std::uint32_t n, Draw draw)
{
    constexpr std::uint64_t Low = (std::uint64_t{1} << W) - 1;
    std::uint64_t m = std::uint64_t{draw()} * n;
    if ((m & Low) < n) {
        const std::uint64_t threshold = ((std::uint64_t{1} << W) - n) % n;
        while ((m & Low) < threshold)
            m = std::uint64_t{draw()} * n;
    }
    return static_cast<std::uint32_t>(m >> W);
}

} // namespace

// Small enough to stay in the first-level cache beside the pool, large enough that the library
// call is a small share of a block's cost.
struct SystemRandom::Block
{
    static constexpr std::size_t Bytes = 16 * 1024 - 2 * sizeof(std::size_t);

    std::size_t Next; // the first unread byte
    // How many bytes were filled. Where the system zeroes the block in a forked child, a child
    // starts empty instead of repeating its parent's bytes.
    std::size_t End;
    unsigned char Data[Bytes];
};

SystemRandom::SystemRandom()
{
    const RandomBlock::Memory memory = RandomBlock::Allocate(sizeof(Block));
    m_mappedBytes = memory.Bytes;
    m_checkPid = !memory.ClearedInChild;
    m_block = static_cast<Block*>(memory.Data);
    m_block->Next = m_block->End = 0;
}

SystemRandom::~SystemRandom()
{
    RandomBlock::Release({m_block, m_mappedBytes, !m_checkPid});
}

void SystemRandom::Refill()
{
    if (!RandomBlock::Fill(m_block->Data, Block::Bytes))
        throw Failure(FailureKind::NoRandomSource);
    m_block->Next = 0;
    m_block->End = Block::Bytes;
    if (m_checkPid)
        m_filledBy = RandomBlock::CurrentProcess();
}

inline void SystemRandom::Ensure(std::size_t bytes)
{
    if (m_block->End - m_block->Next < bytes)
        Refill();
}

void SystemRandom::Forget()
{
    if (m_checkPid && m_filledBy != RandomBlock::CurrentProcess())
        m_block->Next = m_block->End = 0;
}

template <typename Word> inline Word SystemRandom::Next()
{
    Ensure(sizeof(Word));
    Word word;
    std::memcpy(&word, m_block->Data + m_block->Next, sizeof word);
    m_block->Next += sizeof word;
    return word;
}

inline std::uint32_t SystemRandom::Draw(std::uint32_t n)
{
    // The narrowest draw that covers n: the fewer bytes a character takes, the fewer are made.
    if (n <= 0x100)
        return Lemire<8>(n, [this] { return Next<std::uint8_t>(); });
    if (n <= 0x10000)
        return Lemire<16>(n, [this] { return Next<std::uint16_t>(); });
    return Lemire<32>(n, [this] { return Next<std::uint32_t>(); });
}

std::uint32_t SystemRandom::Below(std::uint32_t n)
{
    Forget();
    return Draw(n);
}

void SystemRandom::PickBytes(std::string_view pool, char* out, std::size_t count)
{
    // Lemire's method again, with the threshold worked out once for the pool and the block's
    // position kept in registers: this loop is where the time of a batch goes.
    const auto n = static_cast<std::uint32_t>(pool.size());
    // A division costs a fifth of a default password, and a batch keeps to one pool.
    if (n != m_byteBound) {
        m_byteBound = n;
        m_byteThreshold = (0x100u - n) % n;
    }
    const std::uint32_t threshold = m_byteThreshold;
    const unsigned char* data = m_block->Data;
    std::size_t next = m_block->Next;
    std::size_t end = m_block->End;
    for (std::size_t i = 0; i < count;) {
        if (next == end) {
            Refill();
            next = 0;
            end = m_block->End;
        }
        // Without a branch on the rejection: a rejected byte's character is written and then
        // overwritten by the next one. A branch would be mispredicted on about one byte in five.
        // No more bytes than characters still wanted are read, so i stays below count.
        const std::size_t stop = std::min(end, next + (count - i));
        while (next < stop) {
            const std::uint32_t m = data[next++] * n;
            out[i] = pool[m >> 8];
            i += (m & 0xFF) >= threshold;
        }
    }
    m_block->Next = next;
}

void SystemRandom::Pick(std::string_view pool, char* out, std::size_t count)
{
    Forget();
    const auto n = static_cast<std::uint32_t>(pool.size());
    if (n <= 0x100) {
        PickBytes(pool, out, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = pool[Draw(n)];
}

void RandomSource::Pick(std::string_view pool, char* out, std::size_t count)
{
    const auto n = static_cast<std::uint32_t>(pool.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = pool[Below(n)];
}

std::uint32_t SeededRandom::Below(std::uint32_t n)
{
    return Lemire<32>(n, [this] { return static_cast<std::uint32_t>(m_engine()); });
}
