#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of passwords, duplicates allowed. The passwords' bytes sit end to end in one
// buffer with a table of where each ends, so ten million short passwords cost about 14 bytes
// each instead of a heap string each.
class PasswordList
{
public:
    // The passwords' bytes are counted in 32 bits.
    static constexpr std::size_t MaxBytes = UINT32_MAX;

    enum class AppendResult
    {
        Added,
        Full,
        OutOfMemory
    };

    // A list that holds at most maxBytes bytes of passwords.
    explicit PasswordList(std::size_t maxBytes = MaxBytes)
        : m_maxBytes(std::min(maxBytes, MaxBytes))
    {
    }

    // Says whether count passwords of `length` characters fit.
    static bool Fits(std::uint64_t count, std::uint64_t length, std::size_t maxBytes = MaxBytes);

    // Adds the password unless the list is full or memory runs out; the list is unchanged then.
    AppendResult TryAppend(std::string_view password);
    // The same; a full list raises Failure and a lack of memory std::bad_alloc.
    void Append(std::string_view password);
    // A hint from a caller that knows roughly how large the list will grow.
    void Reserve(std::size_t count, std::size_t totalBytes);

    std::size_t Count() const { return m_ends.size(); }
    std::size_t ByteCount() const { return m_bytes.size(); }
    std::string_view At(std::size_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }

    // Keeps each distinct password once, at its last occurrence, in the original order, and
    // returns how many entries were taken out. Expected linear time.
    std::size_t RemoveDuplicates();

private:
    std::size_t m_maxBytes;
    std::string m_bytes;
    std::vector<std::uint32_t> m_ends;
};
