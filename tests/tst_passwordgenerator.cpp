/*
 * Checks password generation from settings: the length, block layout and score of the result, the
 * refusals, and the quality of the random draws behind it. Tests of exact output use SeededRandom,
 * whose draws repeat for a seed, while SystemRandom is tested by statistics and across a fork. Two
 * of the tests run GeneratePassword and PasswordMaker side by side from equal seeds, so the two
 * must take the same draws in the same order. The statistical checks allow six standard
 * deviations, which makes a chance failure very rare.
 */
#include "charactersets.h"
#include "failuretext.h"
#include "forkedchild.h"
#include "generationsettings.h"
#include "passwordgenerator.h"
#include "randomsource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <QTest>

// Lets settings be a column type in the data tables. It has to stand outside any namespace, after
// the type's definition.
Q_DECLARE_METATYPE(GenerationSettings)

class TestPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void blockSizesBelowOne_data();
    void blockSizesBelowOne();
    void noSet_data();
    void noSet();
    void tooLong_data();
    void tooLong();
    void seededIsReproducible();
    void charactersComeFromThePool();
    void distributionFollowsSlots_data();
    void distributionFollowsSlots();
    void belowIsUnbiased_data();
    void belowIsUnbiased();
    void forkedChildDrawsAfresh_data();
    void forkedChildDrawsAfresh();
    void makerMatchesGeneratePassword_data();
    void makerMatchesGeneratePassword();
    void poolFollowsChangedSettings_data();
    void poolFollowsChangedSettings();
};

namespace {

// Leaves the other fields at their defaults, so the default character sets stay ticked.
GenerationSettings Segmented(int blocks, int blockLength)
{
    GenerationSettings s;
    s.Segmented = true;
    s.BlockCount = blocks;
    s.BlockLength = blockLength;
    return s;
}

// Turns off four sets and then turns on the one named by the member pointer. The Cyrillic and
// custom flags aren't touched, so this relies on their being off by default.
GenerationSettings Only(bool GenerationSettings::*field)
{
    GenerationSettings s;
    s.UseDigits = s.UseLatinLower = s.UseLatinUpper = s.UseSymbols = false;
    s.*field = true;
    return s;
}

// Says whether every hyphen-separated position that the layout puts between blocks holds one.
bool HasBlockLayout(const std::string& password, int blocks, int blockLength)
{
    // Blocks and the hyphens between them: 4 blocks of 4 give 16 + 3 = 19.
    if (static_cast<int>(password.size()) != blocks * blockLength + blocks - 1)
        return false;
    // Separators stand at b * (blockLength + 1) - 1, which is 4, 9 and 14 for 4 blocks of 4.
    // Hyphens elsewhere are not an error, since the symbols drawn can include one.
    for (int b = 1; b < blocks; ++b)
        if (password[b * (blockLength + 1) - 1] != '-')
            return false;
    return true;
}

} // namespace

void TestPasswordGenerator::layout_data()
{
    QTest::addColumn<GenerationSettings>("settings");
    QTest::addColumn<int>("length");
    // The expected scores are the length times the number of built-in sets ticked, with separators
    // counted: four sets give 19 * 4 = 76 for 4 blocks of 4, and six sets give 32 * 6 = 192. The
    // custom set adds nothing.
    QTest::addColumn<int>("score");

    QTest::newRow("defaults") << GenerationSettings() << 10 << 40;
    GenerationSettings all;
    all.UseCyrillicLower = all.UseCyrillicUpper = true;
    all.Length = 32;
    QTest::newRow("all built-in, 32") << all << 32 << 192;
    QTest::newRow("segmented 4x4") << Segmented(4, 4) << 19 << 76;
    QTest::newRow("segmented 2x1") << Segmented(2, 1) << 3 << 12;
    QTest::newRow("segmented 3x32") << Segmented(3, 32) << 98 << 392;
    GenerationSettings custom = Only(&GenerationSettings::UseCustom);
    custom.CustomText = "ab";
    QTest::newRow("custom only scores 0") << custom << 10 << 0;
    GenerationSettings length40;
    length40.Length = 40;
    QTest::newRow("typed length beyond range") << length40 << 40 << 160;
    GenerationSettings zero;
    zero.Length = 0;
    QTest::newRow("length 0 makes one") << zero << 1 << 4;
    GenerationSettings negative;
    negative.Length = -5;
    QTest::newRow("negative length makes one") << negative << 1 << 4;
    QTest::newRow("segmented target below 1 makes one") << Segmented(-1, 1) << 1 << 4;
    // Exactly the greatest length allowed; tooLong_data() starts one above it. The lambda is
    // called on the spot to build the settings within the row.
    QTest::newRow("million") << [] {
        GenerationSettings s;
        s.Length = 1'000'000;
        return s;
    }() << 1'000'000 << 4'000'000;
}

