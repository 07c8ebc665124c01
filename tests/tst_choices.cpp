// What a user chooses beyond the window's sets: exclusions, every set, passphrases, and the
// entropy reported for each. Every drawn choice is checked for bias by chi-square.
#include "charactersets.h"
#include "cp1251.h"
#include "entropy.h"
#include "failuretext.h"
#include "generationsettings.h"
#include "options.h"
#include "passphrase.h"
#include "passwordgenerator.h"
#include "pool.h"
#include "randomsource.h"

#include "chisquare.h"

#include <cmath>
#include <map>
#include <QTest>

// Each test slot with a matching _data slot runs once for each row that slot adds; effList has no
// rows and runs once. The statistical tests work out the expected shares from the pool or the word
// list on their own, draw many times from the system's random source, and leave the verdict to
// Uniform, which fills a report that is shown on failure. The refusal tests compare whole
// messages, so a reworded message has to be changed here too.
class TestChoices : public QObject
{
    Q_OBJECT

private slots:
    void exclusions_data();
    void exclusions();
    void everySet_data();
    void everySet();
    void everySetRefused_data();
    void everySetRefused();
    void entropy_data();
    void entropy();
    void wordListRefused_data();
    void wordListRefused();
    void wordListAsWritten_data();
    void wordListAsWritten();
    void effList();
    void phraseEntropy_data();
    void phraseEntropy();
    void phraseChoices_data();
    void phraseChoices();
};

namespace {

// Rows are written as command-line arguments and go through the real parser, so a test sees the
// settings a user would get. A helper cannot end the calling test slot, so arguments that do not
// parse, or that ask for something other than generating, stop the whole test program through
// qFatal.
GenerationSettings SettingsOf(const QStringList& args)
{
    const CommandLine command = ParseCommandLine(args);
    if (command.What != CommandLine::Action::Generate)
        qFatal("arguments did not parse: %s", qPrintable(command.Error));
    return command.Options.Settings;
}

// Every password of the given length over the pool's characters that meets the rule, with its
// probability under drawing again until it does.
std::map<std::string, double> Qualifying(const GenerationSettings& s, std::size_t length)
{
    // The result is built by listing texts, not by calling the generator, so a mistake in the
    // drawing code cannot hide in the expected values.
    const ComposedPool pool = ComposePool(s);
    std::map<char, double> weight;
    // A character adds its share once for each slot it holds. In a pool of a, a, q, z the letter a
    // weighs 2/4 and q and z 1/4 each.
    for (char c : pool.Slots)
        weight[c] += 1.0 / static_cast<double>(pool.Slots.size());
    const SetMasks masks = MasksOf(pool);
    // One bit for each set of the pool: two sets give (1 << 2) - 1 = 3, and a password qualifies
    // when its characters together light both bits.
    const unsigned full = (1u << pool.Sets.size()) - 1;
    std::map<std::string, double> all{{std::string(), 1.0}};
    // Each round makes the texts one character longer, so the map grows to the number of distinct
    // characters raised to the length: 12 characters at length 3 make 1,728 texts. Rows of
    // everySet_data have to stay short for this reason. A text and its next character form a key
    // that comes up once, so plain assignment loses nothing.
    for (std::size_t i = 0; i < length; ++i) {
        std::map<std::string, double> longer;
        for (const auto& [text, p] : all)
            for (const auto& [c, w] : weight)
                longer[text + c] = p * w;
        all = std::move(longer);
    }
    // Drawing again until the rule is met keeps the proportions between qualifying texts. Their
    // shares are therefore the plain ones divided by the total share of the texts that qualify.
    std::map<std::string, double> kept;
    double mass = 0;
    for (const auto& [text, p] : all) {
        unsigned seen = 0;
        // A character that belongs to two sets lights both bits at once. The cast to unsigned char
        // matters because Windows-1251 letters lie above 0x7F and would index below zero where
        // char is signed.
        for (char c : text)
            seen |= masks[static_cast<unsigned char>(c)];
        if (!s.EverySet || seen == full) {
            kept[text] = p;
            mass += p;
        }
    }
    // If nothing qualifies, mass stays 0, but kept is then empty too and no division takes place;
    // the caller checks for the empty map.
    for (auto& [text, p] : kept)
        p /= mass;
    return kept;
}

// Sums -p·log2(p): four equally likely texts give 2 bits. Each share must be above zero, since 0
// times the logarithm of 0 is not a number; the maps made here hold only texts that some draw
// produces.
double Shannon(const std::map<std::string, double>& distribution)
{
    double bits = 0;
    for (const auto& [text, p] : distribution)
        bits -= p * std::log2(p);
    return bits;
}

// Puts two pools into the same order so that they compare as bags of characters. Repeats are kept,
// so a doubled slot that became single still shows as a difference.
QString Sorted(QString text)
{
    std::sort(text.begin(), text.end());
    return text;
}

} // namespace

