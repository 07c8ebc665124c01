#include "batchrun.h"
#include "failuretext.h"
#include "passwordlist.h"
#include "resourcelimits.h"

#include <algorithm>
#include <memory>
#include <QTest>
#include <unordered_set>
#include <vector>

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

class TestBatchRun : public QObject
{
    Q_OBJECT

private slots:
    void removeDuplicates_data();
    void removeDuplicates();
    void removeDuplicatesAtScale();
    void runMakesCountPasswords();
    void stopAfterK_data();
    void stopAfterK();
    void nothingDeliveredEndsTheRun();
    void failureResetsTheState();
    void listLimit_data();
    void listLimit();
    void fullListKeepsWhatWasMade();
    void outOfMemoryKeepsWhatWasMade();
    void noMemoryToRemoveDuplicatesKeepsTheList();
    void scopeClearsBatchActive();
};

namespace {

PasswordList ListOf(const Lines& lines)
{
    PasswordList list;
    for (const auto& line : lines)
        list.Append(line);
    return list;
}

Lines LinesOf(const PasswordList& list)
{
    Lines lines;
    for (std::size_t i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.At(i));
    return lines;
}

// A window stand-in that hands out passwords from a script and records what the run asked of it.
struct FakeWindow
{
    BatchState state;
    Lines script;
    std::size_t made = 0;
    int maximum = -1;
    std::vector<int> positions;
    int pumps = 0;
    std::function<void(FakeWindow&)> onPump;

    // The hooks capture this object by address, so it must stay in place and outlive the run. In
    // order they make a password, set the maximum, set the position and pump.
    BatchHooks Hooks()
    {
        return {[this] {
                    // The script starts over when used up: three entries and five calls give
                    // entries 0, 1, 2, 0, 1. An empty script would divide by zero.
                    state.LastBatchPassword = script[made++ % script.size()];
                    return true;
                },
                [this](int m) { maximum = m; }, [this](int p) { positions.push_back(p); },
                [this] {
                    ++pumps;
                    if (onPump)
                        onPump(*this);
                }};
    }
};

} // namespace

void TestBatchRun::removeDuplicates_data()
{
    QTest::addColumn<Lines>("input");
    QTest::addColumn<Lines>("expected");
    // The A at index 0 and the B at index 1 go because each comes again later; what stays is in
    // the order of the last occurrences.
    QTest::newRow("last occurrence kept") << Lines{"A", "B", "A", "C", "B"} << Lines{"A", "C", "B"};
    QTest::newRow("no repeats") << Lines{"x", "y", "z"} << Lines{"x", "y", "z"};
    QTest::newRow("all equal") << Lines{"q", "q", "q", "q"} << Lines{"q"};
    QTest::newRow("case sensitive") << Lines{"ab", "AB", "aB"} << Lines{"ab", "AB", "aB"};
    QTest::newRow("prefixes differ") << Lines{"ab", "a", "abc", "a"} << Lines{"ab", "abc", "a"};
    QTest::newRow("empty entries") << Lines{"", "x", ""} << Lines{"x", ""};
    QTest::newRow("single") << Lines{"only"} << Lines{"only"};
    QTest::newRow("empty list") << Lines{} << Lines{};
}

void TestBatchRun::removeDuplicates()
{
    QFETCH(Lines, input);
    QFETCH(Lines, expected);
    PasswordList list = ListOf(input);
    QCOMPARE(list.RemoveDuplicates(), input.size() - expected.size());
    QCOMPARE(LinesOf(list), expected);
}