void TestPasswordGenerator::layout()
{
    QFETCH(GenerationSettings, settings);
    QFETCH(int, length);
    QFETCH(int, score);
    SeededRandom random(1);
    const GenerationResult result = GeneratePassword(settings, random);
    QVERIFY(!result.NoSetSelected);
    QCOMPARE(static_cast<int>(result.Password.size()), length);
    QCOMPARE(result.Score, score);
    // HasBlockLayout calculates with the sizes as given, so rows with a size below one, which the
    // generator raises, are left out here and have their own test.
    if (settings.Segmented && settings.BlockCount >= 2 && settings.BlockLength >= 1)
        QVERIFY2(HasBlockLayout(result.Password, settings.BlockCount, settings.BlockLength),
                 result.Password.c_str());
}

// Sizes below one count as one: 3 blocks of 0 come out as "d-d-d", and 0 blocks of 4 as the single
// block "dddd".
void TestPasswordGenerator::blockSizesBelowOne_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("blockLength");
    QTest::addColumn<QString>("shape"); // d: a drawn digit
    QTest::newRow("block length 0") << 3 << 0 << "d-d-d";
    QTest::newRow("negative block length") << 2 << -7 << "d-d";
    QTest::newRow("block count 0") << 0 << 4 << "dddd";
    QTest::newRow("negative block count") << -3 << 2 << "dd";
    QTest::newRow("both 0") << 0 << 0 << "d";
}

void TestPasswordGenerator::blockSizesBelowOne()
{
    QFETCH(int, blocks);
    QFETCH(int, blockLength);
    QFETCH(QString, shape);
    GenerationSettings settings = Segmented(blocks, blockLength);
    // With digits as the only set, a hyphen in the result can only be a separator, and the score
    // is one per character.
    settings.UseLatinLower = settings.UseLatinUpper = settings.UseSymbols = false;
    SeededRandom random(3);
    const GenerationResult result = GeneratePassword(settings, random);
    QString seen = QString::fromLatin1(result.Password);
    for (QChar& c : seen)
        if (c.isDigit())
            c = u'd';
    QCOMPARE(seen, shape);
    QCOMPARE(result.Score, static_cast<int>(shape.size()));
    // The length worked out in advance must agree with what was made, separators included.
    QCOMPARE(TargetLength(settings), static_cast<std::int64_t>(shape.size()));
}

void TestPasswordGenerator::noSet_data()
{
    QTest::addColumn<GenerationSettings>("settings");
    GenerationSettings none;
    none.UseDigits = none.UseLatinLower = none.UseLatinUpper = none.UseSymbols = false;
    none.CustomText = "abc"; // present but not ticked
    QTest::newRow("nothing ticked") << none;
    QTest::newRow("custom ticked, empty") << Only(&GenerationSettings::UseCustom);
    // This length is far over the limit. The missing set must be noticed first, or the call would
    // throw instead of returning NoSetSelected.
    GenerationSettings hugeButNothing = none;
    hugeButNothing.Length = 2'000'000'000;
    QTest::newRow("nothing ticked wins over length") << hugeButNothing;
}

void TestPasswordGenerator::noSet()
{
    QFETCH(GenerationSettings, settings);
    SeededRandom random(1);
    const GenerationResult result = GeneratePassword(settings, random);
    QVERIFY(result.NoSetSelected);
    QVERIFY(result.Password.empty());
    QCOMPARE(result.Score, 0);
}

