#include "passwordlist.h"

#include "failure.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>

namespace {

// Reservations beyond these are left to ordinary growth, so that a hint for a huge count does
// not take memory the run may never use.
constexpr std::size_t MaxReservedCount = std::size_t{1} << 27;
constexpr std::size_t MaxReservedBytes = std::size_t{1} << 30;

// Open addressing with linear probing. A slot of 32 bits holds the password's index + 1 (0 marks
// an empty slot) in as few low bits as the count needs, and the top bits of its hash in the rest,
// so that most probes settle without touching the passwords while the table costs 4 bytes a slot:
// for ten million passwords it is a quarter of the list's memory instead of half.
class SeenSet
{
public:
    explicit SeenSet(std::size_t count)
        : m_slots(std::bit_ceil(std::max<std::size_t>(16, count + count / 2))),
          m_mask(m_slots.size() - 1),
          m_indexBits(std::min(32, static_cast<int>(std::bit_width(count)))),
          m_indexMask((std::uint64_t{1} << m_indexBits) - 1)
    {
    }

    static std::size_t Hash(std::string_view password)
    {
        return std::hash<std::string_view>{}(password);
    }

    // The table is far larger than the caches: asking for a slot some passwords ahead of its
    // use hides most of the wait for memory.
    void Prefetch(std::size_t hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }

    // Records password i, whose hash is given, unless an equal one is already recorded; says
    // whether it was new.
    bool Insert(const PasswordList& list, std::uint32_t i, std::size_t hash)
    {
        const std::string_view password = list.At(i);
        // The hash's top bits: its low bits already chose the slot.
        const std::uint64_t tag = m_indexBits == 32 ? 0 : std::uint64_t{hash} >> (32 + m_indexBits);
        for (std::size_t pos = hash & m_mask;; pos = (pos + 1) & m_mask) {
            const std::uint64_t slot = m_slots[pos];
            if (slot == 0) {
                m_slots[pos] =
                    static_cast<std::uint32_t>(tag << m_indexBits | (i + std::uint64_t{1}));
                return true;
            }
            if (slot >> m_indexBits == tag &&
                list.At(static_cast<std::size_t>((slot & m_indexMask) - 1)) == password)
                return false;
        }
    }

private:
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask;
    int m_indexBits;
    std::uint64_t m_indexMask;
};

} // namespace

bool PasswordList::Fits(std::uint64_t count, std::uint64_t length, std::size_t maxBytes)
{
    return length == 0 || count <= std::min(maxBytes, MaxBytes) / length;
}

PasswordList::AppendResult PasswordList::TryAppend(std::string_view password)
{
    if (password.size() > m_maxBytes - m_bytes.size())
        return AppendResult::Full;
    try {
        m_bytes.append(password);
        m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    } catch (const std::bad_alloc&) {
        m_bytes.resize(m_ends.empty() ? 0 : m_ends.back());
        return AppendResult::OutOfMemory;
    }
    return AppendResult::Added;
}

void PasswordList::Append(std::string_view password)
{
    switch (TryAppend(password)) {
    case AppendResult::Added:
        return;
    case AppendResult::Full:
        throw Failure(FailureKind::ListFull);
    case AppendResult::OutOfMemory:
        throw std::bad_alloc();
    }
}

void PasswordList::Reserve(std::size_t count, std::size_t totalBytes)
{
    // Only a hint: where the memory is not there, the list grows as it goes.
    try {
        m_ends.reserve(std::min(count, MaxReservedCount));
        m_bytes.reserve(std::min({totalBytes, MaxReservedBytes, m_maxBytes}));
    } catch (const std::bad_alloc&) {
    }
}

std::size_t PasswordList::RemoveDuplicates()
{
    const std::size_t count = Count();
    if (count < 2)
        return 0;

    // Walking backwards, the first sighting of a password is its last occurrence: that is the
    // one kept.
    std::vector<bool> keep(count);
    {
        SeenSet seen(count);
        constexpr std::size_t Ahead = 16;
        std::size_t hashes[Ahead];
        for (std::size_t k = 0; k < count + Ahead; ++k) {
            // The slot of ring entry k % Ahead is used for password k - Ahead before password k
            // takes it.
            if (k >= Ahead) {
                const std::size_t i = count - 1 - (k - Ahead);
                keep[i] = seen.Insert(*this, static_cast<std::uint32_t>(i), hashes[k % Ahead]);
            }
            if (k < count) {
                hashes[k % Ahead] = SeenSet::Hash(At(count - 1 - k));
                seen.Prefetch(hashes[k % Ahead]);
            }
        }
    }

    std::size_t kept = 0;
    std::uint32_t write = 0;
    std::uint32_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t end = m_ends[i];
        if (keep[i]) {
            const std::uint32_t length = end - begin;
            if (write != begin)
                std::memmove(m_bytes.data() + write, m_bytes.data() + begin, length);
            write += length;
            m_ends[kept++] = write;
        }
        begin = end;
    }
    m_bytes.resize(write);
    m_ends.resize(kept);
    return count - kept;
}
