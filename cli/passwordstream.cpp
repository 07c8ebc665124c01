#include "passwordstream.h"

#include "cp1251.h"
#include "failuretext.h"
#include "listtext.h"
#include "options.h"
#include "passwordgenerator.h"
#include "passwordlist.h"
#include "randomsource.h"
#include "threadsignals.h"
#include "wordlist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// How many lines of at most maxLine bytes fill a piece.
std::int64_t LinesPerPiece(std::size_t maxLine)
{
    return static_cast<std::int64_t>(std::max<std::size_t>(PieceBytes / maxLine, 1));
}

// Writes `lines` passwords and their line ends at out; returns the end of what was written.
// Plain passwords are drawn in one run for all the lines and then cut into lines: a call per
// password cost more than its ten characters.
char* FillLines(const PasswordMaker& maker, const LineEncoder& encoder, RandomSource& random,
                std::int64_t lines, char* out, std::string& scratch)
{
    const std::size_t length = maker.Length();
    const auto count = static_cast<std::size_t>(lines);
    const bool direct = encoder.PassesThrough(maker.Pool());
    if (maker.Plain()) {
        scratch.resize(count * length);
        random.Pick(maker.Pool(), scratch.data(), scratch.size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view line(scratch.data() + i * length, length);
            if (direct) {
                std::memcpy(out, line.data(), length);
                out = encoder.End(out + length);
            } else {
                out = encoder.Put(line, out);
            }
        }
        return out;
    }
    scratch.resize(length);
    for (std::size_t i = 0; i < count; ++i) {
        if (direct) {
            maker.Make(random, out);
            out = encoder.End(out + length);
        } else {
            maker.Make(random, scratch.data());
            out = encoder.Put(scratch, out);
        }
    }
    return out;
}

// Makes the lines from `made` on to the count.
void Stream(const GeneratorOptions& options, const PasswordMaker& maker, RandomSource& random,
            const TextSink& sink, const ProgressHook& progress, std::int64_t made = 0)
{
    const LineEncoder encoder(options.Format);
    const std::size_t maxLine = encoder.MaxLineBytes(maker.Length());
    const std::int64_t perPiece = LinesPerPiece(maxLine);
    std::string piece(static_cast<std::size_t>(perPiece) * maxLine, '\0');
    std::string scratch;
    while (made < options.Count) {
        const std::int64_t lines = std::min(perPiece, options.Count - made);
        const char* end = FillLines(maker, encoder, random, lines, piece.data(), scratch);
        sink(std::string_view(piece.data(), static_cast<std::size_t>(end - piece.data())));
        made += lines;
        if (progress)
            progress(made);
    }
}

// Pieces made by several threads, each with a random source of its own, and written by the
// caller's thread as they come: the order of the lines is not kept, and memory is a few pieces
// a thread whatever the count. A thread that fails (its random source, or memory for its first
// draw, which a limit on memory may deny to a thread and not to the caller) leaves its work to
// the others; once none is left, the caller's thread makes the rest itself, so that a failure is
// reported from there, blaming what failed.
class ParallelStream
{
public:
    ParallelStream(const GeneratorOptions& options, const PasswordMaker& maker,
                   const RandomFactory& sources, int threads)
        : m_options(options), m_maker(maker), m_encoder(options.Format),
          m_maxLine(m_encoder.MaxLineBytes(maker.Length())), m_perPiece(LinesPerPiece(m_maxLine))
    {
        for (int i = 0; i < threads; ++i) {
            // A thread the system will not start, or not give its pieces and its random source
            // (a process or memory limit), leaves the work to those that did, or to the caller's
            // thread alone.
            std::unique_ptr<RandomSource> source;
            try {
                const std::lock_guard lock(m_mutex);
                for (int piece = 0; piece < 2; ++piece)
                    m_free.push_back(
                        std::string(static_cast<std::size_t>(m_perPiece) * m_maxLine, '\0'));
                source = sources();
            } catch (const std::bad_alloc&) {
                break;
            }
            {
                const std::lock_guard lock(m_mutex);
                ++m_working;
            }
            try {
                m_workers.emplace_back([this, source = std::move(source)] { Work(*source); });
            } catch (const std::system_error&) {
                const std::lock_guard lock(m_mutex);
                --m_working;
                break;
            }
        }
    }

    // Whether any thread started to make the passwords.
    bool Started() const { return !m_workers.empty(); }

    // Stops the workers however the run ends: a stopped or failed run leaves no thread behind.
    ~ParallelStream()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    // The lines written, all of them unless every thread failed.
    std::int64_t Run(const TextSink& sink, const ProgressHook& progress)
    {
        std::int64_t written = 0;
        while (written < m_options.Count) {
            Full full;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_full.empty() || m_working == 0; });
                if (m_full.empty())
                    return written;
                full = std::move(m_full.front());
                m_full.pop_front();
            }
            sink(std::string_view(full.Bytes.data(), full.Size));
            written += full.Lines;
            {
                const std::lock_guard lock(m_mutex);
                m_free.push_back(std::move(full.Bytes));
            }
            m_changed.notify_all();
            if (progress)
                progress(written);
        }
        return written;
    }