void TestChoices::exclusions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("pool"); // every slot of the pool, in any order

    // The built-in lower case holds a twice, r not at all.
    QTest::newRow("exclude keeps the doubled a")
        << QStringList{"--no-digits", "--no-upper", "--no-symbols", "-x", "bcdefghijklmnopstuvwxy"}
        << "aaqz";
    // Doubling in the user's own set counts as in the built-in ones: a, typed twice, keeps two
    // slots after b and € are gone.
    QTest::newRow("exclude reaches the own set")
        << QStringList{"--only", "aabc€", "-x", "b€"} << "aac";
    QTest::newRow("exclude a digit keeps the other digits doubled")
        << QStringList{"--no-lower", "--no-upper", "--no-symbols", "-x", "02468"} << "1133557799";
    // Of the digits only 3, 4 and 7 remain, each still in two slots, because the other seven have
    // a partner among the letters or symbols of this pool.
    QTest::newRow("look-alikes within Latin, digits and symbols")
        << QStringList{"--exclude-similar"}
        << Sorted(QStringLiteral("334477") + "abcdefhijkmnopastwxyz" + "ACDEFHJKLMNPQATUVWXY" +
                  R"(!@#$%^&*()+\=<>/? ][}{)");
    // A look-alike is dropped only when another member of its group is in the pool as well. With
    // digits alone no group has two members present, so all twenty slots stay.
    QTest::newRow("a digit alone is no look-alike")
        << QStringList{"--no-lower", "--no-upper", "--no-symbols", "--exclude-similar"}
        << "00112233445566778899";
    QTest::newRow("Latin and Cyrillic lower case")
        << QStringList{"--no-digits", "--no-upper", "--no-symbols", "--cyrillic-lower",
                       "--exclude-similar"}
        << Sorted(QStringLiteral("dfghijklmnqstwz") + QStringLiteral("бвгджзклмнптфцчыэюя"));
    QTest::newRow("Latin and Cyrillic upper case with digits")
        << QStringList{"--no-lower", "--no-symbols", "--cyrillic-upper", "--exclude-similar"}
        << Sorted(QStringLiteral("7799") + "DFJLNQUVW" + QStringLiteral("БГДЖЛПФЦЫЭЮЯ"));
    QTest::newRow("within Cyrillic")
        << QStringList{"--no-digits",  "--no-lower",       "--no-upper",
                       "--no-symbols", "--cyrillic-lower", "--exclude-similar"}
        << QStringLiteral("абвгджзклмнопрстуфхцчыэюя");
    // G and б are each confused with 6 but not with each other. Without 6 in the pool there is no
    // pair to drop; the next row adds 6, and then all three go and only x is left.
    QTest::newRow("a character in two groups: its look-alikes do not look alike")
        << QStringList{"--only", QStringLiteral("Gбx"), "--exclude-similar"}
        << QStringLiteral("Gбx");
    QTest::newRow("a character in two groups goes with either")
        << QStringList{"--only", QStringLiteral("6Gбx"), "--exclude-similar"} << "x";
    // The own set and the digits are weighed as one pool: З takes 3 with it and б takes 6, which
    // also removes both slots of each digit in the digits' set.
    QTest::newRow("3 and З, 6 and б")
        << QStringList{"--only", QStringLiteral("36бЗ"), "--exclude-similar", "--digits"}
        << "0011224455778899";
    // In the other order 0 and O would go as a pair and leave nothing to draw from.
    QTest::newRow("exclusion before look-alikes: O gone, 0 stays")
        << QStringList{"--only", "0O", "-x", "O", "--exclude-similar"} << "0";
}

