/*
 * Tests the way from character sets to a pool of characters to draw from, along with the number
 * fields and the Windows-1251 conversion. The built-in sets and the custom text are held as
 * Windows-1251 bytes, one for each character, so lengths and occurrences can be counted byte by
 * byte. BuildPool joins the chosen sets without merging repeats, and the expected sizes are plain
 * sums of the sets' lengths. The conversion tests cover both the strict encoder, which throws, and
 * the filter, which drops what cannot be encoded.
 */
#include "charactersets.h"
#include "cp1251.h"
#include "failuretext.h"
#include "generationsettings.h"
#include "numberfield.h"
#include "passwordgenerator.h"

#include <algorithm>
#include <QTest>

// Lets the settings travel through QTest's data columns to the pool test.
Q_DECLARE_METATYPE(GenerationSettings)

class TestCharacterSets : public QObject
{
    Q_OBJECT

private slots:
    void alphabets_data();
    void alphabets();
    void symbolAlphabetInOrder();
    void customPresets();
    void pool_data();
    void pool();
    void readNumberField_data();
    void readNumberField();
    void cp1251RoundTrip();
    void cp1251RefusesWhatItCannotHold();
    void keepEncodable();
};

namespace {

int Occurrences(const std::string& text, char c)
{
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// Literals here are UTF-8 while the alphabets are Windows-1251, so Cyrillic text has to be
// converted before the two can be compared.
std::string Bytes(const char* utf8)
{
    return Cp1251::Encode(QString::fromUtf8(utf8));
}

} // namespace

// The set number is an index into BuiltinSets(). Characters under "doubled" must occur twice,
// those under "absent" not at all, and the others in the alphabet once. Ten digits twice make 20;
// the Latin sets keep 26 entries because the second "a" makes up for the missing "r".
void TestCharacterSets::alphabets_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("doubled");
    QTest::addColumn<QString>("absent");
    QTest::newRow("digits") << 0 << 20 << "0123456789"
                            << "";
    QTest::newRow("latin lower") << 1 << 26 << "a"
                                 << "r";
    QTest::newRow("latin upper") << 2 << 26 << "A"
                                 << "R";
    QTest::newRow("symbols") << 3 << 31 << ""
                             << "";
    QTest::newRow("cyrillic lower") << 4 << 33 << ""
                                    << "";
    QTest::newRow("cyrillic upper") << 5 << 33 << ""
                                    << "";
}

void TestCharacterSets::alphabets()
{
    QFETCH(int, set);
    QFETCH(int, length);
    QFETCH(QString, doubled);
    QFETCH(QString, absent);
    const std::string& alphabet = BuiltinSets()[set].Alphabet;
    QCOMPARE(static_cast<int>(alphabet.size()), length);
    for (char c : alphabet) {
        const int expected = doubled.contains(QLatin1Char(c)) ? 2 : 1;
        QVERIFY2(Occurrences(alphabet, c) == expected, std::string(1, c).c_str());
    }
    for (QChar c : absent)
        QCOMPARE(Occurrences(alphabet, c.toLatin1()), 0);
}

void TestCharacterSets::symbolAlphabetInOrder()
{
    // The counts checked above say nothing about order, so this compares the whole alphabet,
    // position by position.
    const std::string expected = {'!',  '@', '#',  '$', '%', '^', '&', '*', '(', ')', '_',
                                  '+',  '|', '\\', '=', '-', '<', '>', '.', ',', '/', '?',
                                  '\'', ';', ' ',  ':', '"', ']', '[', '}', '{'};
    QCOMPARE(BuiltinSets()[3].Alphabet, expected);
    QCOMPARE(BuiltinSets()[4].Alphabet, Bytes("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"));
    // One byte per letter, "ё" right after "е".
    QCOMPARE(static_cast<unsigned char>(BuiltinSets()[4].Alphabet[6]), 0xB8u);
    QCOMPARE(static_cast<unsigned char>(BuiltinSets()[5].Alphabet[6]), 0xA8u);
}