private:
    struct Full
    {
        std::string Bytes;
        std::size_t Size = 0;
        std::int64_t Lines = 0;
    };

    void Work(RandomSource& random)
    {
        KeepStopSignalsAway();
        std::string scratch;
        try {
            for (;;) {
                const std::int64_t first = m_claimed.fetch_add(m_perPiece);
                if (first >= m_options.Count)
                    break;
                std::string bytes;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return !m_free.empty() || m_stop; });
                    if (m_stop)
                        break;
                    bytes = std::move(m_free.back());
                    m_free.pop_back();
                }
                const std::int64_t lines = std::min(m_perPiece, m_options.Count - first);
                const auto size = static_cast<std::size_t>(
                    FillLines(m_maker, m_encoder, random, lines, bytes.data(), scratch) -
                    bytes.data());
                {
                    const std::lock_guard lock(m_mutex);
                    m_full.push_back({std::move(bytes), size, lines});
                }
                m_changed.notify_all();
            }
        } catch (...) {
            // Its claimed lines are made by the others or by the caller's thread.
        }
        {
            const std::lock_guard lock(m_mutex);
            --m_working;
        }
        m_changed.notify_all();
    }

    const GeneratorOptions& m_options;
    const PasswordMaker& m_maker;
    const LineEncoder m_encoder;
    const std::size_t m_maxLine;
    const std::int64_t m_perPiece;
    std::atomic<std::int64_t> m_claimed{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_free;
    std::deque<Full> m_full;
    int m_working = 0; // threads that have not ended
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

// Below this many passwords a run is over before threads would pay for themselves.
constexpr std::int64_t ParallelFrom = 200'000;

int ThreadsFor(const GeneratorOptions& options)
{
    if (options.Threads > 0)
        return options.Threads;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A piece of output filled in place and handed to the sink when the next line might not fit.
class Piece
{
public:
    Piece(const TextSink& sink, std::size_t maxLine)
        : m_sink(sink), m_bytes(std::max(PieceBytes, maxLine), '\0'), m_maxLine(maxLine)
    {
    }

    // Room for one more line.
    void Reserve()
    {
        if (m_fill + m_maxLine > m_bytes.size())
            Flush();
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

// Passphrases: words in UTF-8, or in Windows-1251 for the window's file (which the options
// checked they can be).
std::int64_t WritePhrases(const GeneratorOptions& options, RandomSource& random,
                          const TextSink& sink, const ProgressHook& progress)
{
    const WordList& words = WordsOf(options);
    const bool windows = options.Format == TextFormat::Windows;
    const auto phrase = [&] {
        std::string text = MakePassphrase(words, options.Phrase, random);
        return windows ? Cp1251::Encode(QString::fromUtf8(text)) : text;
    };
    const char* const end = windows ? "\r\n" : "\n";
    std::string piece;
    const auto add = [&](std::string_view line, std::int64_t made) {
        piece += line;
        piece += end;
        if (piece.size() >= PieceBytes) {
            sink(piece);
            piece.clear();
            if (progress)
                progress(made);
        }
    };
    if (!options.RemoveDuplicates) {
        for (std::int64_t i = 0; i < options.Count; ++i)
            add(phrase(), i + 1);
        if (!piece.empty())
            sink(piece);
        return 0;
    }
    PasswordList list;
    for (std::int64_t i = 0; i < options.Count; ++i) {
        if (progress && i % ProgressStep == 0)
            progress(i);
        list.Append(phrase());
    }
    const auto removed = static_cast<std::int64_t>(list.RemoveDuplicates());
    for (std::size_t i = 0; i < list.Count(); ++i)
        add(list.At(i), options.Count);
    if (!piece.empty())
        sink(piece);
    return removed;
}

} // namespace

std::int64_t WritePasswords(const GeneratorOptions& options, RandomSource& random,
                            const TextSink& sink, const ProgressHook& progress,
                            const RandomFactory& sources)
{
    if (options.UsePhrases)
        return WritePhrases(options, random, sink, progress);
    const PasswordMaker maker =
        options.Rules ? PasswordMaker(options.Rules) : PasswordMaker(options.Settings);
    if (maker.NothingToDraw())
        throw Failure(FailureKind::NothingToDraw);
    if (options.RemoveDuplicates)
        return KeepAndRemove(options, maker, random, sink, progress);
    const int threads = ThreadsFor(options);
    if (sources && threads > 1 && options.Count >= ParallelFrom) {
        // The random source's shared state is set up here, by one thread: set up by several at
        // once under a memory limit, it could be left half made for the others to crash on.
        random.Below(2);
        std::int64_t written = 0;
        {
            ParallelStream parallel(options, maker, sources, threads);
            if (parallel.Started())
                written = parallel.Run(sink, progress);
        } // the threads' stacks and pieces are given back before the caller goes on alone
        Stream(options, maker, random, sink, progress, written);
        return 0;
    }
    Stream(options, maker, random, sink, progress);
    return 0;
}