void TestPasswordGenerator::tooLong_data()
{
    QTest::addColumn<GenerationSettings>("settings");
    GenerationSettings plain;
    plain.Length = 1'000'001;
    QTest::newRow("plain") << plain;
    // The true length is 999,999,999 * 32 + 999,999,998 = 32,999,999,966. Cut to a signed 32-bit
    // number it would be -1,359,738,402, which is under the limit, so the sum needs a wider type.
    QTest::newRow("segmented, 32-bit overflow") << Segmented(999'999'999, 32);
    // 500,001 characters and 500,000 hyphens make 1,000,001, one too many. The drawn characters
    // alone would pass, so the separators must be counted.
    QTest::newRow("segmented, just over") << Segmented(500'001, 1);
}

void TestPasswordGenerator::tooLong()
{
    QFETCH(GenerationSettings, settings);
    SeededRandom random(1);
    try {
        GeneratePassword(settings, random);
        QFAIL("a password over the limit was made");
    } catch (const Failure& failure) {
        // The text shown to the user has to name the limit, in plain digits without separators.
        QVERIFY2(FailureText(failure).contains(QStringLiteral("1000000")),
                 qPrintable(FailureText(failure)));
    }
}

void TestPasswordGenerator::seededIsReproducible()
{
    // Separate objects, because drawing moves a source on: the second must start from the seed and
    // not from where the first stopped.
    SeededRandom first(42), second(42), other(43);
    const GenerationSettings s = Segmented(4, 4);
    const std::string a = GeneratePassword(s, first).Password;
    QCOMPARE(GeneratePassword(s, second).Password, a);
    QVERIFY(GeneratePassword(s, other).Password != a);
    // std::mt19937 is fixed by the standard, so the passwords of a seed are the same everywhere.
    SeededRandom pinned(2024);
    // Pins the order of the pool and the way draws become characters. A change to either alters
    // this string, even if the passwords stay just as random.
    QCOMPARE(GeneratePassword(GenerationSettings(), pinned).Password, std::string("O^!%0P3,b}"));
}

void TestPasswordGenerator::charactersComeFromThePool()
{
    GenerationSettings s = Only(&GenerationSettings::UseCustom);
    s.CustomText = "ab";
    s.Length = 32;
    SystemRandom random;
    for (int i = 0; i < 100; ++i) {
        const std::string password = GeneratePassword(s, random).Password;
        QVERIFY2(password.find_first_not_of("ab") == std::string::npos, password.c_str());
    }
}

void TestPasswordGenerator::distributionFollowsSlots_data()
{
    QTest::addColumn<bool>("system");
    QTest::newRow("system source") << true;
    QTest::newRow("seeded source") << false;
}

void TestPasswordGenerator::distributionFollowsSlots()
{
    QFETCH(bool, system);
    SystemRandom systemRandom;
    SeededRandom seeded(7);
    // The cast gives both branches the common base type, so the reference binds to the chosen
    // source itself.
    RandomSource& random = system ? static_cast<RandomSource&>(systemRandom) : seeded;

    GenerationSettings s;
    s.Length = 32;
    std::array<long, 256> counts{};
    constexpr long passwords = 100'000; // 3.2 million draws
    // The range-based loop binds to a member of the temporary result, which keeps that result
    // alive until the loop ends. Reading the characters as unsigned char keeps the index into
    // counts from going negative.
    for (long i = 0; i < passwords; ++i)
        for (unsigned char c : GeneratePassword(s, random).Password)
            ++counts[c];

    const double draws = passwords * 32.0;
    // The default pool has 103 slots. Some characters fill two of them and are drawn twice as
    // often, while r and R have none.
    const double single = draws / 103.0;
    QCOMPARE(counts['r'], 0L);
    QCOMPARE(counts['R'], 0L);
    // Expected 31068 for a one-slot character (sd about 175) and twice that for a two-slot one.
    const auto near = [](long count, double expected) {
        // Six times the square root of the expected count: about 1058 either way for 31,068. A
        // character with one slot too many or too few falls far outside that.
        return std::abs(count - expected) < 6 * std::sqrt(expected);
    };
    for (char c : std::string("aA0123456789"))
        QVERIFY2(near(counts[static_cast<unsigned char>(c)], 2 * single), &c);
    for (char c : std::string("bzBZ!{ -"))
        QVERIFY2(near(counts[static_cast<unsigned char>(c)], single), &c);
}

// To see the bias for 171, map a byte x to x * 171 / 256, rounded down: 0 and 1 give 0, 2 gives 1,
// 3 and 4 give 2, 5 gives 3. Even results come up twice as often as odd ones unless some draws are
// rejected.
void TestPasswordGenerator::belowIsUnbiased_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<uint>("n");
    // Each bound is about two thirds of a power of two, where the width of a draw is 2^8, 2^16
    // or 2^32: a multiply-shift without rejection then gives even results two times in three
    // instead of about one in two.
    QTest::newRow("system, byte draws") << true << false << 171u;
    QTest::newRow("system, byte draws, pool") << true << true << 171u;
    QTest::newRow("system, 16-bit draws") << true << false << 43691u;
    QTest::newRow("system, 16-bit draws, pool") << true << true << 43691u;
    // Only Below is tried at this size, as a pool with one byte per slot would take more than 2.8
    // billion bytes.
    QTest::newRow("system, 32-bit draws") << true << false << 2'863'311'531u;
    QTest::newRow("seeded") << false << false << 2'863'311'531u;
}