void TestCharacterSets::customPresets()
{
    const auto& presets = CustomPresets();
    QCOMPARE(presets[0], "1234567890");
    // The symbol preset is the symbol set with its apostrophe written twice.
    std::string symbols = BuiltinSets()[3].Alphabet;
    // Inserting in front of the apostrophe already there puts the two side by side, and the preset
    // comes to 32 characters.
    symbols.insert(symbols.find('\''), 1, '\'');
    QCOMPARE(std::string(presets[3]), symbols);
    QCOMPARE(Bytes(presets[1]), BuiltinSets()[1].Alphabet);
    QCOMPARE(Bytes(presets[2]), BuiltinSets()[2].Alphabet);
    QCOMPARE(Bytes(presets[4]), BuiltinSets()[4].Alphabet);
    QCOMPARE(Bytes(presets[5]), BuiltinSets()[5].Alphabet);
}

void TestCharacterSets::pool_data()
{
    QTest::addColumn<GenerationSettings>("settings");
    QTest::addColumn<int>("size");
    QTest::addColumn<char>("probe");
    QTest::addColumn<int>("probeSlots");

    GenerationSettings defaults;
    // 20 digits, 26 and 26 Latin letters and 31 symbols make 103. The probe "a" has two slots
    // because its set holds it twice.
    QTest::newRow("defaults") << defaults << 103 << 'a' << 2;
    QTest::newRow("defaults, digit") << defaults << 103 << '7' << 2;
    QTest::newRow("defaults, space") << defaults << 103 << ' ' << 1;

    GenerationSettings digitsAndPreset;
    digitsAndPreset.UseLatinLower = digitsAndPreset.UseLatinUpper = digitsAndPreset.UseSymbols =
        false;
    digitsAndPreset.UseCustom = true;
    digitsAndPreset.CustomText = CustomPresets()[0];
    // 20 digits from the set and 10 from the preset make 30; "5" is twice in the first and once in
    // the second.
    QTest::newRow("digits + preset 1") << digitsAndPreset << 30 << '5' << 3;

    GenerationSettings repeating = defaults;
    repeating.UseCustom = true;
    repeating.CustomText = "aa  ";
    // The four custom characters are added as they are, 103 + 4 = 107. "a" goes from two slots to
    // four and the space from one to three.
    QTest::newRow("custom repeats") << repeating << 107 << 'a' << 4;
    QTest::newRow("custom spaces") << repeating << 107 << ' ' << 3;

    GenerationSettings customOff = defaults;
    customOff.CustomText = "zzz";
    QTest::newRow("custom text unticked") << customOff << 103 << 'z' << 1;

    GenerationSettings all = defaults;
    all.UseCyrillicLower = all.UseCyrillicUpper = true;
    // The two Cyrillic sets add 33 each: 103 + 66 = 169. The probe is the Windows-1251 byte of
    // "ё".
    QTest::newRow("all built-in") << all << 169 << '\xB8' << 1;
}

void TestCharacterSets::pool()
{
    QFETCH(GenerationSettings, settings);
    QFETCH(int, size);
    QFETCH(char, probe);
    QFETCH(int, probeSlots);
    std::string pool;
    BuildPool(settings, pool);
    QCOMPARE(static_cast<int>(pool.size()), size);
    QCOMPARE(Occurrences(pool, probe), probeSlots);
}