void TestChoices::exclusions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, pool);
    const GenerationSettings settings = SettingsOf(args);
    // The slots are compared exactly before any drawing, so a wrong pool is reported as such and
    // not as a statistical bias.
    QCOMPARE(Sorted(Cp1251::Decode(ComposePool(settings).Slots)), Sorted(pool));

    // The expected share comes from the row's own text: each appearance adds one part, so a in
    // "aaqz" is expected in half of the places.
    std::map<QChar, double> expected;
    for (QChar c : pool)
        expected[c] += 1.0 / static_cast<double>(pool.size());
    std::map<QChar, std::int64_t> observed;
    const PasswordMaker maker(settings);
    SystemRandom random;
    constexpr int Passwords = 20'000;
    // Make receives only a pointer, so the buffer must already have the full length of a password.
    // It is reused for each draw.
    std::string password(maker.Length(), '\0');
    for (int i = 0; i < Passwords; ++i) {
        maker.Make(random, password.data());
        for (QChar c : Cp1251::Decode(password))
            ++observed[c];
    }
    // The total is counted in characters, not passwords: 20,000 passwords of 10 characters are
    // 200,000 observations.
    QString report;
    QVERIFY2(
        Uniform(expected, observed, Passwords * static_cast<std::int64_t>(maker.Length()), report),
        qPrintable(report));
}

void TestChoices::everySet_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("digits and an own set, 3 characters")
        << QStringList{"--only", "ab", "--digits", "-l", "3", "--every-set"};
    // 1 belongs to both sets: a password of it alone qualifies.
    QTest::newRow("overlapping sets, 1 character")
        << QStringList{"--only", "a1", "--digits", "-l", "1", "--every-set"};
    // Eleven distinct characters make 121 texts of two, and 39 qualify: 21 contain the 1 that
    // serves both sets, and 18 pair a with one of the other nine digits.
    QTest::newRow("overlapping sets, 2 characters")
        << QStringList{"--only", "a1", "--digits", "-l", "2", "--every-set"};
    // Three places for three sets that share no character leave no spare place, so each character
    // must come from a different set. The exclusions cut the digits to 0 and 1 and keep the number
    // of texts small enough to list.
    QTest::newRow("three sets in 3 characters, exclusions") << QStringList{
        "--only", "xyz", "--digits",   "--upper", "-x", "23456789CDEFGHIJKLMNOPQRSTUVWXYZ",
        "-l",     "3",   "--every-set"};
    // A hyphen between blocks is no symbol: "a-a" must not pass for one.
    QTest::newRow("blocks: the hyphens count for no set")
        << QStringList{"--no-digits",
                       "--no-lower",
                       "--no-upper",
                       "-c",
                       "a",
                       "-x",
                       R"(@#$%^&*()_+|\=<>.,/?'; :"][}{)",
                       "--every-set",
                       "-b",
                       "2",
                       "-B",
                       "1"};
}