void TestPasswordGenerator::belowIsUnbiased()
{
    QFETCH(bool, system);
    QFETCH(bool, pick);
    QFETCH(uint, n);
    SystemRandom systemRandom;
    SeededRandom seeded(11);
    RandomSource& random = system ? static_cast<RandomSource&>(systemRandom) : seeded;

    constexpr int draws = 600'000;
    int even = 0;
    if (pick) {
        // A pool whose slots say whether their position is even.
        std::string pool(n, 'o');
        // Marks the even positions, so that counting the letter e in the output counts even draws.
        for (std::size_t i = 0; i < n; i += 2)
            pool[i] = 'e';
        std::string drawn(draws, '\0');
        // A run from a pool that needs no rejection first: what is kept from it must not carry
        // over.
        random.Pick(std::string(256, 'x'), drawn.data(), 1);
        random.Pick(pool, drawn.data(), drawn.size());
        even = static_cast<int>(std::count(drawn.begin(), drawn.end(), 'e'));
    } else {
        for (int i = 0; i < draws; ++i) {
            const std::uint32_t r = random.Below(n);
            QVERIFY(r < n);
            even += r % 2 == 0;
        }
    }
    // The share of even numbers below n, rounded up for an odd n: 86 of 171, or 0.503.
    const double p = double(n / 2 + n % 2) / n;
    const double expected = draws * p;
    // For 171 about 301,754 even results are expected, give or take 2,324. The bias this looks for
    // would give about 400,000.
    QVERIFY2(std::abs(even - expected) < 6 * std::sqrt(expected * (1 - p)),
             QByteArray::number(double(even) / draws).constData());
}

void TestPasswordGenerator::forkedChildDrawsAfresh_data()
{
    QTest::addColumn<bool>("filledBeforeFork");
    // Bytes read ahead by the parent must not become the child's passwords too.
    QTest::newRow("block filled before the fork") << true;
    // Nor may the library's generator hand both processes the same bytes after it.
    QTest::newRow("block filled after the fork") << false;
}

void TestPasswordGenerator::forkedChildDrawsAfresh()
{
    QFETCH(bool, filledBeforeFork);
    // Unavailable() returns the reason when there is no fork to test with, and a null pointer
    // otherwise.
    if (const char* why = ForkedChild::Unavailable())
        QSKIP(why);
    SystemRandom warmUp; // the library's generator is running before the fork in both rows
    warmUp.Below(2);
    // A second source that has drawn nothing yet, so the row decides whether its first draw comes
    // before or after the fork.
    SystemRandom random;
    // A pool with all 256 byte values in order, so what is picked shows the drawn values in full.
    std::string pool(256, '\0');
    for (int i = 0; i < 256; ++i)
        pool[i] = static_cast<char>(i);
    if (filledBeforeFork) {
        char first;
        random.Pick(pool, &first, 1);
    }

    // The child's draws change only its own copy of the source. The parent then draws from the
    // state it had at the fork, so a child that went on from that state would give the same 64
    // bytes.
    const std::string childDrawn = ForkedChild::Run([&random, &pool] {
        std::string drawn(64, '\0');
        random.Pick(pool, drawn.data(), drawn.size());
        return drawn;
    });
    std::string drawn(64, '\0');
    random.Pick(pool, drawn.data(), drawn.size());
    // Sizes are compared first, because an empty or short result from the child would also differ
    // and pass the last check without proving anything.
    QCOMPARE(childDrawn.size(), drawn.size());
    QVERIFY(childDrawn != drawn);
}