// The "minimum" column is what comes back when the text cannot be read, not a lower bound: "-3"
// and "0" are returned as read although it is 1. Spaces are accepted in front of a number but not
// after it.
void TestCharacterSets::readNumberField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "10" << 1 << 10;
    QTest::newRow("leading spaces") << "   25" << 1 << 25;
    QTest::newRow("plus") << "+7" << 1 << 7;
    QTest::newRow("minus") << "-3" << 1 << -3;
    QTest::newRow("out of field range") << "40" << 1 << 40;
    QTest::newRow("dollar hex") << "$1F" << 1 << 31;
    QTest::newRow("x hex") << "x10" << 1 << 16;
    QTest::newRow("X hex") << "Xff" << 1 << 255;
    QTest::newRow("0x hex") << "0x20" << 1 << 32;
    QTest::newRow("0X hex") << "0XA" << 1 << 10;
    QTest::newRow("signed hex") << "-$10" << 1 << -16;
    QTest::newRow("int max") << "2147483647" << 1 << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int.
    QTest::newRow("int min") << "-2147483648" << 1 << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << 1 << 1;
    QTest::newRow("spaces only") << "  " << 2 << 2;
    QTest::newRow("sign only") << "-" << 1 << 1;
    QTest::newRow("prefix only") << "0x" << 1 << 1;
    QTest::newRow("letters") << "abc" << 2 << 2;
    QTest::newRow("trailing space") << "12 " << 1 << 1;
    QTest::newRow("decimal separator") << "1.5" << 1 << 1;
    QTest::newRow("overflow") << "2147483648" << 1 << 1;
    QTest::newRow("underflow") << "-2147483649" << 1 << 1;
    // This is 2147483648, one past the largest int; it must give the fallback and not wrap round
    // to a negative number.
    QTest::newRow("hex overflow") << "$80000000" << 4 << 4;
    QTest::newRow("hex digit in decimal") << "1a" << 1 << 1;
    QTest::newRow("zero") << "0" << 1 << 0;
}

void TestCharacterSets::readNumberField()
{
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(int, value);
    QCOMPARE(ReadNumberField(text, minimum), value);
}

void TestCharacterSets::cp1251RoundTrip()
{
    const QString text = QStringLiteral("Пароль ёЁ №1 «x» abc\r\n");
    const std::string bytes = Cp1251::Encode(text);
    QCOMPARE(static_cast<qsizetype>(bytes.size()), text.size());
    QCOMPARE(static_cast<unsigned char>(bytes[0]), 0xCFu); // П
    QCOMPARE(Cp1251::Decode(bytes), text);

    // Every byte decodes to one character, and back to itself, but for the one byte the code
    // page leaves undefined, which reads as U+FFFD instead of ending the text there.
    std::string all;
    // Byte 0 is included, so the conversion has to go by the length and not stop at a zero.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString decoded = Cp1251::Decode(all);
    QCOMPARE(decoded.size(), qsizetype(256));
    QCOMPARE(decoded[0x98], QChar(u'\uFFFD'));
    QCOMPARE(decoded[0xA8], QChar(u'Ё'));
    QCOMPARE(decoded[0xFF], QChar(u'я'));
    // Position and byte value coincide, so each character is encoded alone and compared with the
    // byte it came from. 0x98 is left out because U+FFFD has no byte in the code page.
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            QCOMPARE(Cp1251::Encode(decoded.mid(b, 1)), all.substr(b, 1));
}

void TestCharacterSets::cp1251RefusesWhatItCannotHold()
{
    try {
        Cp1251::Encode(u"ab€c✓d");
        // The euro sign is in Windows-1251; the check mark is not.
        QFAIL("no failure");
    } catch (const Failure& failure) {
        // The message must name the character by its code point and its place counted from one: a,
        // b, €, c, then the check mark as the fifth.
        const QString message = FailureText(failure);
        QVERIFY2(message.contains(QStringLiteral("U+2713")), qPrintable(FailureText(failure)));
        QVERIFY2(message.contains(QStringLiteral("позиции 5")), qPrintable(FailureText(failure)));
    }
}

void TestCharacterSets::keepEncodable()
{
    // What cannot be encoded is dropped without a substitute or a failure, and the rest keeps its
    // order.
    QCOMPARE(Cp1251::KeepEncodable(u"a✓бc日"), QStringLiteral("aбc"));
    QVERIFY(Cp1251::CanEncode(QChar(u'€')));
    QVERIFY(!Cp1251::CanEncode(QChar(u'✓')));
}

QTEST_GUILESS_MAIN(TestCharacterSets)
#include "tst_charactersets.moc"