void TestChoices::everySet()
{
    // Drawing again until every set is there must give each qualifying password exactly its
    // share of plain drawing, and the entropy reported must be that distribution's.
    QFETCH(QStringList, args);
    const GenerationSettings settings = SettingsOf(args);
    const PasswordMaker maker(settings);
    // Only drawn characters are counted here, so the texts from Qualifying have no hyphens and
    // match the keys built below.
    const std::size_t drawn = DrawnCount(settings);
    const auto expected = Qualifying(settings, drawn);
    QVERIFY(!expected.empty());

    std::map<std::string, std::int64_t> observed;
    SystemRandom random;
    // On average 200 draws for each possible text keep the expected counts large enough for a
    // chi-square test. A row with few texts still gets 20,000 draws.
    const std::int64_t passwords = std::max<std::int64_t>(200 * expected.size(), 20'000);
    std::string password(maker.Length(), '\0');
    for (std::int64_t i = 0; i < passwords; ++i) {
        maker.Make(random, password.data());
        std::string key;
        // With blocks of length B, the places whose remainder by B + 1 is B hold the hyphens: 4, 9
        // and 14 for blocks of four. They are checked and left out of the key.
        for (std::size_t at = 0; at < password.size(); ++at)
            if (!settings.Segmented ||
                at % (settings.BlockLength + 1) != std::size_t(settings.BlockLength))
                key += password[at];
            else
                QCOMPARE(password[at], '-');
        ++observed[key];
    }
    QString report;
    QVERIFY2(Uniform(expected, observed, passwords, report), qPrintable(report));
    // The reported entropy and the sum over the listed texts are worked out in two different ways,
    // so the tolerance covers rounding alone.
    QVERIFY2(std::abs(PasswordEntropy(settings) - Shannon(expected)) < 1e-9,
             qPrintable(QString::number(PasswordEntropy(settings), 'g', 12) + " " +
                        QString::number(Shannon(expected), 'g', 12)));
}

void TestChoices::everySetRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("shorter than the sets") << QStringList{"--every-set", "-l", "3"}
                                           << "Чтобы в пароле был символ из каждого набора, нужно "
                                              "не меньше 4 символов, а в пароле их 3";
    // Three blocks of one are five characters long, but only three of them are drawn, and the four
    // default sets need four.
    QTest::newRow("blocks: the hyphens do not count")
        << QStringList{"--every-set", "-b", "3", "-B", "1"}
        << "Чтобы в пароле был символ из каждого набора, нужно не меньше 4 символов, а в пароле их "
           "3";
    // Here no length would help, so the message names the set that has become empty and does not
    // ask for a longer password.
    QTest::newRow("a set emptied by the exclusions")
        << QStringList{"--every-set", "-x", "0123456789"}
        << "В наборе «Цифры 0..9» не осталось символов после исключений: символа из каждого "
           "набора в пароле не будет";
    QTest::newRow("the own set emptied by the look-alikes")
        << QStringList{"--every-set", "-c", "0O", "--exclude-similar"}
        << "В наборе «Свой набор» не осталось символов после исключений: символа из каждого "
           "набора в пароле не будет";
}

void TestChoices::everySetRefused()
{
    // Where drawing again could never end, the engine refuses before the first draw.
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QCOMPARE(ParseCommandLine(args).Error, message);
    QStringList without = args;
    // The parser refuses these settings itself. To reach the engine the switch is taken out of the
    // arguments, and the flag is then set by hand on settings that parsed.
    without.removeAll(QStringLiteral("--every-set"));
    GenerationSettings settings = SettingsOf(without);
    settings.EverySet = true;
    try {
        SystemRandom random;
        GeneratePassword(settings, random);
        QFAIL("the window's generator drew a password that cannot exist");
    } catch (const Failure& failure) {
        // The engine must say the same as the parser did above, word for word, so both ways in
        // give the user one explanation.
        QCOMPARE(FailureText(failure), message);
    }
}

