#include "batchrun.h"
#include "failure.h"
#include "passwordlist.h"

#include <algorithm>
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
    void outOfMemoryBecomesFailure();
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

    BatchHooks Hooks()
    {
        return {[this] {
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
        input.push_back(std::to_string(std::int64_t{i} * 7919 % 150'000));
        list.Append(input.back());
    }
    Lines reference;
    std::unordered_set<std::string> seen;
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
    window.onPump = [](FakeWindow& w) {
        if (w.pumps == 3)
            throw Failure("boom");
    };
    QVERIFY_THROWS_EXCEPTION(Failure, BatchRun(window.state, 10, true, window.Hooks()));
    QVERIFY(!window.state.BatchActive);
}

void TestBatchRun::outOfMemoryBecomesFailure()
{
    BatchState state;
    const BatchHooks hooks{[]() -> bool { throw std::bad_alloc(); }, [](int) {}, [](int) {},
                           [] {
                           }};
    try {
        BatchRun(state, 3, false, hooks);
        QFAIL("no failure");
    } catch (const Failure& failure) {
        QVERIFY(QString::fromUtf8(failure.what()).contains(QStringLiteral("памяти")));
    }
    QVERIFY(!state.BatchActive);
}

void TestBatchRun::scopeClearsBatchActive()
{
    BatchState state;
    try {
        BatchScope scope(state);
        state.BatchActive = true;
        throw Failure("output failed");
    } catch (const Failure&) {
    }
    QVERIFY(!state.BatchActive);
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