void TestPasswordGenerator::makerMatchesGeneratePassword_data()
{
    QTest::addColumn<GenerationSettings>("settings");
    QTest::newRow("defaults") << GenerationSettings();
    QTest::newRow("segmented 4x4") << Segmented(4, 4);
    QTest::newRow("segmented, block length 0") << Segmented(3, 0);
    GenerationSettings custom = Only(&GenerationSettings::UseCustom);
    custom.CustomText = "xyz";
    custom.Length = 0;
    QTest::newRow("custom, length 0") << custom;
}

void TestPasswordGenerator::makerMatchesGeneratePassword()
{
    // The maker is the batch's shortcut: from the same source it must give what a password at a
    // time gives.
    QFETCH(GenerationSettings, settings);
    SeededRandom one(5), batch(5);
    const PasswordMaker maker(settings);
    // Make fills a buffer of the caller's, which must have room for Length() characters. A Length
    // of 0 in the settings still gives a maker of length 1.
    std::string made(maker.Length(), '\0');
    // The two sources stay in step only while both sides use the same number of draws, so one
    // extra draw would spoil the passwords that follow.
    for (int i = 0; i < 50; ++i) {
        maker.Make(batch, made.data());
        QCOMPARE(made, GeneratePassword(settings, one).Password);
    }
}

void TestPasswordGenerator::poolFollowsChangedSettings_data()
{
    // Pairs of settings apart in one field that shapes the pool or what is asked of a password.
    QTest::addColumn<GenerationSettings>("before");
    QTest::addColumn<GenerationSettings>("after");
    GenerationSettings own = Only(&GenerationSettings::UseCustom);
    own.CustomText = "ab";
    own.Length = 24;
    // Captures own by reference, so a copy starts from what own holds at the time of the call. The
    // changes made to own between the rows depend on this.
    const auto changed = [&own](auto change) {
        GenerationSettings s = own;
        change(s);
        return s;
    };
    QTest::newRow("own text") << own << changed([](GenerationSettings& s) { s.CustomText = "cd"; });
    QTest::newRow("a set ticked") << own << changed([](GenerationSettings& s) {
        s.UseCustom = false;
        s.UseDigits = true;
    });
    QTest::newRow("exclusion") << own
                               << changed([](GenerationSettings& s) { s.ExcludedText = "a"; });
    own.CustomText = "0Oxy";
    QTest::newRow("look-alikes") << own
                                 << changed([](GenerationSettings& s) { s.ExcludeSimilar = true; });
    // Digits are ticked beside the custom set before the copy is made, so the two settings of this
    // row differ only in EverySet.
    own.CustomText = "ab";
    own.UseDigits = true;
    own.Length = 2;
    QTest::newRow("every set") << own << changed([](GenerationSettings& s) { s.EverySet = true; });
}

void TestPasswordGenerator::poolFollowsChangedSettings()
{
    // The pool is kept between calls: the very next password after a change must be what a
    // maker of the new settings, which keeps nothing, makes from the same draws.
    QFETCH(GenerationSettings, before);
    QFETCH(GenerationSettings, after);
    // A source of its own for filling the kept pool, so that these calls use up no draws of the
    // two compared below.
    SeededRandom warm(3);
    for (int i = 0; i < 3; ++i)
        GeneratePassword(before, warm);
    SeededRandom cached(7), fresh(7);
    const PasswordMaker maker(after);
    std::string made(maker.Length(), '\0');
    // The first round shows whether the pool of the old settings was still used; the later ones
    // check the pool kept since then.
    for (int i = 0; i < 200; ++i) {
        maker.Make(fresh, made.data());
        QCOMPARE(GeneratePassword(after, cached).Password, made);
    }
}

// No widgets are used here, so this macro sets up only a QCoreApplication and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestPasswordGenerator)
#include "tst_passwordgenerator.moc"