void TestChoices::entropy_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("bits");
    QTest::newRow("hexadecimal, 32 characters")
        << QStringList{"--only", "0123456789abcdef", "-l", "32"} << 128.0;
    // Each digit holds 2 of the 20 slots, which is an even choice among ten: 10 × 3.32, about 33.2
    // bits. Counting slots instead of characters would give 43.2.
    QTest::newRow("doubled digits weigh as one each")
        << QStringList{"--no-lower", "--no-upper", "--no-symbols", "-l", "10"}
        << 10 * std::log2(10.0);
    // Lower case: 24 letters once, a twice, of 26 slots.
    QTest::newRow("lower case, 8 characters")
        << QStringList{"--no-digits", "--no-upper", "--no-symbols", "-l", "8"}
        << 8 * (24 * std::log2(26.0) / 26 + 2.0 / 26 * std::log2(13.0));
    // Four blocks of four make 16 drawn characters at one bit each; the three hyphens are fixed
    // and carry nothing.
    QTest::newRow("blocks: hyphens add nothing")
        << QStringList{"--only", "01", "-b", "4", "-B", "4"} << 16.0;
    QTest::newRow("exclusions") << QStringList{"--only", "abcd", "-x", "cd", "-l", "7"} << 7.0;
}

void TestChoices::entropy()
{
    QFETCH(QStringList, args);
    QFETCH(double, bits);
    QVERIFY2(std::abs(PasswordEntropy(SettingsOf(args)) - bits) < 1e-9,
             qPrintable(QString::number(PasswordEntropy(SettingsOf(args)), 'g', 12)));
}

void TestChoices::wordListRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "список слов пуст";
    // The mark is dropped at the very start of the text only, which leaves nothing here; the next
    // row shows that further down it is refused like other unseen characters.
    QTest::newRow("a byte-order mark alone") << QByteArray("\xef\xbb\xbf") << "список слов пуст";
    QTest::newRow("a byte-order mark after the first line")
        << QByteArray("one\n\xef\xbb\xbftwo\n")
        << "список слов, строка 2: управляющий символ U+FEFF";
    QTest::newRow("a soft hyphen")
        << QByteArray("one\ntw\xc2\xado\n") << "список слов, строка 2: управляющий символ U+00AD";
    // The position counts bytes from 1 within the line, not within the whole text.
    QTest::newRow("not UTF-8") << QByteArray("one\ntw\xff\n")
                               << "список слов, строка 2: не текст UTF-8: байт 0xff в позиции 3";
    // 0xC0 could only begin an overlong form, so it is refused as the first byte itself.
    QTest::newRow("overlong UTF-8")
        << QByteArray("\xc0\xaf\n")
        << "список слов, строка 1: не текст UTF-8: байт 0xc0 в позиции 1";
    // 0xD0 opens a two-byte character whose second byte does not come, and the error points at the
    // byte that opened it.
    QTest::newRow("cut UTF-8 at the end")
        << QByteArray("ok\n\xd0") << "список слов, строка 2: не текст UTF-8: байт 0xd0 в позиции 1";
    QTest::newRow("duplicate") << QByteArray("one\ntwo\nthree\ntwo\n")
                               << "список слов, строка 4: слово «two» уже есть в строке 2";
    QTest::newRow("tab") << QByteArray("one\ttwo\n")
                         << "список слов, строка 1: управляющий символ U+0009";
    // Composed, the two ways of writing été are one word.
    QTest::newRow("a word composed and decomposed")
        << QByteArray("\xc3\xa9t\xc3\xa9\nzoo\ne\xcc\x81te\xcc\x81\n")
        << QStringLiteral("список слов, строка 3: слово «été» уже есть в строке 1");
    QTest::newRow("lines after blank ones keep their numbers")
        << QByteArray("cat\n\n  \r\ndog\n cat\n")
        << "список слов, строка 5: слово «cat» уже есть в строке 1";
    QTest::newRow("a word and the same with spaces")
        << QByteArray("alpha\nalpha \n")
        << "список слов, строка 2: слово «alpha» уже есть в строке 1";
    // The literal is cut in two because c is a hexadecimal digit: written together, \xa0c would be
    // read as one longer escape. The braille row below is cut before its b for the same reason.
    QTest::newRow("a no-break space inside a word")
        << QByteArray("ice\xc2\xa0"
                      "cream\n")
        << "список слов, строка 1: невидимый в слове символ U+00A0";
    QTest::newRow("an ideographic space inside a word")
        << QByteArray("one\ntwo\xe3\x80\x80three\n")
        << "список слов, строка 2: невидимый в слове символ U+3000";
    QTest::newRow("a blank braille pattern")
        << QByteArray("a\xe2\xa0\x80"
                      "b\n")
        << "список слов, строка 1: невидимый в слове символ U+2800";
    QTest::newRow("a variation selector")
        << QByteArray("a\xef\xb8\x8f\n")
        << "список слов, строка 1: невидимый в слове символ U+FE0F";
    // This character takes two UTF-16 units in a QString, yet it has to be named by its one code
    // point.
    QTest::newRow("a tag character outside the first plane")
        << QByteArray("a\xf3\xa0\x80\x81\n") << "список слов, строка 1: управляющий символ U+E0001";
    QTest::newRow("only blank lines") << QByteArray("\n  \n\r\n") << "список слов пуст";
    QTest::newRow("a word over a million characters")
        << QByteArray(1'000'001, 'a') + "\nb\n"
        << "список слов, строка 1: слово длиннее 1000000 символов";
}