void TestBatchRun::removeDuplicatesAtScale()
{
    // Enough entries that the table's probe runs collide and wrap; a quarter of them repeat.
    PasswordList list;
    Lines input;
    for (int i = 0; i < 200'000; ++i) {
        // 7919 shares no factor with 150,000, so the first 150,000 values all differ and the last
        // 50,000 repeat the first 50,000.
        input.push_back(std::to_string(std::int64_t{i} * 7919 % 150'000));
        list.Append(input.back());
    }
    Lines reference;
    std::unordered_set<std::string> seen;
    // Read from the back, the first sight of a value is its last occurrence. That collects the
    // reference in reverse, hence the reversal after the loop.
    for (auto it = input.rbegin(); it != input.rend(); ++it)
        if (seen.insert(*it).second)
            reference.push_back(*it);
    std::reverse(reference.begin(), reference.end());
    QCOMPARE(reference.size(), 150'000u);
    QCOMPARE(list.RemoveDuplicates(), 50'000u);
    QCOMPARE(LinesOf(list), reference);
}

void TestBatchRun::runMakesCountPasswords()
{
    FakeWindow window;
    window.script = {"p1", "p2", "p1"};
    const BatchOutcome outcome = BatchRun(window.state, 5, false, window.Hooks());
    QCOMPARE(LinesOf(outcome.List), (Lines{"p1", "p2", "p1", "p1", "p2"}));
    QCOMPARE(outcome.RemovedDuplicates, 0u);
    QCOMPARE(window.maximum, 5);
    QCOMPARE(window.positions, (std::vector<int>{1, 2, 3, 4, 5}));
    QCOMPARE(window.pumps, 5);
    QVERIFY(window.state.BatchActive); // the output step clears it
}

void TestBatchRun::stopAfterK_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("removeDuplicates");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("removed");
    QTest::newRow("stop after 1") << 1 << false << 1 << 0;
    QTest::newRow("stop after 4") << 4 << false << 4 << 0;
    // The run makes a, b, a, b; removal leaves two and reports two, so a stopped run still has its
    // duplicates removed.
    QTest::newRow("stop after 4, duplicates removed") << 4 << true << 2 << 2;
}

void TestBatchRun::stopAfterK()
{
    QFETCH(int, k);
    QFETCH(bool, removeDuplicates);
    QFETCH(int, listed);
    QFETCH(int, removed);
    FakeWindow window;
    window.script = {"a", "b"};
    window.state.StopRequested = true; // left over from an earlier run: cleared at the start
    // The request comes during pump k, and the run must notice it before making another password,
    // so exactly k are made.
    window.onPump = [k](FakeWindow& w) {
        if (w.pumps == k)
            w.state.StopRequested = true;
    };
    const BatchOutcome outcome = BatchRun(window.state, 100, removeDuplicates, window.Hooks());
    QCOMPARE(static_cast<int>(outcome.List.Count()), listed);
    QCOMPARE(static_cast<int>(outcome.RemovedDuplicates), removed);
    QCOMPARE(window.made, static_cast<std::size_t>(k));
}

void TestBatchRun::nothingDeliveredEndsTheRun()
{
    BatchState state;
    state.LastBatchPassword = "stale";
    int calls = 0;
    int pumps = 0;
    // The comma expression stores the password and then yields true. The third call yields false
    // and leaves the state as it was, so it may add neither a list entry nor a pump.
    const BatchHooks hooks{
        [&] { return ++calls < 3 ? (state.LastBatchPassword = "ok", true) : false; }, [](int) {},
        [](int) {},
        [&] {
            ++pumps;
        }};
    const BatchOutcome outcome = BatchRun(state, 10, false, hooks);
    QCOMPARE(calls, 3);
    QCOMPARE(LinesOf(outcome.List), (Lines{"ok", "ok"}));
    QCOMPARE(pumps, 2);
}

void TestBatchRun::failureResetsTheState()
{
    FakeWindow window;
    window.script = {"x"};
    // Thrown from inside a hook, the failure must reach the caller with BatchActive cleared on the
    // way, since no outcome comes back for an output step to finish with.
    window.onPump = [](FakeWindow& w) {
        if (w.pumps == 3)
            throw Failure(FailureKind::StreamWriteError);
    };
    QVERIFY_THROWS_EXCEPTION(Failure, BatchRun(window.state, 10, true, window.Hooks()));
    QVERIFY(!window.state.BatchActive);
}

void TestBatchRun::listLimit_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("fits");
    // The limit is 4,294,967,295 bytes and may be reached: 858,993,459 passwords of 5 bytes fill
    // it exactly, and one more makes 4,294,967,300.
    QTest::newRow("exactly 4 GB") << qint64(4294967295 / 5) << qint64(5) << true;
    QTest::newRow("one byte over") << qint64(4294967295 / 5 + 1) << qint64(5) << false;
    QTest::newRow("longest passwords, fits") << qint64(4294) << qint64(999998) << true;
    QTest::newRow("longest passwords, over") << qint64(4295) << qint64(999998) << false;
    QTest::newRow("largest count, short") << qint64(999999999) << qint64(4) << true;
    QTest::newRow("largest count, long") << qint64(999999999) << qint64(32) << false;
    QTest::newRow("product past 64 bits") << qint64(1) << (qint64(1) << 62) << false;
}

void TestBatchRun::listLimit()
{
    QFETCH(qint64, count);
    QFETCH(qint64, length);
    QFETCH(bool, fits);
    QCOMPARE(PasswordList::Fits(count, length), fits);
}

void TestBatchRun::fullListKeepsWhatWasMade()
{
    FakeWindow window;
    window.script = {"0123456789"};
    // Three passwords of 10 bytes take 30 of the 35; a fourth would need 40, so it is neither
    // listed nor pumped.
    const BatchOutcome outcome = BatchRun(window.state, 100, false, window.Hooks(), 35);
    QCOMPARE(outcome.CutShort, BatchOutcome::Cut::ListFull);
    QCOMPARE(outcome.List.Count(), 3u);
    QCOMPARE(outcome.List.At(2), "0123456789");
    QCOMPARE(window.pumps, 3);
    QVERIFY(window.state.BatchActive); // the output step still runs

    // Filled exactly, the list still ends the run at the next password.
    FakeWindow exact;
    exact.script = {"01234"};
    const BatchOutcome filled = BatchRun(exact.state, 100, true, exact.Hooks(), 35);
    QCOMPARE(filled.List.Count(), 1u); // seven equal passwords, six removed
    QCOMPARE(filled.RemovedDuplicates, 6u);
    QCOMPARE(filled.CutShort, BatchOutcome::Cut::ListFull);
}

void TestBatchRun::outOfMemoryKeepsWhatWasMade()
{
    if (const char* why = MemoryLimit::Unavailable())
        QSKIP(why);
    FakeWindow window;
    window.script = {std::string(1'000'000, 'x')};
    // A last character unlike the rest makes a copy that was cut short or shifted show in the
    // comparison below.
    window.script.front().back() = 'y';
    BatchOutcome outcome(PasswordList::MaxBytes);
    {
        // 256 MiB hold at most 268 passwords of a million bytes, far fewer than the 100,000 asked
        // for; hence the upper bound of 300 below.
        const MemoryLimit limit(256 << 20);
        QVERIFY(limit.Ok());
        outcome = BatchRun(window.state, 100'000, false, window.Hooks());
    }
    QCOMPARE(outcome.CutShort, BatchOutcome::Cut::OutOfMemory);
    QVERIFY(outcome.List.Count() > 10);
    QVERIFY(outcome.List.Count() < 300);
    QCOMPARE(std::size_t(window.pumps), outcome.List.Count());
    QCOMPARE(outcome.List.At(outcome.List.Count() - 1), window.script.front());
    QVERIFY(window.state.BatchActive);
}

void TestBatchRun::noMemoryToRemoveDuplicatesKeepsTheList()
{
    if (const char* why = MemoryLimit::Unavailable())
        QSKIP(why);
    // Enough entries that a table of even four bytes for each, 16,000,000 bytes, would not fit in
    // the 8 MiB set below.
    constexpr int Count = 4'000'000;
    FakeWindow window;
    window.script = {"aa", "bb", "aa"};
    // Held out here so that the limit set inside the callback lasts through the duplicate removal,
    // until the reset after the run.
    std::unique_ptr<MemoryLimit> limit;
    // After the last password, before the removal: no room for its table.
    window.onPump = [&](FakeWindow& w) {
        if (w.pumps == Count)
            limit = std::make_unique<MemoryLimit>(8 << 20);
    };
    const BatchOutcome outcome = BatchRun(window.state, Count, true, window.Hooks());
    limit.reset();
    // Every password was made, so the run does not count as cut short; the failed removal is
    // reported by DuplicatesKept alone.
    QCOMPARE(outcome.CutShort, BatchOutcome::Cut::None);
    QVERIFY(outcome.DuplicatesKept);
    QCOMPARE(outcome.RemovedDuplicates, 0u);
    QCOMPARE(outcome.List.Count(), std::size_t(Count));
    QCOMPARE(outcome.List.At(Count - 1), window.script[(Count - 1) % 3]);
}

void TestBatchRun::scopeClearsBatchActive()
{
    BatchState state;
    try {
        // The flag is set after the scope is built, so it is the scope's destructor, run as the
        // exception unwinds, that has to clear it.
        BatchScope scope(state);
        state.BatchActive = true;
        throw Failure(FailureKind::StreamWriteError);
    } catch (const Failure&) {
    }
    QVERIFY(!state.BatchActive);
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
