#include "passwordstream.h"

#include "cp1251.h"
#include "failure.h"
#include "listtext.h"
#include "options.h"
#include "passwordgenerator.h"
#include "passwordlist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t PieceBytes = std::size_t{1} << 20;
// How often a run that keeps its list reports, in passwords.
constexpr std::int64_t ProgressStep = 1 << 16;

// Turns the engine's Windows-1251 characters into the bytes of the chosen format.
class LineEncoder
{
public:
    explicit LineEncoder(TextFormat format) : m_windows(format == TextFormat::Windows)
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QByteArray utf8 = Cp1251::Decode(std::string_view(&byte, 1)).toUtf8();
            m_utf8[b].Size = static_cast<unsigned char>(utf8.size());
            std::memcpy(m_utf8[b].Bytes, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
    }

    // Whether every character of the pool is the same byte in both encodings.
    bool PassesThrough(std::string_view pool) const
    {
        return m_windows || std::all_of(pool.begin(), pool.end(), [](char c) {
                   return static_cast<unsigned char>(c) < 0x80;
               });
    }

    std::size_t MaxLineBytes(std::size_t length) const { return length * (m_windows ? 1 : 3) + 2; }

    // Writes the line's bytes and its end at out; returns the end of what was written.
    char* Put(std::string_view line, char* out) const
    {
        if (m_windows) {
            std::memcpy(out, line.data(), line.size());
            out += line.size();
        } else {
            for (const char c : line) {
                const Utf8& u = m_utf8[static_cast<unsigned char>(c)];
                std::memcpy(out, u.Bytes, sizeof u.Bytes);
                out += u.Size;
            }
        }
        return End(out);
    }

    char* End(char* out) const
    {
        if (m_windows)
            *out++ = '\r';
        *out++ = '\n';
        return out;
    }

private:
    struct Utf8
    {
        char Bytes[3];
        unsigned char Size;
    };
    bool m_windows;
    std::array<Utf8, 256> m_utf8{};
};

// A piece of output filled in place and handed to the sink when the next line might not fit.
class Piece
{
public:
    Piece(const TextSink& sink, std::size_t maxLine)
        : m_sink(sink), m_bytes(std::max(PieceBytes, maxLine), '\0'), m_maxLine(maxLine)
    {
    }

    // Room for one more line; true when a full piece went out to make it.
    bool Reserve()
    {
        if (m_fill + m_maxLine <= m_bytes.size())
            return false;
        Flush();
        return true;
    }
    char* At() { return m_bytes.data() + m_fill; }
    void Advance(char* to) { m_fill = static_cast<std::size_t>(to - m_bytes.data()); }
    void Flush()
    {
        if (m_fill > 0)
            m_sink(std::string_view(m_bytes.data(), m_fill));
        m_fill = 0;
    }

private:
    const TextSink& m_sink;
    std::string m_bytes;
    std::size_t m_maxLine;
    std::size_t m_fill = 0;
};

void Stream(const GeneratorOptions& options, const PasswordMaker& maker, RandomSource& random,
            const TextSink& sink, const ProgressHook& progress)
{
    const LineEncoder encoder(options.Format);
    const std::size_t length = maker.Length();
    Piece piece(sink, encoder.MaxLineBytes(length));
    if (encoder.PassesThrough(maker.Pool())) {
        for (std::int64_t i = 0; i < options.Count; ++i) {
            if (piece.Reserve() && progress)
                progress(i);
            char* out = piece.At();
            maker.Make(random, out);
            piece.Advance(encoder.End(out + length));
        }
    } else {
        std::string password(length, '\0');
        for (std::int64_t i = 0; i < options.Count; ++i) {
            if (piece.Reserve() && progress)
                progress(i);
            maker.Make(random, password.data());
            piece.Advance(encoder.Put(password, piece.At()));
        }
    }
    piece.Flush();
}

std::int64_t KeepAndRemove(const GeneratorOptions& options, const PasswordMaker& maker,
                           RandomSource& random, const TextSink& sink, const ProgressHook& progress)
{
    const std::size_t length = maker.Length();
    PasswordList list;
    const auto count = static_cast<std::size_t>(options.Count);
    const std::size_t bytes = count > SIZE_MAX / length ? SIZE_MAX : count * length;
    list.Reserve(count, bytes);
    std::string password(length, '\0');
    for (std::int64_t i = 0; i < options.Count; ++i) {
        if (progress && i % ProgressStep == 0)
            progress(i);
        maker.Make(random, password.data());
        list.Append(password);
    }
    const auto removed = static_cast<std::int64_t>(list.RemoveDuplicates());

    // The hook hears of every piece written too, so that it can still stop the run.
    const TextSink reporting = [&](std::string_view bytes) {
        sink(bytes);
        if (progress)
            progress(options.Count);
    };
    if (options.Format == TextFormat::Windows) {
        WriteListText(list, reporting);
        return removed;
    }
    const LineEncoder encoder(options.Format);
    Piece piece(reporting, encoder.MaxLineBytes(length));
    for (std::size_t i = 0; i < list.Count(); ++i) {
        piece.Reserve();
        piece.Advance(encoder.Put(list.At(i), piece.At()));
    }
    piece.Flush();
    return removed;
}

} // namespace

std::int64_t WritePasswords(const GeneratorOptions& options, RandomSource& random,
                            const TextSink& sink, const ProgressHook& progress)
{
    const PasswordMaker maker(options.Settings);
    if (maker.NothingToDraw())
        throw Failure("Выберите символы, которые Вы хотите использовать для генерации пароля!");
    if (!options.RemoveDuplicates) {
        Stream(options, maker, random, sink, progress);
        return 0;
    }
    return KeepAndRemove(options, maker, random, sink, progress);
}