void TestChoices::wordListAsWritten_data()
{
    // A list as people write one: spaces around a word and blank lines are how it was typed.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blank lines") << QByteArray("one\n\ntwo\r\n\r\n\nthree")
                                 << QStringList{"one", "two", "three"};
    // A no-break space and an em space are trimmed at the ends of a word, though inside a word the
    // no-break space is refused, as wordListRefused shows.
    QTest::newRow("spaces around words")
        << QByteArray("  alpha \n\tbeta\t\r\n\xc2\xa0gamma\xe2\x80\x83\n")
        << QStringList{"alpha", "beta", "gamma"};
    QTest::newRow("a line of spaces") << QByteArray("a\n     \nb\n") << QStringList{"a", "b"};
    QTest::newRow("a space inside stays")
        << QByteArray("ice cream\ntea\n") << QStringList{"ice cream", "tea"};
    QTest::newRow("decomposed, composed")
        << QByteArray("e\xcc\x81te\xcc\x81\n") << QStringList{QStringLiteral("été")};
    QTest::newRow("a byte-order mark and blank lines")
        << QByteArray("\xef\xbb\xbf\n\nword\nother") << QStringList{"word", "other"};
}

void TestChoices::wordListAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, words);
    const WordList list = WordList::FromText(text);
    QStringList read;
    // The bytes are read by pointer and size, so the test does not depend on a terminating zero
    // after a word.
    for (std::size_t i = 0; i < list.Size(); ++i)
        read << QString::fromUtf8(list.At(i).data(), static_cast<qsizetype>(list.At(i).size()));
    QCOMPARE(read, words);
    // Composed, so that the bytes are the NFC form.
    for (const QString& word : read)
        QCOMPARE(word, word.normalized(QString::NormalizationForm_C));
}

void TestChoices::wordListRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        WordList::FromText(text);
        QFAIL("the list was taken");
    } catch (const Failure& failure) {
        QCOMPARE(FailureText(failure), message);
    }
}

void TestChoices::effList()
{
    // Built in from the Debian package at build time, dice numbers off.
    const WordList& list = WordList::Eff();
    // 7776 is 6 to the fifth power, one word for each roll of five dice.
    QCOMPARE(list.Size(), std::size_t{7776});
    QCOMPARE(std::string(list.At(0)), std::string("abacus"));
    QCOMPARE(std::string(list.At(7775)), std::string("zoom"));
    QCOMPARE(list.CapitalizedAt(0), std::string("Abacus"));
    for (std::size_t i = 0; i < list.Size(); ++i)
        QVERIFY2(list.At(i).find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos,
                 std::string(list.At(i)).c_str());
    // Some words hold the separator ("t-shirt"), yet no phrase can be read two ways.
    PassphraseSettings six;
    // The default settings are used as they are, so this also fixes six words as the default: 6 ×
    // 12.925, about 77.5 bits.
    const PhraseEntropy entropy = PassphraseEntropy(list, six);
    QVERIFY(entropy.Exact);
    QCOMPARE(entropy.Bits, 6 * std::log2(7776.0));
}

void TestChoices::phraseEntropy_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("capitalize");
    QTest::addColumn<bool>("withNumber");
    QTest::addColumn<bool>("exact"); // every phrase tells its draw
    // Both spellings come out as Apple, so it has a share of 2/3 and Pear 1/3: 0.918 bits a word,
    // about 2.75 for three. The figure is exact once the merged words are counted as one.
    QTest::newRow("capitals merge two words")
        << QByteArray("apple\nApple\npear\n") << 3 << "-" << true << false << true;
    // a then aa and aa then a both read "aaa", so four equal draws make three phrases: 1.5 bits in
    // truth, against 2 for the draws.
    QTest::newRow("a word and its prefix, no separator")
        << QByteArray("a\naa\n") << 2 << "" << false << false << false;
    QTest::newRow("words of one length")
        << QByteArray("ab\nba\n") << 3 << "" << false << false << true;
    // Not prefix-free, yet every text reads one way only: a, ab, bb.
    QTest::newRow("a prefix that never misleads")
        << QByteArray("a\nab\nbb\n") << 3 << "" << false << false << true;
    // "a-b" with "c" and "a" with "b-c" both give "a-b-c".
    QTest::newRow("a word holding the separator")
        << QByteArray("a-b\nc\na\nb-c\n") << 2 << "-" << false << false << false;
    // The draw a, b1 with a 1 after the first word and the draw a1, b with a 1 after the second
    // both give "a1-b1".
    QTest::newRow("a number that makes another word")
        << QByteArray("a\na1\nb\nb1\n") << 2 << "-" << false << true << false;
    QTest::newRow("numbers after words, no separator")
        << QByteArray("ёж\nfox\n") << 3 << "" << true << true << true;
    QTest::newRow("one word reads one way")
        << QByteArray("a\naa\n") << 1 << "" << false << false << true;
}

void TestChoices::phraseEntropy()
{
    // Against every draw enumerated: the phrases' true entropy, never more than the figure, and
    // equal to it when the figure says it is exact. The rows that are not exact do make one
    // phrase from two draws.
    QFETCH(QByteArray, list);
    QFETCH(int, words);
    QFETCH(QString, separator);
    QFETCH(bool, capitalize);
    QFETCH(bool, withNumber);
    QFETCH(bool, exact);
    const WordList wordList = WordList::FromText(list);
    PassphraseSettings settings;
    settings.Words = words;
    settings.Separator = separator.toStdString();
    settings.Capitalize = capitalize;
    settings.WithNumber = withNumber;

    std::map<std::string, double> phrases;
    const auto size = wordList.Size();
    // Without a number both counts are 1, so the loops below run once for each draw of words and
    // add no digit.
    const int numbered = withNumber ? words : 1;
    const int digits = withNumber ? 10 : 1;
    std::size_t draws = 1;
    for (int i = 0; i < words; ++i)
        draws *= size;
    // All draws are equally likely. Two words from a list of four with a number make 16 × 2 × 10 =
    // 320 draws of 1/320 each.
    const double p = 1.0 / (static_cast<double>(draws) * numbered * digits);
    for (std::size_t draw = 0; draw < draws; ++draw)
        for (int at = 0; at < numbered; ++at)
            for (int digit = 0; digit < digits; ++digit) {
                std::string phrase;
                std::size_t rest = draw;
                // The draw's number is read as digits in a base of the list's size, lowest first:
                // with three words, draw 5 means word 2 and then word 1. Counting through the
                // numbers thus visits each combination once.
                for (int i = 0; i < words; ++i, rest /= size) {
                    if (i > 0)
                        phrase += settings.Separator;
                    wordList.AppendWritten(rest % size, capitalize, phrase);
                    if (withNumber && i == at)
                        phrase += static_cast<char>('0' + digit);
                }
                // Draws that give the same text add up here, and this is where the true entropy
                // falls below that of the draws.
                phrases[phrase] += p;
            }
    const double truth = Shannon(phrases);
    const PhraseEntropy entropy = PassphraseEntropy(wordList, settings);
    QCOMPARE(entropy.Exact, exact);
    QVERIFY2(entropy.Bits >= truth - 1e-9, qPrintable(QString::number(entropy.Bits)));
    // An exact figure must meet the truth up to rounding. For the others a clear gap is demanded,
    // so that a row wrongly marked as not exact fails as well.
    if (exact)
        QVERIFY2(std::abs(entropy.Bits - truth) < 1e-9,
                 qPrintable(QStringLiteral("%1 against %2").arg(entropy.Bits).arg(truth)));
    else
        QVERIFY(entropy.Bits > truth + 0.01);
}

void TestChoices::phraseChoices_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("withNumber");
    QTest::newRow("one word of seven") << 1 << false;
    QTest::newRow("three words, a number in one") << 3 << true;
}

void TestChoices::phraseChoices()
{
    // Each word, the word that gets the number and the digit: all uniform.
    QFETCH(int, words);
    QFETCH(bool, withNumber);
    // No word ends in a digit, so a digit at the end of a part can only be the number that was
    // added. The word in Cyrillic makes the capital letter a character of two bytes.
    const WordList list = WordList::FromText(QByteArray("ёж\nfox\nowl\nyak\nemu\ngnu\nasp\n"));
    PassphraseSettings settings;
    settings.Words = words;
    settings.WithNumber = withNumber;
    settings.Separator = QStringLiteral("·").toStdString();
    settings.Capitalize = true;
    std::map<QString, double> wordsExpected;
    const QStringList names = {"Ёж", "Fox", "Owl", "Yak", "Emu", "Gnu", "Asp"};
    for (const QString& name : names)
        wordsExpected[name] = 1.0 / 7;
    std::map<QString, double> numberExpected;
    // Place and digit are counted together as one key, such as "2:7". Three words give 30 keys of
    // 1/30 each, so a link between the place and the digit would show, not only a bias in either.
    for (int at = 0; at < words; ++at)
        for (int digit = 0; digit < 10; ++digit)
            numberExpected[QStringLiteral("%1:%2").arg(at).arg(digit)] = 1.0 / (10 * words);

    std::map<QString, std::int64_t> wordsSeen;
    std::map<QString, std::int64_t> numberSeen;
    SystemRandom random;
    constexpr int Phrases = 20'000;
    for (int i = 0; i < Phrases; ++i) {
        const QStringList parts =
            QString::fromUtf8(MakePassphrase(list, settings, random)).split(QStringLiteral("·"));
        QCOMPARE(parts.size(), words);
        int numbered = 0;
        for (int at = 0; at < words; ++at) {
            QString word = parts[at];
            // The digit is noted under its place and cut off before the word is counted, or "Fox3"
            // would be taken for a word outside the list.
            if (withNumber && word.back().isDigit()) {
                ++numbered;
                ++numberSeen[QStringLiteral("%1:%2").arg(at).arg(word.back())];
                word.chop(1);
            }
            ++wordsSeen[word];
        }
        QCOMPARE(numbered, withNumber ? 1 : 0);
    }
    QString report;
    QVERIFY2(Uniform(wordsExpected, wordsSeen, std::int64_t{Phrases} * words, report),
             qPrintable(report));
    if (withNumber)
        QVERIFY2(Uniform(numberExpected, numberSeen, Phrases, report), qPrintable(report));
}

// The tests need no window, so the main function made here starts without a display. The moc
// output is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestChoices)
#include "tst_choices.moc"
