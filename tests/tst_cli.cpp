/*
 * Checks the command-line generator as its caller meets it: what it prints, how it exits, what it
 * says on standard error and which files it leaves. Some tests call the parser and WritePasswords
 * in this process, where the random source can be chosen; others start the built program through
 * QProcess and hand it pipes, limits, signals or odd file names. Refused arguments end with status
 * 2 and failures of the run with 1. A run stopped by a signal must also die by it, which QProcess
 * reports as CrashExit.
 */
#include "charactersets.h"
#include "cp1251.h"
#include "generationsettings.h"
#include "listtext.h"
#include "options.h"
#include "passphrase.h"
#include "passwordgenerator.h"
#include "passwordlist.h"
#include "passwordstream.h"
#include "pool.h"
#include "randomsource.h"
#include "resourcelimits.h"

#include "failuretext.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void output_data();
    void output();
    void parse_data();
    void parse();
    void errors_data();
    void errors();
    void helpAndVersion_data();
    void helpAndVersion();
    void positional_data();
    void positional();
    void byteArguments_data();
    void byteArguments();
    void everyOptionDocumented_data();
    void everyOptionDocumented();
    void lookAlikesDocumented_data();
    void lookAlikesDocumented();
    void helpToFullDevice_data();
    void helpToFullDevice();
    void wordListFileRefused_data();
    void wordListFileRefused();
    void wordListFromPipes_data();
    void wordListFromPipes();
    void wordListBeyondMemory();
    void phraseLength_data();
    void phraseLength();
    void phrases_data();
    void phrases();
    void entropyLine_data();
    void entropyLine();
    void parallel_data();
    void parallel();
    void parallelStopsOnFailure();
    void threadsThatCannotStart_data();
    void threadsThatCannotStart();
    void threadsUnderAMemoryLimit_data();
    void threadsUnderAMemoryLimit();
    void interruptWhilePipeStalls();
    void windowsFormatIsListText_data();
    void windowsFormatIsListText();
    void closedPipeStopsCleanly();
    void nonBlockingPipeWaits();
    void writeFailure_data();
    void writeFailure();
    void interruptLeavesNoFile_data();
    void interruptLeavesNoFile();
    void outputNames_data();
    void outputNames();
    void wordListNamedInBytes();
    void inPlaceWritersTakeTurns_data();
    void inPlaceWritersTakeTurns();
    void signalDuringAnInPlaceCopy();
    void signalIgnoredAtStart_data();
    void signalIgnoredAtStart();
    void streamsNamedByPath_data();
    void streamsNamedByPath();
    void progress_data();
    void progress();

private:
    // Shared by several tests and rows and removed with the object, so the tests build names in it
    // that keep their files apart.
    QTemporaryDir m_dir;
};

namespace {

// The path is compiled in, so the tests run the program of the same build and not one found
// through PATH.
const QString Program = QStringLiteral(TRELVIX_GEN_PATH);

// A list saved earlier, in a folder of its own, that a failed or stopped run must leave alone.
bool WriteOldList(const QString& path)
{
    QFile old(path);
    // True only if the folder exists or could be made and all five bytes were taken. An existing
    // file is cut and rewritten, not replaced, so its other names keep leading to the same
    // content.
    return QDir().mkpath(QFileInfo(path).path()) && old.open(QIODevice::WriteOnly) &&
           old.write("old\r\n") == 5;
}

// Takes a place in the built-in table: 0 digits, 1 lower case, 2 upper case, 3 symbols, 4 and 5
// Cyrillic lower and upper case. The rows rely on this order.
QString Alphabet(int set)
{
    return Cp1251::Decode(BuiltinSets()[set].Alphabet);
}

// The four sets that a run without arguments draws from; the two Cyrillic ones have to be asked
// for.
QString Defaults()
{
    return Alphabet(0) + Alphabet(1) + Alphabet(2) + Alphabet(3);
}

// Switches off the four default sets. With nothing added it leaves no character at all, which
// errors_data uses for the refusal.
const QStringList OnlyCustom = {"--no-digits", "--no-lower", "--no-upper", "--no-symbols"};

QStringList Only(const char* set)
{
    // For "digits" this drops --no-digits from the four and adds --digits. For a Cyrillic set
    // there is nothing to drop, so the four defaults stay off and the set is switched on.
    QStringList args = {"--no-digits", "--no-lower", "--no-upper", "--no-symbols"};
    args.removeAll(QStringLiteral("--no-") + QLatin1String(set));
    args << QStringLiteral("--") + QLatin1String(set);
    return args;
}

// Makes the output in this process and joins the pieces into one text; an output file named in the
// arguments plays no part. The caller gives the random source, so a seeded one can repeat the same
// draws.
std::string Run(const QStringList& args, RandomSource& random)
{
    const CommandLine command = ParseCommandLine(args);
    if (command.What != CommandLine::Action::Generate)
        qFatal("arguments did not parse: %s", qPrintable(command.Error));
    std::string text;
    WritePasswords(command.Options, random, [&text](std::string_view piece) { text += piece; });
    return text;
}

struct Finished
{
    // Stays -1 if the program did not start, ran too long or was ended by a signal, so a
    // comparison with any expected exit code fails.
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// The caller owns the process and can set redirections, limits and signals on it before this
// starts it. Both streams are read after the end, and a run has a minute to finish.
Finished RunProcess(QProcess& process, const QStringList& args)
{
    process.start(Program, args);
    Finished finished;
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.Status = process.exitCode();
    finished.Out = process.readAllStandardOutput();
    finished.Err = process.readAllStandardError();
    return finished;
}

// An event loop run while waiting may already have seen the end of the process.
bool Ended(QProcess& process)
{
    // waitForFinished returns false for a process that is no longer running, so the state has to
    // be asked first.
    return process.state() == QProcess::NotRunning || process.waitForFinished(30'000);
}

} // namespace

void TestCli::output_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("count"); // with removal, at most this many
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("blockLength"); // 0: plain
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("unique");

    QTest::newRow("defaults") << QStringList{} << 1 << 10 << 0 << Defaults() << false << false;
    QTest::newRow("count") << QStringList{"-n", "5000"} << 5000 << 10 << 0 << Defaults() << false
                           << false;
    QTest::newRow("digits") << Only("digits") + QStringList{"-n200"} << 200 << 10 << 0
                            << Alphabet(0) << false << false;
    QTest::newRow("lower") << Only("lower") + QStringList{"-n200"} << 200 << 10 << 0 << Alphabet(1)
                           << false << false;
    QTest::newRow("upper") << Only("upper") + QStringList{"-n200"} << 200 << 10 << 0 << Alphabet(2)
                           << false << false;
    QTest::newRow("symbols") << Only("symbols") + QStringList{"-n200"} << 200 << 10 << 0
                             << Alphabet(3) << false << false;
    QTest::newRow("cyrillic lower, UTF-8") << Only("cyrillic-lower") + QStringList{"-n200"} << 200
                                           << 10 << 0 << Alphabet(4) << false << false;
    QTest::newRow("cyrillic upper, UTF-8") << Only("cyrillic-upper") + QStringList{"-n200"} << 200
                                           << 10 << 0 << Alphabet(5) << false << false;
    QTest::newRow("cyrillic, Windows")
        << QStringList{"--cyrillic-lower", "--cyrillic-upper", "-w", "-n200"} << 200 << 10 << 0
        << Defaults() + Alphabet(4) + Alphabet(5) << true << false;
    // The space at the end belongs to the set: it must survive the parser and may appear at either
    // end of a password.
    QTest::newRow("own set only") << OnlyCustom + QStringList{"-c", "xyЖ€ ", "-n200"} << 200 << 10
                                  << 0 << QStringLiteral("xyЖ€ ") << false << false;
    QTest::newRow("own set beside digits")
        << Only("digits") + QStringList{"--custom=ё", "-n200", "-w"} << 200 << 10 << 0
        << Alphabet(0) + QStringLiteral("ё") << true << false;
    // The letter is given as е with a combining mark. Windows-1251 has ё but not the mark by
    // itself, so the value must be composed before it is converted.
    QTest::newRow("own set decomposed ё")
        << OnlyCustom + QStringList{"-c", QStringLiteral("е\u0308"), "-n200", "-w"} << 200 << 10
        << 0 << QStringLiteral("ё") << true << false;
    QTest::newRow("length 1") << QStringList{"-l", "1", "-n", "300"} << 300 << 1 << 0 << Defaults()
                              << false << false;
    QTest::newRow("length 1000") << QStringList{"--length=1000", "-n", "30"} << 30 << 1000 << 0
                                 << Defaults() << false << false;
    // Four blocks of four and three hyphens make 19 characters.
    QTest::newRow("segmented defaults")
        << QStringList{"-s", "-n", "100"} << 100 << 19 << 4 << Defaults() << false << false;
    // Three blocks of five and two hyphens make 17; the single block in the next row has no
    // hyphen.
    QTest::newRow("blocks 3 of 5") << QStringList{"-b", "3", "-B", "5", "-n", "100"} << 100 << 17
                                   << 5 << Defaults() << false << false;
    QTest::newRow("one block") << QStringList{"-b1", "-B7", "-n100"} << 100 << 7 << 7 << Defaults()
                               << false << false;
    // There are 33 capital letters and so 33 possible passwords of length 1; 2,000 draws cannot
    // leave more. The digits row below works the same way with 100 texts of two digits.
    QTest::newRow("removal, UTF-8")
        << Only("cyrillic-upper") + QStringList{"-l1", "-n", "2000", "-u"} << 33 << 1 << 0
        << Alphabet(5) << false << true;
    QTest::newRow("removal, Windows") << Only("digits") + QStringList{"-l2", "-n3000", "-uw"} << 100
                                      << 2 << 0 << Alphabet(0) << true << true;
    QTest::newRow("removal, nothing repeats") << QStringList{"-n", "3000", "-u", "-l", "32"} << 3000
                                              << 32 << 0 << Defaults() << false << true;
}

void TestCli::output()
{
    QFETCH(QStringList, args);
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(int, blockLength);
    QFETCH(QString, alphabet);
    QFETCH(bool, windows);
    QFETCH(bool, unique);

    SystemRandom random;
    const std::string bytes = Run(args, random);
    // A text without the final line end would still split into the right number of lines below,
    // apart from the last part, so it is checked first.
    QVERIFY(bytes.ends_with('\n'));
    QString text;
    if (windows) {
        text = Cp1251::Decode(bytes);
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
    } else {
        // The decoder remembers malformed bytes, which a plain conversion would quietly turn into
        // replacement characters.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(QByteArray::fromStdString(bytes));
        QVERIFY(!utf8.hasError());
    }
    const QString end = windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(end);
    // The text ends with a line end, so the split leaves one empty part after it. Taking that part
    // off also shows that nothing follows the last line.
    QCOMPARE(lines.takeLast(), QString());
    // With removal the exact number of lines depends on the draws, so only the upper bound and the
    // lack of repeats can be checked.
    if (unique) {
        QVERIFY2(lines.size() <= count, qPrintable(QString::number(lines.size())));
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
    } else {
        QCOMPARE(lines.size(), count);
    }
    for (const QString& line : lines) {
        QCOMPARE(line.size(), length);
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Counting from 0, a place is a hyphen when its remainder by the block length plus one
            // equals the block length: with blocks of five, places 5 and 11.
            const bool hyphen = blockLength > 0 && i % (blockLength + 1) == blockLength;
            if (hyphen)
                QVERIFY2(line[i] == QLatin1Char('-'), qPrintable(line));
            else
                QVERIFY2(alphabet.contains(line[i]), qPrintable(line));
        }
    }
}

void TestCli::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<bool>("segmented");

    QTest::newRow("nothing") << QStringList{} << 1LL << false << "" << false << true << false;
    // The largest signed 64-bit number; errors_data holds the refusal of the number above it.
    QTest::newRow("largest count")
        << QStringList{"--count=9223372036854775807"} << 9'223'372'036'854'775'807LL << false << ""
        << false << true << false;
    // Short switches may share one dash, and the last of them takes the rest as its value: -u, -w
    // and -n 42.
    QTest::newRow("short cluster")
        << QStringList{"-uwn42"} << 42LL << true << "" << true << true << false;
    QTest::newRow("file") << QStringList{"-o", "a.txt"} << 1LL << false << "a.txt" << false << true
                          << false;
    QTest::newRow("attached file")
        << QStringList{"-oa.txt"} << 1LL << false << "a.txt" << false << true << false;
    QTest::newRow("dash is standard output")
        << QStringList{"--output", "-"} << 1LL << false << "" << false << true << false;
    // The argument after -o is the file's name whatever it looks like, so --windows here does not
    // change the format.
    QTest::newRow("file named like an option")
        << QStringList{"-o", "--windows"} << 1LL << false << "--windows" << false << true << false;
    QTest::newRow("last switch wins")
        << QStringList{"--no-digits", "--digits"} << 1LL << false << "" << false << true << false;
    QTest::newRow("switched off") << QStringList{"--digits", "--no-digits"} << 1LL << false << ""
                                  << false << false << false;
    QTest::newRow("end of options")
        << QStringList{"-n3", "--"} << 3LL << false << "" << false << true << false;
    // Plain length and blocks exclude each other and the later one wins; the last row has them the
    // other way round.
    QTest::newRow("length ends the blocks")
        << QStringList{"-s", "-l", "12"} << 1LL << false << "" << false << true << false;
    // The list may hold 4,294,967,296 characters. 429,496,729 passwords of 10 take 4,294,967,290
    // and fit; one password more is refused in errors_data.
    QTest::newRow("removal at the list's 4 GB")
        << QStringList{"-u", "-n", "429496729", "-l", "10"} << 429'496'729LL << true << "" << false
        << true << false;
    QTest::newRow("blocks end the length")
        << QStringList{"-l", "12", "-b", "3"} << 1LL << false << "" << false << true << true;
}

void TestCli::parse()
{
    QFETCH(QStringList, args);
    QFETCH(qint64, count);
    QFETCH(bool, unique);
    QFETCH(QString, output);
    QFETCH(bool, windows);
    QFETCH(bool, digits);
    QFETCH(bool, segmented);
    const CommandLine command = ParseCommandLine(args);
    // The error is compared first, so a row that fails to parse shows the parser's message in the
    // report.
    QCOMPARE(command.Error, QString());
    QCOMPARE(command.What, CommandLine::Action::Generate);
    QCOMPARE(command.Options.Count, count);
    QCOMPARE(command.Options.RemoveDuplicates, unique);
    QCOMPARE(QString::fromStdString(command.Options.OutputPath.string()), output);
    QCOMPARE(command.Options.Format == TextFormat::Windows, windows);
    QCOMPARE(command.Options.Settings.UseDigits, digits);
    QCOMPARE(command.Options.Settings.Segmented, segmented);
}

void TestCli::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown short") << QStringList{"-q"} << 2 << "неизвестный параметр «-q»";
    QTest::newRow("unknown long") << QStringList{"--colour"} << 2
                                  << "неизвестный параметр «--colour»";
    QTest::newRow("missing value")
        << QStringList{"-l", "12", "-n"} << 2 << "параметру «-n» нужно значение";
    QTest::newRow("not a number") << QStringList{"-n", "ten"} << 2
                                  << "параметр «-n»: «ten» не целое число";
    QTest::newRow("hexadecimal is for the window")
        << QStringList{"--length=$10"} << 2 << "параметр «--length»: «$10» не целое число";
    // The option takes the next argument as its value even with a dash in front, so the complaint
    // is about the number and not about an unknown option -5.
    QTest::newRow("negative") << QStringList{"-l", "-5"} << 2
                              << "параметр «-l»: «-5» не целое число";
    QTest::newRow("space") << QStringList{"-n", " 5"} << 2 << "параметр «-n»: « 5» не целое число";
    QTest::newRow("empty number") << QStringList{"--count="} << 2
                                  << "параметр «--count»: пустое число";
    QTest::newRow("zero count") << QStringList{"-n0"} << 2
                                << "параметр «-n»: число должно быть от 1 до 9223372036854775807";
    QTest::newRow("count beyond 63 bits")
        << QStringList{"-n", "9223372036854775808"} << 2
        << "параметр «-n»: число должно быть от 1 до 9223372036854775807";
    // 2147483648 is 2 to the 31st power, one above what a signed 32-bit number holds.
    QTest::newRow("block count beyond 32 bits")
        << QStringList{"-b", "2147483648"} << 2
        << "параметр «-b»: число должно быть от 1 до 2147483647";
    QTest::newRow("value on a switch")
        << QStringList{"--windows=yes"} << 2 << "параметр «--windows» не принимает значения";
    QTest::newRow("stray argument")
        << QStringList{"-n2", "12", "2", "extra"} << 2 << "лишний аргумент «extra»";
    // After -- an argument is no option any more, so -n2 is read as LENGTH and refused as a
    // number.
    QTest::newRow("argument after --")
        << QStringList{"--", "-n2"} << 2 << "параметр «ДЛИНА»: «-n2» не целое число";
    QTest::newRow("length not a number")
        << QStringList{"ten"} << 2 << "параметр «ДЛИНА»: «ten» не целое число";
    QTest::newRow("count not a number")
        << QStringList{"12", "5x"} << 2 << "параметр «КОЛИЧЕСТВО»: «5x» не целое число";
    QTest::newRow("length and -l disagree")
        << QStringList{"-l", "10", "12"} << 2 << "ДЛИНА: «12» не совпадает с «-l 10»";
    // The message names the short form -n although the user wrote --count.
    QTest::newRow("count and -n disagree")
        << QStringList{"12", "5", "--count=6"} << 2 << "КОЛИЧЕСТВО: «5» не совпадает с «-n 6»";
    QTest::newRow("exclusions leave nothing")
        << QStringList{"--only", "ab", "-x", "ba"} << 2 << "после исключений не осталось символов";
    // One o is Latin and the other Cyrillic: they look the same but are two characters, and as a
    // pair both go.
    QTest::newRow("look-alikes leave nothing")
        << QStringList{"--only", QStringLiteral("oо"), "--exclude-similar"} << 2
        << "после исключений не осталось символов";
    QTest::newRow("capital hard and soft signs")
        << QStringList{"--only", QStringLiteral("ЪЬ"), "--exclude-similar"} << 2
        << "после исключений не осталось символов";
    QTest::newRow("b and the capital soft sign")
        << QStringList{"--only", QStringLiteral("bЬ"), "--exclude-similar"} << 2
        << "после исключений не осталось символов";
    QTest::newRow("every set in too short a password")
        << QStringList{"--every-set", "--cyrillic-lower", "4", "1"} << 2
        << "Чтобы в пароле был символ из каждого набора, нужно не меньше 5 символов, а в пароле "
           "их 4";
    QTest::newRow("no words") << QStringList{"-W", "0"} << 2
                              << "параметр «-W»: число должно быть от 1 до 100000";
    QTest::newRow("separator with a line break")
        << QStringList{"--separator", "a\nb"} << 2
        << "параметр «--separator»: управляющий символ U+000A в позиции 2";
    QTest::newRow("separator with a line separator")
        << QStringList{"--separator", QStringLiteral("\u2028")} << 2
        << "параметр «--separator»: управляющий символ U+2028 в позиции 1";
    QTest::newRow("own set with a right-to-left override")
        << QStringList{"-c", QStringLiteral("a\u202Eb")} << 2
        << "параметр «-c»: Символ U+202E в позиции 2 нельзя записать в кодировке Windows-1251";
    QTest::newRow("own set with a C1 control")
        << QStringList{"-c", QStringLiteral("ab\u0085")} << 2
        << "параметр «-c»: Символ U+0085 в позиции 3 нельзя записать в кодировке Windows-1251";
    // Text from the user is shown with such characters as codes. Sent raw, the override would turn
    // round the rest of the line on a terminal.
    QTest::newRow("unknown option with an override")
        << QStringList{QStringLiteral("--\u202Eyrtne")} << 2
        << "неизвестный параметр «--<U+202E>yrtne»";
    QTest::newRow("number with an escape")
        << QStringList{"-n", "1\x1b[2J"} << 2 << "параметр «-n»: «1<U+001B>[2J» не целое число";
    QTest::newRow("empty file name")
        << QStringList{"-o", ""} << 2 << "параметр «-o»: пустое имя файла";
    QTest::newRow("nothing ticked")
        << OnlyCustom << 2
        << "Выберите символы, которые Вы хотите использовать для генерации пароля!";
    QTest::newRow("own set empty")
        << OnlyCustom + QStringList{"-c", ""} << 2
        << "Выберите символы, которые Вы хотите использовать для генерации пароля!";
    // Both complaints apply here, 500,001 blocks being too long as well; the row fixes which one
    // is reported.
    QTest::newRow("nothing to draw wins over length")
        << OnlyCustom + QStringList{"-b", "500001", "-B", "1"} << 2
        << "Выберите символы, которые Вы хотите использовать для генерации пароля!";
    QTest::newRow("own set not in Windows-1251")
        << QStringList{"-c", "ab✓"} << 2
        << "параметр «-c»: Символ «✓» (U+2713) в позиции 3 нельзя записать в кодировке "
           "Windows-1251";
    QTest::newRow("line break in own set")
        << QStringList{"-c", "ab\ncd"} << 2
        << "параметр «-c»: управляющий символ U+000A в позиции 3";
    QTest::newRow("tab in own set") << QStringList{"--custom=\tx"} << 2
                                    << "параметр «--custom»: управляющий символ U+0009 в позиции 1";
    QTest::newRow("delete in own set") << QStringList{"-c", "x\x7f"} << 2
                                       << "параметр «-c»: управляющий символ U+007F в позиции 2";
    QTest::newRow("too long") << QStringList{"-l", "1000001"} << 2
                              << "параметр «-l»: число должно быть от 1 до 1000000";
    QTest::newRow("LENGTH too long")
        << QStringList{"1000001"} << 2 << "параметр «ДЛИНА»: число должно быть от 1 до 1000000";
    // 500,001 characters and 500,000 hyphens make 1,000,001, so the hyphens count towards the
    // limit.
    QTest::newRow("too long in blocks")
        << QStringList{"-b", "500001", "-B", "1"} << 2
        << "Слишком длинный пароль: 1000001 символ (не больше 1000000)";
    // 333,334 blocks of two are 666,668 characters, and the 333,333 hyphens bring them to
    // 1,000,001.
    QTest::newRow("too long in blocks, a few characters")
        << QStringList{"-b", "333334", "-B", "2"} << 2
        << "Слишком длинный пароль: 1000001 символ (не больше 1000000)";
    QTest::newRow("too long in longer blocks")
        << QStringList{"-b", "2", "-B", "1000000"} << 2
        << "Слишком длинный пароль: 2000001 символ (не больше 1000000)";
    // 750,003 characters and 250,000 hyphens make 1,000,003. The ending 3 takes another form of
    // the Russian noun than the 1 in the rows above.
    QTest::newRow("too long by three")
        << QStringList{"-b", "250001", "-B", "3"} << 2
        << "Слишком длинный пароль: 1000003 символа (не больше 1000000)";
    // 429,496,730 × 10 is 4,294,967,300, four more than the 4,294,967,296 the list may hold.
    QTest::newRow("removal beyond the list's 4 GB")
        << QStringList{"-u", "-n", "429496730", "-l", "10"} << 2
        << "В список паролей (не больше 4 ГБ) не поместится 429496730 паролей по 10 символов: "
           "уменьшите количество паролей или их длину, или не удаляйте дубликаты";
    // The count ends in 1, so this row covers the singular form of the noun in the message, for
    // the passwords and for the length.
    QTest::newRow("removal beyond the list's 4 GB, one a password")
        << QStringList{"-u", "-n", "4294967301", "-l", "1"} << 2
        << "В список паролей (не больше 4 ГБ) не поместится 4294967301 пароль по 1 символу: "
           "уменьшите количество паролей или их длину, или не удаляйте дубликаты";
    QTest::newRow("zero-width space as separator")
        << QStringList{"--separator", QStringLiteral("\u200b")} << 2
        << "параметр «--separator»: управляющий символ U+200B в позиции 1";
    QTest::newRow("direction override in separator")
        << QStringList{"--separator", QStringLiteral("-\u202e")} << 2
        << "параметр «--separator»: управляющий символ U+202E в позиции 2";
    // Phrases are words: what shapes characters one by one cannot apply, and says so by name.
    const QString notForPhrases = QStringLiteral("параметр «%1» не действует на парольные фразы");
    QTest::newRow("exclusion in a phrase")
        << QStringList{"-W", "3", "-x", "abc"} << 2 << notForPhrases.arg("-x");
    QTest::newRow("look-alikes in a phrase") << QStringList{"--exclude-similar", "-W", "3"} << 2
                                             << notForPhrases.arg("--exclude-similar");
    // --capitalize alone already asks for a phrase, without -W, and so does --with-number in the
    // next row.
    QTest::newRow("every set in a phrase")
        << QStringList{"--capitalize", "--every-set"} << 2 << notForPhrases.arg("--every-set");
    QTest::newRow("own set alone in a phrase")
        << QStringList{"--only=abc", "--with-number"} << 2 << notForPhrases.arg("--only");
    QTest::newRow("blocks in a phrase")
        << QStringList{"-W", "3", "-s"} << 2 << notForPhrases.arg("-s");
    QTest::newRow("a set switched off in a phrase")
        << QStringList{"-W", "3", "--no-symbols"} << 2 << notForPhrases.arg("--no-symbols");
    QTest::newRow("length in a phrase")
        << QStringList{"-W", "3", "-l", "16"} << 2 << notForPhrases.arg("-l");
    // LENGTH is refused on both sides of -W, so the check cannot depend on the order of the
    // arguments.
    QTest::newRow("LENGTH after the words")
        << QStringList{"-W", "3", "16"} << 2 << notForPhrases.arg("ДЛИНА");
    QTest::newRow("LENGTH before the words")
        << QStringList{"16", "-W", "2"} << 2 << notForPhrases.arg("ДЛИНА");
    // A site's rules say which characters and how many.
    QTest::newRow("rules that do not parse")
        << QStringList{"--rules", "minlength: 8; required lower"} << 2
        << "параметр «--rules»: правило, позиция 24: ожидалось «:»";
    QTest::newRow("a site not in the list")
        << QStringList{"--site", "nosuch.example"} << 2
        << "параметр «--site»: для сайта «nosuch.example» нет правил паролей";
    QTest::newRow("a site's rules and phrases") << QStringList{"--site", "paypal.com", "-W", "3"}
                                                << 2 << "параметры «--site» и «-W» несовместимы";
    QTest::newRow("a site's rules and an exclusion")
        << QStringList{"--rules", "required: digit", "-x", "1"} << 2
        << "параметр «-x» не действует вместе с правилами сайта";
    QTest::newRow("a length outside a site's rules")
        << QStringList{"--site", "paypal.com", "-l", "30"} << 2
        << "параметр «--site»: длина 30 вне пределов правила: от 8 до 20";
    QTest::newRow("LENGTH outside a site's rules")
        << QStringList{"7", "--site", "paypal.com"} << 2
        << "параметр «--site»: длина 7 вне пределов правила: от 8 до 20";
    // Three required classes without a common character need three places, and the rule allows
    // two.
    QTest::newRow("rules no password meets")
        << QStringList{"--rules", "maxlength: 2; required: [a]; required: [b]; required: [c]"} << 2
        << "параметр «--rules»: правило невыполнимо: ни один пароль длины 2 ему не отвечает";
    // The arguments are in order here and the failure comes from the system when the file is made,
    // hence status 1 and not 2.
    QTest::newRow("file cannot be created")
        << QStringList{"-o", "/nonexistent-folder/p.txt"} << 1
        << "Cannot create file \"/nonexistent-folder/p.txt\". No such file or directory";
}

void TestCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QProcess process;
    const Finished finished = RunProcess(process, args);
    QCOMPARE(finished.Status, status);
    QCOMPARE(QString::fromUtf8(finished.Err), QStringLiteral("trelvix-gen: %1\n").arg(message));
    // A refused run must leave standard output empty, or a script that captures it would take part
    // of a message for a password.
    QCOMPARE(finished.Out, QByteArray());
    // For refused arguments the parser alone must give the same text, without the program's name
    // and the line end. Failures with status 1 arise after parsing, so it has nothing to say about
    // them.
    if (status == 2)
        QCOMPARE(ParseCommandLine(args).Error, message);
}

void TestCli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("start");
    QTest::newRow("help") << QStringList{"--help"}
                          << "Использование: trelvix-gen [ПАРАМЕТРЫ] [ДЛИНА [КОЛИЧЕСТВО]]\n";
    // Someone who asks for help gets it even if the rest of the line is wrong; the count x by
    // itself would end with status 2.
    QTest::newRow("help wins over a bad count")
        << QStringList{"-h", "-n", "x"}
        << "Использование: trelvix-gen [ПАРАМЕТРЫ] [ДЛИНА [КОЛИЧЕСТВО]]\n";
    QTest::newRow("version") << QStringList{"-V"} << "trelvix-gen (Trelvix+) ";
}

void TestCli::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QString, start);
    QProcess process;
    const Finished finished = RunProcess(process, args);
    QCOMPARE(finished.Status, 0);
    // Only the beginning is compared, which leaves the wording below it and the version number
    // free to change.
    QVERIFY2(QString::fromUtf8(finished.Out).startsWith(start), finished.Out.constData());
    QCOMPARE(finished.Err, QByteArray());
    // A terminal's 80 columns; every character here takes one.
    for (const QString& line : QString::fromUtf8(finished.Out).split('\n'))
        QVERIFY2(line.size() <= 80,
                 qPrintable(QStringLiteral("%1: %2").arg(line.size()).arg(line)));
}

void TestCli::positional_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("segmented");
    QTest::newRow("length") << QStringList{"16"} << 16 << 1LL << false;
    QTest::newRow("length and count") << QStringList{"16", "5"} << 16 << 5LL << false;
    // The first argument that belongs to no option is LENGTH and the second COUNT, whatever
    // options stand before or between them.
    QTest::newRow("among options") << QStringList{"-u", "8", "--digits", "3"} << 8 << 3LL << false;
    // Giving the same number twice is accepted; errors_data holds the rows where the two disagree.
    QTest::newRow("agreeing with -l and -n")
        << QStringList{"-l", "16", "16", "4", "-n4"} << 16 << 4LL << false;
    // LENGTH acts like -l at the place where it stands, so a later -s or -b turns to blocks and a
    // LENGTH after them turns back.
    QTest::newRow("-s after LENGTH makes blocks") << QStringList{"16", "-s"} << 16 << 1LL << true;
    QTest::newRow("-b after LENGTH and COUNT makes blocks")
        << QStringList{"16", "3", "-b", "3"} << 16 << 3LL << true;
    QTest::newRow("LENGTH after blocks ends them")
        << QStringList{"-s", "-b", "3", "16"} << 16 << 1LL << false;
    QTest::newRow("the longest LENGTH") << QStringList{"1000000"} << 1'000'000 << 1LL << false;
}

void TestCli::positional()
{
    // As pwgen takes them: trelvix-gen [LENGTH [COUNT]].
    QFETCH(QStringList, args);
    QFETCH(int, length);
    QFETCH(qint64, count);
    QFETCH(bool, segmented);
    const CommandLine command = ParseCommandLine(args);
    QCOMPARE(command.Error, QString());
    QCOMPARE(command.Options.Settings.Length, length);
    QCOMPARE(command.Options.Settings.Segmented, segmented);
    QCOMPARE(command.Options.Count, count);
}

void TestCli::byteArguments_data()
{
    // Arguments are bytes: what is not UTF-8 is named by its byte and place, never shown as a
    // replacement character the user never typed.
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("own set") << QByteArray("-c") << QByteArray("ab\xff")
                             << "параметр «-c»: значение не в кодировке UTF-8 (байт 0xFF в "
                                "позиции 3)";
    // 0xE0 opens a three-byte character, but 0xE1 cannot continue it, so the error points at the
    // first byte.
    QTest::newRow("Windows-1251 own set")
        << QByteArray("--custom") << QByteArray("\xe0\xe1")
        << "параметр «--custom»: значение не в кодировке UTF-8 (байт 0xE0 в позиции 1)";
    QTest::newRow("only") << QByteArray("--only") << QByteArray("\xc3")
                          << "параметр «--only»: значение не в кодировке UTF-8 (байт 0xC3 в "
                             "позиции 1)";
    // These three bytes follow the pattern of UTF-8 but stand for a surrogate, which UTF-8 does
    // not allow. The position is that of the first of them, after the a.
    QTest::newRow("exclude") << QByteArray("-x") << QByteArray("a\xed\xa0\x80")
                             << "параметр «-x»: значение не в кодировке UTF-8 (байт 0xED в "
                                "позиции 2)";
    QTest::newRow("separator") << QByteArray("--separator") << QByteArray("\x80")
                               << "параметр «--separator»: значение не в кодировке UTF-8 (байт "
                                  "0x80 в позиции 1)";
    QTest::newRow("number") << QByteArray("-n") << QByteArray("5\xff")
                            << "параметр «-n»: «5<0xFF>» не целое число";
    // The literal is cut after \xff because 1 and 2 are hexadecimal digits and would be read as
    // part of the escape.
    QTest::newRow("positional") << QByteArray()
                                << QByteArray("\xff"
                                              "12")
                                << "параметр «ДЛИНА»: «<0xFF>12» не целое число";
    QTest::newRow("option name") << QByteArray("--\xffno") << QByteArray()
                                 << "неизвестный параметр «--<0xFF>no»";
}

void TestCli::byteArguments()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    QList<QByteArray> args;
    // An empty field means that the row has no such argument; it is left out and not passed as an
    // empty string.
    if (!option.isEmpty())
        args << option;
    if (!value.isEmpty())
        args << value;
    QCOMPARE(ParseCommandLine(args).Error, message);

    // The real program, given the bytes by a shell's printf.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // sh -c gives the first argument after the script as $0, which is the program's path here.
    // With exec the program takes the shell's place, so the exit status read below is its own.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& arg : args) {
        QString escaped;
        // Each byte becomes a backslash and three octal digits, 0xFF being \377, which printf
        // turns back into the byte. QProcess takes its arguments as QString, which cannot carry
        // bytes that are not text.
        for (const char c : arg)
            escaped +=
                QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(escaped);
    }
    process.setArguments({"-c", script, Program});
    process.start();
    QVERIFY(process.waitForFinished(30'000));
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("trelvix-gen: %1\n").arg(message));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

void TestCli::everyOptionDocumented_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("roff");
    QTest::newRow("Russian man page") << "cli/trelvix-gen.ru.1" << true;
    QTest::newRow("English man page") << "cli/trelvix-gen.en.1" << true;
    QTest::newRow("docs/command-line.md") << "docs/command-line.md" << false;
}

void TestCli::everyOptionDocumented()
{
    // Every long option that --help names, and so every entry of the parser's table.
    QFETCH(QString, file);
    QFETCH(bool, roff);
    QFile text(QStringLiteral(TRELVIX_SOURCE_DIR "/") + file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(text.readAll());
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    QStringList missing;
    for (const QRegularExpressionMatch& match : option.globalMatch(HelpText())) {
        QString name = match.captured();
        // --no-digits is looked up as --digits: mid(5) cuts the five characters of "--no-".
        if (name.startsWith(QLatin1String("--no-")))
            name = QStringLiteral("--") + name.mid(5); // the man pages and README say "and --no-"
        // In the man pages the hyphens of an option are written as \-, so the name is put into
        // that form before the search.
        const QString written = roff ? QString(name).replace('-', QStringLiteral("\\-")) : name;
        // Names are collected, each once, so that one run reports everything a document lacks.
        if (!document.contains(written) && !missing.contains(name))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

void TestCli::lookAlikesDocumented_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Russian man page") << "cli/trelvix-gen.ru.1";
    QTest::newRow("English man page") << "cli/trelvix-gen.en.1";
    QTest::newRow("docs/command-line.md") << "docs/command-line.md";
    QTest::newRow("--help") << "";
}

namespace {

// A table cell of the man pages: the characters apart, each as itself, as a roff escape or, where
// the page must read in ASCII, by its code.
QString RoffCharacters(const QString& cell)
{
    static const QHash<QString, QString> named = {
        {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(ga", "`"}, {"\\-", "-"}, {"\\e", "\\"}};
    QString characters;
    for (const QString& token : cell.split(' ', Qt::SkipEmptyParts)) {
        // In a token such as \[u0417] the code starts after three characters and ends before the
        // bracket, so size - 4 characters are taken: 4 of 8.
        if (token.startsWith("\\[u") && token.endsWith(']'))
            characters += QChar(token.mid(3, token.size() - 4).toUShort(nullptr, 16));
        else if (token.startsWith("U+") && token.size() == 6)
            characters += QChar(token.mid(2).toUShort(nullptr, 16));
        else
            characters += named.value(token, token);
    }
    return characters;
}

// The groups a document lists, as runs of characters.
QStringList DocumentedGroups(const QString& file)
{
    if (file.isEmpty()) {
        // --help: the lines under the option, up to the next one.
        const QString help = HelpText();
        // The search text is eight characters long with its line end, which is why 8 is added to
        // the start and taken off the length below.
        const qsizetype at = help.indexOf("группы:\n");
        const qsizetype end = help.indexOf("--every-set", at);
        return help.mid(at + 8, end - at - 8).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    }
    QFile text(QStringLiteral(TRELVIX_SOURCE_DIR "/") + file);
    // The complaint is returned as if it were the only group, so the comparison fails and shows
    // it.
    if (!text.open(QIODevice::ReadOnly))
        return {"cannot read " + file};
    const QString document = QString::fromUtf8(text.readAll());
    if (file.endsWith(".md")) {
        // The span may run over several lines, so the dot has to match line ends, and the shortest
        // match stops at the first closing pair. Double backticks allow a single backtick as one
        // of the characters.
        const QRegularExpression span(QStringLiteral("look-alike groups: ``(.*?)``"),
                                      QRegularExpression::DotMatchesEverythingOption);
        return span.match(document).captured(1).split(QRegularExpression("\\s+"),
                                                      Qt::SkipEmptyParts);
    }
    // The search goes from the option to the next table start and from there to its end, so tables
    // elsewhere in the page are not taken.
    const qsizetype option = document.indexOf(".B \\-\\-exclude\\-similar");
    const qsizetype start = document.indexOf(".TS\n", option);
    const qsizetype end = document.indexOf(".TE\n", start);
    QStringList groups;
    const QStringList rows = document.mid(start, end - start).split('\n', Qt::SkipEmptyParts);
    // The first two lines are .TS itself and the one below it, neither of which holds a group. In
    // the others the characters stand in the first cell, before the tab.
    for (const QString& row : rows.mid(2))
        groups << RoffCharacters(row.section('\t', 0, 0));
    return groups;
}

} // namespace

void TestCli::lookAlikesDocumented()
{
    // The engine's table is what every document lists, group for group and in its order.
    QFETCH(QString, file);
    QStringList table;
    for (const char* group : SimilarGroups())
        table << QString::fromUtf8(group);
    // Lists are compared in order, so a group that was moved, or whose characters changed places,
    // counts as a difference too.
    QCOMPARE(DocumentedGroups(file), table);
}

void TestCli::helpToFullDevice_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("onStandardError");
    QTest::newRow("help") << QStringList{"--help"} << false;
    QTest::newRow("version") << QStringList{"--version"} << false;
    QTest::newRow("entropy") << QStringList{"--entropy"} << true;
}

void TestCli::helpToFullDevice()
{
    // Help, or the entropy line, that cannot be written is a failed write, as for passwords.
    QFETCH(QStringList, args);
    QFETCH(bool, onStandardError);
    QProcess process;
    // /dev/full accepts being opened and fails each write for lack of space. Only the stream under
    // test is sent there, so the other can still be read.
    if (onStandardError)
        process.setStandardErrorFile(QStringLiteral("/dev/full"));
    else
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    const Finished finished = RunProcess(process, args);
    QCOMPARE(finished.Status, 1);
    // With standard error full the message itself has nowhere to go, so the status tells of the
    // failure. Standard output must stay empty: no password is given when its entropy could not
    // be.
    if (onStandardError)
        QCOMPARE(finished.Out, QByteArray());
    else
        QCOMPARE(QString::fromUtf8(finished.Err),
                 QStringLiteral("trelvix-gen: Stream write error\n"));
}

void TestCli::windowsFormatIsListText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("defaults") << QStringList{"-n", "5000"};
    QTest::newRow("cyrillic and own set")
        << QStringList{"-n", "3000", "--cyrillic-lower", "--cyrillic-upper", "-c", "ёЁ€ "};
    QTest::newRow("segmented") << QStringList{"-n", "2000", "-b", "5", "-B", "3"};
    QTest::newRow("with duplicates removed")
        << Only("digits") + QStringList{"-n", "3000", "-l2", "-u"};
}

void TestCli::windowsFormatIsListText()
{
    // What the window saves for the same passwords: one GeneratePassword per line into a list,
    // duplicates removed there, and the list's text.
    QFETCH(QStringList, args);
    const CommandLine command = ParseCommandLine(args + QStringList{"-w"});
    QCOMPARE(command.What, CommandLine::Action::Generate);
    // Both ways start from the same seed, so they see the same random numbers. Equal bytes
    // therefore mean that they also use them up in the same order.
    SeededRandom windowRandom(9);
    PasswordList list;
    for (std::int64_t i = 0; i < command.Options.Count; ++i)
        list.Append(GeneratePassword(command.Options.Settings, windowRandom).Password);
    // 3,000 draws from 100 texts of two digits must repeat, so a removal that found nothing would
    // be a fault.
    if (command.Options.RemoveDuplicates)
        QVERIFY(list.RemoveDuplicates() > 0);

    SeededRandom random(9);
    const std::string bytes = Run(args + QStringList{"-w"}, random);
    // Sizes are compared first because their numbers show in a failure report, while the check of
    // the whole text reports only that it is false.
    QCOMPARE(bytes.size(), ListText(list).size());
    QVERIFY(bytes == ListText(list));
}

void TestCli::closedPipeStopsCleanly()
{
    // As `trelvix-gen -n <huge> | head -c 11`: the reader goes away and the program ends at
    // once, neither killed by the signal nor complaining.
    int fds[2];
    // With O_CLOEXEC the program does not inherit these two descriptors. If it held the read end
    // too, the pipe would stay open for it and closing ours would go unnoticed.
    QCOMPARE(pipe2(fds, O_CLOEXEC), 0);
    QProcess process;
    const int writeEnd = fds[1];
    // Runs in the child between fork and exec and puts the pipe in place of the standard output
    // that QProcess set up. The copy made by dup2 does not carry the close-on-exec flag, so it
    // reaches the program.
    process.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
    process.start(Program, {"-n", "9223372036854775807"});
    QVERIFY(process.waitForStarted());
    close(fds[1]);
    char line[11];
    // Eleven bytes are one password of the default ten characters and its line end.
    QCOMPARE(read(fds[0], line, sizeof line), ssize_t{sizeof line});
    QCOMPARE(line[10], '\n');
    // This closes the last read end, so the program's next write meets a broken pipe.
    close(fds[0]);
    QVERIFY(Ended(process));
    // NormalExit rules out death by SIGPIPE, and the checks below rule out an error status or a
    // message about the write.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

void TestCli::nonBlockingPipeWaits()
{
    // A pipe handed over in non-blocking mode fills up while the reader is slow: the program
    // waits for it instead of failing.
    int fds[2];
    QCOMPARE(pipe2(fds, O_CLOEXEC), 0);
    // The mode belongs to the open pipe and not to the descriptor, so the copy that becomes the
    // program's standard output has it as well.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    QProcess process;
    const int writeEnd = fds[1];
    process.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
    process.start(Program, {"-n", "200000"});
    QVERIFY(process.waitForStarted());
    // Our copy of the write end has to go, or the reading loop below would not see the end of the
    // data and would wait for ever.
    close(fds[1]);
    // The program has 2.2 MB to write, far more than a pipe usually holds, so during this pause
    // its writes are turned away for want of room.
    QTest::qWait(300);
    qint64 total = 0;
    char buffer[65536];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        total += got;
    close(fds[0]);
    QVERIFY(Ended(process));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    // 200,000 lines of 10 characters and a line end: nothing was lost or written twice while it
    // waited.
    QCOMPARE(total, qint64{200'000 * 11});
}

void TestCli::writeFailure_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("signalIgnored");
    QTest::newRow("-o file") << true << true;
    QTest::newRow("standard output") << false << true;
    // As `ulimit -f` in a shell leaves it: the program must not be killed mid-save.
    QTest::newRow("-o file, ulimit -f") << true << false;
    QTest::newRow("standard output, ulimit -f") << false << false;
}

void TestCli::writeFailure()
{
    // The disk fills up: a file-size limit of 1 MB for the program, either with the signal that
    // would kill it ignored, as on a full disk, or left as a shell leaves it.
    QFETCH(bool, toFile);
    QFETCH(bool, signalIgnored);
    // The folder is named after both flags, so the four rows do not see each other's files.
    const QString folder =
        m_dir.filePath(QStringLiteral("%1-%2").arg(toFile ? "file" : "stdout").arg(signalIgnored));
    const QString path = folder + "/passwords.txt";
    QVERIFY(WriteOldList(path));

    QProcess process;
    // The limit and an ignored signal survive exec, so they hold for the program but not for the
    // test. A million passwords need 11 MB, and the write that goes past 1,048,576 bytes either
    // fails or raises SIGXFSZ.
    process.setChildProcessModifier([signalIgnored] {
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, signalIgnored ? SIG_IGN : SIG_DFL);
    });
    QStringList args = {"-n", "1000000"};
    if (toFile)
        args << "-o" << path;
    else
        process.setStandardOutputFile(path);
    const Finished finished = RunProcess(process, args);
    QCOMPARE(finished.Status, 1);
    QCOMPARE(QString::fromUtf8(finished.Err), QStringLiteral("trelvix-gen: Stream write error\n"));
    if (toFile) {
        // Nothing half-written: the old file stands and no temporary file is left.
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old\r\n"));
        // Hidden files are listed too, since a temporary file left behind might have a name
        // starting with a dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"passwords.txt"});
    } else {
        // Redirected by the caller, the file is not the program's to protect: the part that
        // fitted, exactly the limit, stays in it.
        QCOMPARE(QFileInfo(path).size(), qint64{1 << 20});
    }
}

void TestCli::threadsThatCannotStart_data()
{
    QTest::addColumn<qulonglong>("stack"); // 0: as it is
    QTest::addColumn<qulonglong>("addressSpace");
    // Where no size is given, glibc takes a new thread's stack size from the stack limit. 64 GB
    // cannot be mapped into 2 GB of address space, so starting a thread fails while the program
    // itself has room.
    QTest::newRow("a thread stack larger than the address space") << (64ULL << 30) << (2ULL << 30);
    QTest::newRow("64 MB of address space") << 0ULL << (64ULL << 20);
}

void TestCli::threadsThatCannotStart()
{
    // A large run where the system starts no thread: the caller's thread makes it all.
    if (MemoryLimit::Unavailable())
        QSKIP(MemoryLimit::Unavailable());
    QFETCH(qulonglong, stack);
    QFETCH(qulonglong, addressSpace);
    // The address space differs between the rows and keeps their files apart.
    const QString path = m_dir.filePath(QStringLiteral("threads-%1.txt").arg(addressSpace));
    QProcess process;
    // Set in the child, so the test program keeps its own memory. The stack limit is left alone in
    // the row that tests the address space only.
    process.setChildProcessModifier([stack, addressSpace] {
        if (stack != 0) {
            const rlimit limit{stack, RLIM_INFINITY};
            setrlimit(RLIMIT_STACK, &limit);
        }
        const rlimit limit{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    const Finished finished = RunProcess(process, {"-n", "300000", "-o", path});
    // The message is compared before the status, so a failed run says why in the report.
    QCOMPARE(QString::fromUtf8(finished.Err), QString());
    QCOMPARE(finished.Status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 300000);
}

void TestCli::threadsUnderAMemoryLimit_data()
{
    QTest::addColumn<qulonglong>("addressSpace");
    QTest::newRow("100 MB") << 100'000'000ULL;
    QTest::newRow("70 MB") << 70'000'000ULL;
}

void TestCli::threadsUnderAMemoryLimit()
{
    // Little address space and eight threads asked for: some threads cannot be given their
    // stack, their pieces or their random generator's state. Forty runs, each of which must make
    // the whole list with the threads that could be had, or the caller's alone (one thread makes
    // it under either limit): no crash, and no blame on the random source, which has not failed.
    if (MemoryLimit::Unavailable())
        QSKIP(MemoryLimit::Unavailable());
    QFETCH(qulonglong, addressSpace);
    QProcess process;
    process.setChildProcessModifier([addressSpace] {
        const rlimit limit{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    // Which allocation fails depends on how the threads happen to run, so one good run proves
    // little; the same process object is started again each time.
    for (int run = 0; run < 40; ++run) {
        process.start(Program, {"-n", "1000000", "-j", "8", "-o", "/dev/null"});
        QVERIFY(process.waitForFinished(60'000));
        // Read before the checks, so the output of one run is not left over for the next.
        const QString said = QString::fromUtf8(process.readAllStandardError());
        // A crash is looked for first and reported with the number of the run; an exit code would
        // mean nothing after one.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("run %1 crashed").arg(run)));
        QCOMPARE(said, QString());
        QCOMPARE(process.exitCode(), 0);
    }
}

void TestCli::interruptLeavesNoFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("target"); // what passwords.txt is
    const QStringList streaming{"-n", "9223372036854775807"};
    QTest::newRow("streaming") << streaming << "file";
    // As many as the list can hold, far more than can be made before the signal.
    QTest::newRow("keeping the list for removal") << QStringList{"-u", "-n", "400000000"} << "file";
    // Written in place, so as not to part the names, but only once the whole text is made.
    QTest::newRow("a file with a second name") << streaming << "hard link";
    QTest::newRow("a link to a file not yet made") << streaming << "dangling link";
}

void TestCli::interruptLeavesNoFile()
{
    // Stopped while the file is being written: the old file stands, and no part of the new one
    // is left behind.
    QFETCH(QStringList, args);
    QFETCH(QString, target);
    // The number of arguments tells removal from streaming, and the target tells apart the rows
    // that share the same arguments.
    const QString folder =
        m_dir.filePath(QStringLiteral("interrupt-%1-%2").arg(args.size()).arg(target));
    const QString path = folder + "/passwords.txt";
    QStringList names{"passwords.txt"};
    if (target == "dangling link") {
        QVERIFY(QDir().mkpath(folder));
        // The link names made.txt, which does not exist. The stopped run must not leave a file of
        // that name.
        QVERIFY(QFile::link("made.txt", path));
    } else {
        QVERIFY(WriteOldList(path));
    }
    if (target == "hard link") {
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + "/other name.txt").constData()),
                 0);
        // Put first because the folder listing compared below is sorted by name.
        names.prepend("other name.txt");
    }

    QProcess process;
    process.start(Program, args + QStringList{"-o", path});
    QVERIFY(process.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The new text is on its way once the program holds a file in the folder (the temporary
    // file may have no name there).
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // Each entry in the process's fd folder is a link to what it holds open, so the targets are
    // searched for a path inside the test's folder. An open file without a name still shows a path
    // there. QDir::System also lists links whose target cannot be reached.
    const auto writing = [&] {
        for (const QString& fd :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t size =
                readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target);
            if (size > 0 && QFile::decodeName(QByteArray(target, size)).startsWith(folder + '/'))
                return true;
        }
        return false;
    };
    // Polls until the file is open, with a time limit so that a program that does not open one
    // fails the check below and does not hang the test.
    while (!writing() && clock.elapsed() < 30'000)
        QTest::qWait(20);
    QVERIFY(writing());
    // Some time after the file was opened, so the signal arrives in the middle of the work and not
    // at its very start.
    QTest::qWait(200);
    process.terminate();
    QVERIFY(Ended(process));
    // The program has to end by the signal itself, not by an exit status of its own, so that the
    // caller can tell that it was stopped.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    // The whole content of the folder is compared: a temporary file, or made.txt behind the
    // dangling link, would be one name too many.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             names);
    for (const QString& name : names) {
        // The link still leads nowhere, so there is no old content to compare.
        if (target == "dangling link")
            continue;
        QFile kept(folder + '/' + name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old\r\n"));
    }
}

void TestCli::outputNames_data()
{
    QTest::addColumn<QByteArray>("name");    // as the shell's printf writes it
    QTest::addColumn<QByteArray>("written"); // empty: the run must fail and write nothing
    // The first column holds a backslash and octal digits, which the shell's printf turns into the
    // byte 0xFF; the second holds the byte itself.
    QTest::newRow("not UTF-8") << QByteArray("\\377.txt") << QByteArray("\xff.txt");
    // ld leads to elsewhere/deep, so the system takes ld/.. for elsewhere. Shortening the path as
    // text would give z.txt in the working folder and overwrite the old list there.
    QTest::newRow("up from a link") << QByteArray("ld/../z.txt") << QByteArray("elsewhere/z.txt");
    // The system has to pass through the folder and refuses because it does not exist. Shortened
    // as text, the path would become n.txt and the run would wrongly succeed.
    QTest::newRow("up from a missing folder") << QByteArray("missing/../n.txt") << QByteArray();
    QTest::newRow("an escape in a missing folder")
        << QByteArray("missing/\\033[2J.txt") << QByteArray();
    QTest::newRow("not UTF-8 in a missing folder")
        << QByteArray("missing/\\377.txt") << QByteArray();
}

void TestCli::inPlaceWritersTakeTurns_data()
{
    QTest::addColumn<int>("signal"); // 0: the other program lets go
    QTest::newRow("the other program lets go") << 0;
    QTest::newRow("SIGINT ends the wait") << int(SIGINT);
    QTest::newRow("SIGTERM ends the wait") << int(SIGTERM);
}

void TestCli::inPlaceWritersTakeTurns()
{
    // A file with a second name is written in place; while another program holds it (flock(1),
    // as a second trelvix-gen would), the run says what it waits for and the file stays as it is.
    // A signal ends the wait and the run, the file untouched.
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString path = dir.filePath("t");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(WriteOldList(path));
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("t2")).constData()), 0);
    QProcess holder;
    // A session of its own makes the holder the leader of a process group, so the guard below can
    // end flock and the sleep it started together.
    holder.setChildProcessModifier([] { ::setsid(); });
    // Three seconds where the holder is to let go, a minute where the signal has to end the wait:
    // far longer than the three seconds the run gets below.
    holder.start("flock", {path, "sleep", signal == 0 ? "3" : "60"});
    QVERIFY(holder.waitForStarted());
    const int probe = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    QElapsedTimer clock;
    clock.start();
    // A started process need not hold the lock yet. As long as the probe gets it, flock has not,
    // so it is given back and tried again; without this the run could write before there was
    // anyone to wait for.
    while (::flock(probe, LOCK_EX | LOCK_NB) == 0 && clock.elapsed() < 10'000) {
        ::flock(probe, LOCK_UN);
        QTest::qWait(10);
    }
    ::close(probe);
    // Runs however the slot is left, failed checks included, since those return early; otherwise
    // the holder would keep its lock and sleep on.
    const auto stopHolder = qScopeGuard([&] {
        ::kill(-pid_t(holder.processId()), SIGKILL);
        holder.waitForFinished();
    });

    QProcess process;
    // waitForReadyRead watches the current read channel, which is standard output unless changed,
    // and the notice comes on standard error.
    process.setReadChannel(QProcess::StandardError);
    process.start(Program, {"-n", "1000", "-o", path});
    QVERIFY(process.waitForReadyRead(10'000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("trelvix-gen: Файл «%1» сейчас записывает другая программа: "
                            "сохранение ждёт, пока она закончит.\n")
                 .arg(path));
    // Read while the run is still waiting: the file must not have been cut or opened for rewriting
    // before the lock is had.
    QFile during(path);
    QVERIFY(during.open(QIODevice::ReadOnly));
    QCOMPARE(during.readAll(), QByteArray("old\r\n"));
    if (signal != 0) {
        ::kill(pid_t(process.processId()), signal);
        QVERIFY2(process.waitForFinished(3'000), "the wait did not end on the signal");
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // After a death by signal QProcess gives the signal's number as the exit code, so this
        // tells SIGINT from SIGTERM.
        QCOMPARE(process.exitCode(), signal);
        // Both names and nothing else, so the text made before or during the wait left no file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"t", "t2"}));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("old\r\n"));
        return;
    }
    QVERIFY(process.waitForFinished(30'000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Read through the other name: had the file been replaced by a new one, t2 would still hold
    // the old text.
    QFile after(dir.filePath("t2"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll().count('\n'), 1000);
}

void TestCli::signalDuringAnInPlaceCopy()
{
    // SIGTERM once the text is made and being copied over a file with a second name: the copy
    // finishes, and the run then ends by the signal, so that its caller knows it was stopped.
    QTemporaryDir dir;
    const QString path = dir.filePath("t");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(WriteOldList(path));
    QCOMPARE(::link(native.constData(), QFile::encodeName(dir.filePath("t2")).constData()), 0);
    // No 'o' in these passwords: the old text's first byte changes at the first byte copied.
    const QStringList args{"-n", "3000000", "--no-lower", "--no-symbols", "-o", path};
    // Opened once for all attempts. That works because the file is written in place: the
    // descriptor would keep showing the old text if a new file took over the name.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // The signal has to fall between the first copied byte and the end of the run, which cannot be
    // forced, so up to ten runs are tried.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess process;
        process.start(Program, args);
        QVERIFY(process.waitForStarted());
        char first = 'o';
        // Reads the first byte over and over without a pause, since a wait of even a few
        // milliseconds could miss much of the copy.
        while (::pread(fd, &first, 1, 0) == 1 && first == 'o' &&
               process.state() == QProcess::Running) {
        }
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(60'000));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Checked before the exit status, because the file must be whole in either case, whether
        // the signal came during the copy or after it.
        QCOMPARE(after.readAll().count('\n'), 3000000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"t", "t2"}));
        // Ended as if nothing had happened, so the signal seems to have come too late. The old
        // text is put back, as the next attempt again waits for its first byte to change.
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            QVERIFY(WriteOldList(path)); // over before the signal came: again
            continue;
        }
        ::close(fd);
        // The copy was completed, and still the run must report that it was stopped.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), SIGTERM);
        return;
    }
    ::close(fd);
    QFAIL("every run ended before the signal, or ended 0 after it");
}

void TestCli::signalIgnoredAtStart_data()
{
    QTest::addColumn<bool>("ignored");
    QTest::newRow("SIGHUP ignored, as under nohup") << true;
    QTest::newRow("SIGHUP as the system gives it") << false;
}

void TestCli::signalIgnoredAtStart()
{
    // A signal ignored when the program starts stays ignored: under nohup a hang-up leaves the
    // run to finish its file.
    QFETCH(bool, ignored);
    QTemporaryDir dir;
    const QString path = dir.filePath("out");
    QProcess process;
    // An ignored signal stays ignored across exec, which is how nohup works. The other row sets
    // the default explicitly, so it holds even if the tests themselves run under nohup.
    process.setChildProcessModifier(
        [ignored] { std::signal(SIGHUP, ignored ? SIG_IGN : SIG_DFL); });
    process.start(Program, {"-n", "3000000", "-o", path});
    QVERIFY(process.waitForStarted());
    // Under way once it holds a file in the folder.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // Looks through the links in the process's fd folder for one into the test's own folder. The
    // signal thus arrives while the file is being made and not before the program has set itself
    // up.
    const auto writing = [&] {
        for (const QString& fd :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t size =
                readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target);
            if (size > 0 &&
                QFile::decodeName(QByteArray(target, size)).startsWith(dir.path() + '/'))
                return true;
        }
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    // Also stops if the program has ended, so an early failure shows at the check below and not
    // after half a minute.
    while (!writing() && process.state() == QProcess::Running && clock.elapsed() < 30'000)
        QTest::qWait(5);
    QVERIFY(writing());
    ::kill(pid_t(process.processId()), SIGHUP);
    QVERIFY(process.waitForFinished(60'000));
    // With the default action the hang-up must end the run, and the name must not exist since no
    // complete file was made.
    if (!ignored) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), SIGHUP);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QFile out(path);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().count('\n'), 3000000);
}

void TestCli::wordListNamedInBytes()
{
    // A list whose name is not UTF-8 is read by its bytes, and named by them when it is missing.
    QTemporaryDir dir;
    // Built as bytes in a std::string because 0xFF is not text in UTF-8 and would not pass through
    // a QString unharmed.
    const std::string list = QFile::encodeName(dir.path()).toStdString() + "/w\xff.txt";
    // The stream is a temporary object, destroyed at the end of this statement, so the list is
    // written and closed before a program reads it.
    std::ofstream(list, std::ios::binary) << "alpha\nbeta\n";
    // Runs the program in the list's folder through the shell, whose printf makes the byte from
    // its octal form, and returns what came on each stream.
    const auto run = [&](const char* name) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral("/bin/sh"),
                      {"-c",
                       QStringLiteral("exec \"$0\" -W 2 --wordlist \"$(printf '%1')\"")
                           .arg(QLatin1String(name)),
                       Program});
        process.waitForFinished(30'000);
        return std::pair(process.readAllStandardOutput(), process.readAllStandardError());
    };
    const auto [phrase, warning] = run("w\\377.txt");
    // Either word may come twice, since the words are drawn independently of each other.
    QVERIFY2(QRegularExpression("^(alpha|beta)-(alpha|beta)\n$").match(phrase).hasMatch(),
             phrase.constData());
    // Two words are far below the thousand at which the warning stops, so it must appear although
    // the run succeeds.
    QVERIFY2(warning.contains("предупреждение"), warning.constData());
    const auto [nothing, said] = run("x\\377.txt");
    QCOMPARE(nothing, QByteArray());
    QCOMPARE(QString::fromUtf8(said),
             QStringLiteral("trelvix-gen: список слов «x<0xFF>.txt»: нет такого файла\n"));
}

void TestCli::streamsNamedByPath_data()
{
    QTest::addColumn<QString>("command"); // bash, with $0 the program; prints what reached the end
    QTest::newRow("/dev/stdout into a pipe") << "\"$0\" -n 2 -o /dev/stdout | cat";
    QTest::newRow("/dev/fd/1 into a pipe") << "\"$0\" -n 2 -o /dev/fd/1 | cat";
    // The shell does not wait for the cat behind the substitution by itself, so out.txt might be
    // read before it is filled. wait $! waits for that cat.
    QTest::newRow("process substitution")
        << "\"$0\" -n 2 -o >(cat > out.txt) && wait $! && cat out.txt";
    // The reader goes to the background first, since opening a named pipe for writing waits until
    // someone reads from it. The final wait lets it print before the shell ends.
    QTest::newRow("a link to a named pipe")
        << "mkfifo fifo && ln -s fifo via && { cat fifo & } && \"$0\" -n 2 -o via && wait";
}

void TestCli::streamsNamedByPath()
{
    // A name that leads to a pipe, a terminal or a device is written to as the shell's `>` writes
    // to it, though the link's own text names no file.
    QFETCH(QString, command);
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // bash and not sh, because process substitution is not part of the standard shell.
    process.start(QStringLiteral("/bin/bash"), {"-c", command, Program});
    QVERIFY(process.waitForFinished(30'000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // Two passwords and the empty part after the last line end.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].size(), 10);
    QCOMPARE(lines[2], QByteArray());
}

// `-o` names the file the shell's `>` would write.
void TestCli::outputNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("elsewhere/deep"));
    QVERIFY(QFile::link("elsewhere/deep", dir.filePath("ld")));
    // The old list in the working folder stands where a wrongly shortened ld/../z.txt would lead,
    // and it has to survive all the rows.
    QVERIFY(WriteOldList(dir.filePath("z.txt")));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(
        {"-c",
         QStringLiteral("exec \"$0\" -n 3 -o \"$(printf '%1')\"").arg(QString::fromLatin1(name)),
         Program});
    process.start();
    QVERIFY(process.waitForFinished(30'000));
    // An empty expectation means that the file could not be made, which is a failure of the run,
    // status 1.
    QCOMPARE(process.exitCode(), written.isEmpty() ? 1 : 0);
    const QByteArray said = process.readAllStandardError();
    QVERIFY2(!said.contains('\x1b'), said.constData()); // shown by its code, never sent raw
    if (name.contains("033"))
        QVERIFY2(said.contains("<U+001B>[2J.txt"), said.constData());
    if (name.contains("377") && written.isEmpty())
        QVERIFY2(said.contains("/missing/<0xFF>.txt\""), said.constData());

    QFile kept(dir.filePath("z.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old\r\n"));
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    if (!written.isEmpty()) {
        // Opened by its bytes through the standard library, as one of the names is not UTF-8.
        std::ifstream file(folder + '/' + written.toStdString(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 3);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected =
        name.startsWith("\\") ? std::vector<std::string>{"elsewhere", "ld", "z.txt", "\xff.txt"}
                              : std::vector<std::string>{"elsewhere", "ld", "z.txt"};
    QVERIFY(names == expected);
}

void TestCli::progress_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("standard error on a terminal") << true;
    QTest::newRow("standard error on a pipe") << false;
}

void TestCli::progress()
{
    // A run that lasts: with standard error on a terminal a progress line appears after about a
    // second; on a pipe nothing does, however long the run.
    QFETCH(bool, terminal);
    // A pseudo-terminal lets the program see a real terminal while the test reads what appears
    // there. O_NOCTTY keeps it from becoming the controlling terminal of the test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    // Reads must return at once when there is nothing, or the loop below could not watch the
    // clock.
    fcntl(master, F_SETFL, O_NONBLOCK);
    const QByteArray terminalPath = ptsname(master);
    QProcess process;
    if (terminal) {
        // The child opens the other end and puts it in place of standard error. In the row without
        // a terminal this step is left out, and QProcess's pipe stays.
        process.setChildProcessModifier([terminalPath] {
            const int fd = open(terminalPath.constData(), O_RDWR | O_NOCTTY);
            dup2(fd, STDERR_FILENO);
        });
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(Program, {"-n", "9223372036854775807"});
    QVERIFY(process.waitForStarted());

    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    // With a terminal the loop ends as soon as the line is seen. On a pipe it runs the full 2.5
    // seconds, well past the second after which a line would have come.
    const int wait = terminal ? 30'000 : 2'500;
    while (!seen.contains(" из 9223372036854775807 (") && clock.elapsed() < wait) {
        char buffer[256];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0)
            seen.append(buffer, got);
        else
            QTest::qWait(50);
    }
    process.terminate();
    QVERIFY(Ended(process));
    close(master);
    // Ended by the signal after clearing its line, as an interrupted program should.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    if (terminal) {
        // The line begins with a carriage return, so that each update is written over the one
        // before.
        QVERIFY2(seen.startsWith("\rСоздано паролей: "), seen.constData());
        QVERIFY2(seen.contains(" из 9223372036854775807 ("), seen.constData());
    } else {
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }
}

void TestCli::wordListFileRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<dir>", "<fifo>" and "<none>" make no file
    QTest::addColumn<QString>("message"); // after "список слов «PATH»" or "«PATH»: "
    QTest::newRow("missing") << "missing.txt" << QByteArray("<none>") << ": нет такого файла";
    QTest::newRow("folder") << "folder" << QByteArray("<dir>") << ": не обычный файл и не канал";
    // A device like this would supply bytes without end, so it has to be refused before reading.
    QTest::newRow("device") << "/dev/zero" << QByteArray("<none>")
                            << ": не обычный файл и не канал";
    QTest::newRow("empty") << "empty.txt" << QByteArray() << "список слов пуст";
    QTest::newRow("Windows-1251") << "cp1251.txt" << QByteArray("\xea\xee\xf2\n")
                                  << "список слов, строка 1: не текст UTF-8: байт 0xea в позиции 1";
    QTest::newRow("duplicates") << "twice.txt" << QByteArray("cat\r\ndog\r\ncat\r\n")
                                << "список слов, строка 3: слово «cat» уже есть в строке 1";
    // One word is a valid list as such, but each phrase from it would be the same, so the command
    // refuses it.
    QTest::newRow("one word") << "one.txt" << QByteArray("cat\n")
                              << ": меньше двух разных слов, все фразы были бы одинаковыми";
    QTest::newRow("direction override") << "rlo.txt" << QByteArray("cat\ndo\xe2\x80\xaeg\n")
                                        << "список слов, строка 2: управляющий символ U+202E";
    QTest::newRow("zero-width space") << "zwsp.txt" << QByteArray("\xe2\x80\x8b\ncat\n")
                                      << "список слов, строка 1: управляющий символ U+200B";
    QTest::newRow("a word composed and decomposed, after blank lines")
        << "nfc.txt" << QByteArray("\xc3\xa9t\xc3\xa9\n\n  \ne\xcc\x81te\xcc\x81 \n")
        << QStringLiteral("список слов, строка 4: слово «été» уже есть в строке 1");
    QTest::newRow("a no-break space inside a word")
        << "nbsp.txt" << QByteArray("alpha\nbe\xc2\xa0ta\n")
        << "список слов, строка 2: невидимый в слове символ U+00A0";
}

void TestCli::wordListFileRefused()
{
    // Refused before anything is written: exit 2, nothing on standard output, no file made.
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QStringLiteral("wordlist-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    // The device's name is absolute and used as it stands; the other names go into the row's own
    // folder.
    const QString path = name.startsWith('/') ? name : folder + '/' + name;
    if (content == "<dir>") {
        QVERIFY(QDir().mkpath(path));
    } else if (content != "<none>") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // An output file is named so that the last check can show that the list was refused before the
    // file was made.
    const QString output = folder + "/out.txt";
    QProcess process;
    const Finished finished = RunProcess(process, {"-W", "4", "--wordlist", path, "-o", output});
    QCOMPARE(finished.Status, 2);
    // A leading colon marks a complaint about the file as a whole, which follows its name. The
    // other messages come from reading the list and already start with their own words.
    const QString expected = message.startsWith(':')
                                 ? QStringLiteral("список слов «%1»%2").arg(path, message)
                                 : QStringLiteral("«%1»: %2").arg(path, message);
    QCOMPARE(QString::fromUtf8(finished.Err), QStringLiteral("trelvix-gen: %1\n").arg(expected));
    QCOMPARE(finished.Out, QByteArray());
    QVERIFY(!QFileInfo::exists(output));
}

void TestCli::wordListFromPipes_data()
{
    // A list written into a pipe, by the name each way has: standard input as "-", the same as
    // /dev/stdin, and a named pipe.
    QTest::addColumn<QString>("name");
    QTest::newRow("-") << "-";
    QTest::newRow("/dev/stdin") << "/dev/stdin";
    QTest::newRow("named pipe") << "<fifo>";
}

void TestCli::wordListFromPipes()
{
    QFETCH(QString, name);
    QString path = name;
    QProcess process;
    if (name == "<fifo>") {
        path = m_dir.filePath(QStringLiteral("list.fifo"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    process.start(Program, {"-W", "3", "-n", "50", "--separator", " ", "--wordlist", path});
    QVERIFY(process.waitForStarted());
    // The list has a leading and a trailing space, a CR LF and a blank line, which must not reach
    // the words.
    const QByteArray list = " alpha\r\n\nbeta \ngamma\n";
    if (name == "<fifo>") {
        // Opened without waiting, again and again, until the program reads it: a program that
        // refused the pipe and ended must fail the test, not hang it.
        int fd = -1;
        while (fd < 0 && process.state() == QProcess::Running) {
            // Without waiting, opening a named pipe for writing fails until a reader has it open,
            // so each failure means that the program is not there yet.
            fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            // A pause of 10 ms that also lets QProcess notice the end of the program, on which the
            // loop's condition depends.
            if (fd < 0)
                process.waitForFinished(10);
        }
        QVERIFY2(fd >= 0, process.readAllStandardError().constData());
        // Clears the non-blocking mode needed for opening, so that the write below waits for room
        // and is not cut short.
        QCOMPARE(fcntl(fd, F_SETFL, 0), 0);
        QCOMPARE(::write(fd, list.constData(), static_cast<std::size_t>(list.size())),
                 static_cast<ssize_t>(list.size()));
        ::close(fd);
    } else {
        QCOMPARE(process.write(list), list.size());
        // The program reads the list to its end, which standard input reaches only when this
        // channel is closed.
        process.closeWriteChannel();
    }
    QVERIFY(process.waitForFinished(30'000));
    // Three words give log2(3), about 1.6 bits each. At the threshold of 1,000 a word gives 9.97,
    // still just under the ten bits named.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("trelvix-gen: предупреждение: в списке всего 3 разных слова (меньше "
                            "1000): каждое слово фразы даёт меньше 10 бит\n"));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // Fifty phrases and the empty part after the last line end.
    QCOMPARE(lines.size(), 51);
    for (const QByteArray& line : lines.first(50)) {
        const QList<QByteArray> words = line.split(' ');
        QCOMPARE(words.size(), 3);
        for (const QByteArray& word : words)
            QVERIFY2(word == "alpha" || word == "beta" || word == "gamma", line.constData());
    }
}

void TestCli::wordListBeyondMemory()
{
    // A list of two million words (22 MB) under an address space that holds the program but not
    // the list's table: a failure with the usual words, exit 1, nothing written, never an abort.
    if (MemoryLimit::Unavailable())
        QSKIP(MemoryLimit::Unavailable());
    const QString path = m_dir.filePath(QStringLiteral("two-million.txt"));
    {
        // The inner block closes the file, and with it flushes the text, before the program is
        // started.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text;
        for (int i = 0; i < 2'000'000; ++i)
            text += QByteArray::number(i).rightJustified(10, '0') + '\n';
        QCOMPARE(file.write(text), text.size());
    }
    // Found by trial: the program and its libraries start in 60 MB of address space; this list
    // needs over 100.
    QProcess process;
    // The limit is set in kilobytes by the shell, and exec hands it to the program, which takes
    // the place of the shell. The first argument after the script is the program as $0, and the
    // rest are passed on through "$@".
    process.start(QStringLiteral("/bin/bash"),
                  QStringList{"-c", "ulimit -v 80000 && exec \"$0\" \"$@\"", Program, "-W", "3",
                              "--wordlist", path, "-o", m_dir.filePath("beyond.txt")});
    QVERIFY(process.waitForFinished(60'000));
    // Running out of memory has to be caught and reported; an uncaught exception would abort and
    // show as a crash here.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("trelvix-gen: Недостаточно памяти\n"));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("beyond.txt")));
}

void TestCli::phraseLength_data()
{
    // The longest phrase the list can make is held to a password's limit before any is made.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("wordLength");
    QTest::addColumn<QString>("refusal"); // empty: made
    // A hundred words of 100,000 characters and 99 separators make 10,000,099.
    QTest::newRow("a hundred words of 100,000 characters")
        << QStringList{"-W", "100"} << 100'000
        << "Слишком длинная фраза: до 10000099 символов (не больше 1000000)";
    // 100,000 × 100,000 characters and 99,999 separators make 10,000,099,999, more than 32 bits
    // can hold, so the length has to be worked out in a wider type.
    QTest::newRow("a hundred thousand words")
        << QStringList{"-W", "100000"} << 100'000
        << "Слишком длинная фраза: до 10000099999 символов (не больше 1000000)";
    // Twice 499,999 and a separator of two characters make exactly 1,000,000. In the next row the
    // digit adds the one character too many.
    QTest::newRow("two words and a separator, just within")
        << QStringList{"-W", "2", "--separator", "ab"} << 499'999 << "";
    QTest::newRow("one character over with the number")
        << QStringList{"-W", "2", "--separator", "ab", "--with-number"} << 499'999
        << "Слишком длинная фраза: до 1000001 символа (не больше 1000000)";
}

void TestCli::phraseLength()
{
    QFETCH(QStringList, args);
    QFETCH(int, wordLength);
    QFETCH(QString, refusal);
    const QString path = m_dir.filePath(QStringLiteral("long-%1.txt").arg(wordLength));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both words have the same length, so each phrase is as long as the longest one and the
    // accepted row can be checked for its exact size.
    file.write(QByteArray(wordLength, 'x') + '\n' + QByteArray(wordLength, 'y') + '\n');
    // Closed before the run, so that the program finds the complete list.
    file.close();
    QProcess process;
    const Finished finished = RunProcess(process, args + QStringList{"--wordlist", path});
    if (refusal.isEmpty()) {
        QCOMPARE(finished.Status, 0);
        QCOMPARE(finished.Out.size(), 1'000'000 + 1);
        return;
    }
    QCOMPARE(finished.Status, 2);
    // Only the end is compared, which leaves room for text ahead of the refusal.
    QVERIFY2(QString::fromUtf8(finished.Err).endsWith(refusal + '\n'), finished.Err.constData());
    QCOMPARE(finished.Out, QByteArray());
}

void TestCli::phrases_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("wordsInPhrase");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("capitalized");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<bool>("windows");
    // Without -W the number of words is the default, six.
    QTest::newRow("six words by default with --capitalize")
        << QStringList{"--capitalize", "-n", "200"} << 6 << "-" << true << false << false;
    QTest::newRow("four words, a space, a number")
        << QStringList{"-W", "4", "--separator", " ", "--with-number", "-n", "200"} << 4 << " "
        << false << true << false;
    QTest::newRow("no separator, the window's format")
        << QStringList{"-W3", "--separator=", "-w", "-n", "200"} << 3 << "" << false << false
        << true;
    // One word a phrase limits the possible lines to the 7,776 words of the list, so removal has
    // much to do.
    QTest::newRow("without repeats")
        << QStringList{"-W", "1", "-u", "-n", "30000"} << 1 << "-" << false << false << false;
}

void TestCli::phrases()
{
    QFETCH(QStringList, args);
    QFETCH(int, wordsInPhrase);
    QFETCH(QString, separator);
    QFETCH(bool, capitalized);
    QFETCH(bool, numbered);
    QFETCH(bool, windows);
    SystemRandom random;
    const std::string bytes = Run(args, random);
    const QString text = windows ? Cp1251::Decode(bytes) : QString::fromUtf8(bytes);
    QStringList lines = text.split(windows ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    QCOMPARE(lines.takeLast(), QString());
    // A line is the words of the list, each perhaps with a digit, joined by the separator; some
    // words hold a hyphen themselves, so the line is taken apart by trying every word that fits.
    QSet<QString> words;
    // The words are put into the form they should have in the output, so a missing capital makes
    // the line unreadable to the search below.
    for (std::size_t i = 0; i < WordList::Eff().Size(); ++i)
        words.insert(QString::fromStdString(capitalized ? WordList::Eff().CapitalizedAt(i)
                                                        : std::string(WordList::Eff().At(i))));
    // Reads one word from the front, then the separator, then the rest with one word fewer, and
    // goes back to a longer word if the rest does not fit. For "t-shirt-zoom" and two words, "t"
    // is no word, "t-shirt" is, and "zoom" remains after the hyphen. It calls itself, hence
    // std::function and not a plain lambda.
    const std::function<bool(QStringView, int)> phrase = [&](QStringView rest, int left) {
        for (qsizetype end = 1; end <= rest.size(); ++end) {
            QStringView head = rest.first(end);
            // The digit is dropped from the word but still counted in the length that is skipped.
            // Any word may carry one here; that there is just one in the line is checked below.
            if (head.back().isDigit())
                head.chop(1);
            if (!words.contains(head.toString()))
                continue;
            const QStringView after = rest.sliced(end);
            // The last word must use up the line; after an earlier one the separator has to
            // follow.
            if (left == 1 ? after.isEmpty()
                          : after.startsWith(separator) &&
                                phrase(after.sliced(separator.size()), left - 1))
                return true;
        }
        return false;
    };
    if (args.contains("-u")) {
        // Of 7,776 words, 30,000 draws leave nearly all seen and none twice.
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
        // About 7776 × (1 - e^(-30000/7776)), near 7,610 words, can be expected, so the lower
        // bound of 7,000 leaves ample room for chance.
        QVERIFY2(lines.size() > 7000 && lines.size() <= 7776,
                 qPrintable(QString::number(lines.size())));
    } else {
        QCOMPARE(lines.size(), 200);
    }
    for (const QString& line : lines) {
        QVERIFY2(phrase(line, wordsInPhrase), qPrintable(line));
        // Counts the digits of the whole line, which the search above leaves open: exactly one
        // with a number asked for, otherwise none.
        QCOMPARE(std::count_if(line.begin(), line.end(), [](QChar c) { return c.isDigit(); }),
                 numbered ? 1 : 0);
    }
}

void TestCli::entropyLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("wordList"); // written to a file for --wordlist when not empty
    QTest::addColumn<QString>("line");
    // 10 characters of the default pool: 24 letters, 8 digits and a of 103 slots... worked out by
    // hand: 10 x 6.4514 bits.
    const QByteArray none;
    QTest::newRow("defaults") << QStringList{} << none
                              << "Энтропия: 64,5 бит; оценка сложности в окне: 40 из 96";
    QTest::newRow("hexadecimal") << QStringList{"--only", "0123456789abcdef", "32"} << none
                                 << "Энтропия: 128,0 бит; оценка сложности в окне: 0 из 96";
    QTest::newRow("six words") << QStringList{"-W", "6"} << none
                               << "Энтропия: 77,5 бит (6 слов из списка в 7776 слов)";
    // The number adds a choice among 6 places and 10 digits, log2(60) or 5.9 bits: 83.45 in all.
    // It is shown as 83,4, cut and not rounded, so the line does not promise more than there is.
    QTest::newRow("six words and a number") << QStringList{"-W", "6", "--with-number"} << none
                                            << "Энтропия: 83,4 бит (6 слов из списка в 7776 слов)";
    // No word of the EFF's list starts another, so a phrase without separators reads one way.
    QTest::newRow("the EFF's list without separators")
        << QStringList{"-W", "6", "--separator="} << none
        << "Энтропия: 77,5 бит (6 слов из списка в 7776 слов)";
    // Four digits give 4 × 3.3219 = 13.29 bits, shown cut to 13,2.
    QTest::newRow("rules of four digits")
        << QStringList{"--rules", "minlength: 4; maxlength: 4; allowed: digit"} << none
        << "Энтропия: 13,2 бит (пароли из 4 символов, которые допускает правило)";
    QTest::newRow("a site's rules within their lengths")
        << QStringList{"--site", "login.paypal.com", "-l", "12"} << none
        << "Энтропия: 74,0 бит (пароли из 12 символов, которые допускает правило)";
    // The small lists: a warning first, then the line.
    const QString small = QStringLiteral("trelvix-gen: предупреждение: в списке всего %1 (меньше "
                                         "1000): каждое слово фразы даёт меньше 10 бит\n");
    // The two spellings merge into one with a share of 2/3, which gives 2.75 bits for three words,
    // shown as 2,7. The line names both the size of the list and the number of words that remain
    // different.
    QTest::newRow("capitals make two words one")
        << QStringList{"-W", "3", "--capitalize"} << QByteArray("apple\nApple\npear\n")
        << small.arg("2 разных слова") +
               "Энтропия: 2,7 бит (3 слова из списка в 3 слова, с прописной буквы различных 2)";
    // The draws give 2 bits but the phrases less, since "aaa" comes about in two ways, so the
    // figure is worded as an upper bound.
    QTest::newRow("one word and its prefix, no separator")
        << QStringList{"-W", "2", "--separator="} << QByteArray("a\naa\n")
        << small.arg("2 разных слова") +
               "Энтропия: не больше 2,0 бит (2 слова из списка в 2 слова; одна и та же фраза "
               "может получиться из разных слов)";
    QTest::newRow("a word holding the separator")
        << QStringList{"-W", "2"} << QByteArray("a-b\nc\na\nb-c\n")
        << small.arg("4 разных слова") +
               "Энтропия: не больше 4,0 бит (2 слова из списка в 4 слова; одна и та же фраза "
               "может получиться из разных слов)";
    // Two words of four and a number give 4 + log2(20) = 8.32 bits. As an upper bound this is
    // rounded up to 8,4, where the exact figures are cut down.
    QTest::newRow("a number that makes another word")
        << QStringList{"-W", "2", "--with-number"} << QByteArray("a\na1\nb\nb1\n")
        << small.arg("4 разных слова") +
               "Энтропия: не больше 8,4 бит (2 слова из списка в 4 слова; одна и та же фраза "
               "может получиться из разных слов)";
    // 21 takes the singular form of the noun in Russian, and log2(21) = 4.39 is shown as 4,3. The
    // literal is cut after the mark because a is a hexadecimal digit and would lengthen the
    // escape.
    QTest::newRow("a byte-order mark, twenty-one words")
        << QStringList{"-W", "1"}
        << QByteArray("\xef\xbb\xbf"
                      "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt\nu\n")
        << small.arg("21 разное слово") + "Энтропия: 4,3 бит (1 слово из списка в 21 слово)";
}

void TestCli::entropyLine()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, wordList);
    QFETCH(QString, line);
    if (!wordList.isEmpty()) {
        // The row's name goes into the file's name, so the lists do not overwrite each other.
        const QString path =
            m_dir.filePath(QStringLiteral("entropy-%1.txt").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wordList) == wordList.size());
        file.close();
        args << "--wordlist" << path;
    }
    QProcess process;
    const Finished finished = RunProcess(process, args + QStringList{"--entropy"});
    QCOMPARE(finished.Status, 0);
    // The whole of standard error is compared, so an unexpected warning, or a missing one, fails
    // the row.
    QCOMPARE(QString::fromUtf8(finished.Err), line + '\n');
    // The entropy line accompanies the output and does not replace it: the one password still
    // comes on standard output.
    QCOMPARE(finished.Out.count('\n'), 1);
}

void TestCli::parallel_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("alphabet");
    QTest::newRow("two threads, whole pieces")
        << QStringList{"-n", "200000"} << 2 << 10 << Defaults();
    // The count and the number of threads do not divide evenly, so the work cannot be shared out
    // in equal parts.
    QTest::newRow("three threads, a piece cut short")
        << QStringList{"-n", "1000003", "-l", "7"} << 3 << 7 << Defaults();
    // Each letter takes two bytes, so a line's size in bytes differs from its length in
    // characters; a piece cut by the wrong measure would split a letter.
    QTest::newRow("Cyrillic in UTF-8")
        << QStringList{"-n", "300001", "--only", "жЖё"} << 2 << 10 << QStringLiteral("жЖё");
    QTest::newRow("every set, blocks")
        << QStringList{"-n", "250000", "--every-set", "-s"} << 2 << 19 << Defaults();
    QTest::newRow("a site's rules")
        << QStringList{"-n", "250000", "--rules", "maxlength: 12; required: [x]; allowed: [yz]"}
        << 2 << 12 << "xyz";
}

void TestCli::parallel()
{
    // Made by several threads, each with its own source: exactly the count, every line whole.
    QFETCH(QStringList, args);
    QFETCH(int, threads);
    QFETCH(int, length);
    QFETCH(QString, alphabet);
    CommandLine command = ParseCommandLine(args);
    QCOMPARE(command.Error, QString());
    // Set directly on the parsed options, so the number of threads comes from the row and not from
    // the machine.
    command.Options.Threads = threads;
    std::string text;
    SeededRandom unused(1);
    // Atomic because the function that makes the sources may be called from several threads at
    // once.
    std::atomic<int> made{0};
    // The last argument makes a random source for a thread. The function that receives the text
    // has no lock of its own, so the test relies on the pieces being handed over one at a time.
    WritePasswords(
        command.Options, unused, [&text](std::string_view piece) { text += piece; }, {},
        [&made] {
            ++made;
            return std::make_unique<SystemRandom>();
        });
    // As many sources as threads: none shares its generator with another, and the requested number
    // really took part.
    QCOMPARE(made.load(), threads);
    const QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), command.Options.Count);
    QCOMPARE(text.back(), '\n');
    for (const QString& line : lines) {
        QCOMPARE(line.size(), length);
        // Hyphens are allowed only in the row of length 19, four blocks of four, at the places 4,
        // 9 and 14.
        for (qsizetype i = 0; i < line.size(); ++i)
            QVERIFY2(alphabet.contains(line[i]) || (length == 19 && i % 5 == 4 && line[i] == '-'),
                     qPrintable(line));
    }
}

void TestCli::parallelStopsOnFailure()
{
    // A write that fails midway ends the run with the failure, every thread stopped, and a
    // source that cannot be had is reported rather than waited for.
    CommandLine command = ParseCommandLine(QStringList{"-n", "10000000"});
    command.Options.Threads = 2;
    SeededRandom unused(1);
    int pieces = 0;
    try {
        WritePasswords(
            command.Options, unused,
            [&pieces](std::string_view) {
                // The failure comes with the third piece, when the threads are already at work and
                // more pieces are being made.
                if (++pieces == 3)
                    throw Failure(FailureKind::StreamWriteError);
            },
            {}, [] { return std::make_unique<SystemRandom>(); });
        // Reached only if WritePasswords returned. A run that failed to stop its threads would
        // hang here instead.
        QFAIL("the failed write went unnoticed");
    } catch (const Failure& failure) {
        QCOMPARE(failure.Kind(), FailureKind::StreamWriteError);
    }
    // After the failure not one more piece may be handed over, even if other threads had some
    // ready.
    QCOMPARE(pieces, 3);
}

void TestCli::interruptWhilePipeStalls()
{
    // As `trelvix-gen -n 100000000 | sleep 6` and Ctrl+C: the reader takes nothing, the write
    // waits on a full pipe, and the signal still ends the program at once.
    int fds[2];
    QCOMPARE(pipe2(fds, O_CLOEXEC), 0);
    QProcess process;
    const int writeEnd = fds[1];
    process.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
    process.start(Program, {"-n", "100000000"});
    QVERIFY(process.waitForStarted());
    close(fds[1]);
    // Full once the pipe holds what it can.
    QTest::qWait(1000);
    QElapsedTimer clock;
    clock.start();
    kill(static_cast<pid_t>(process.processId()), SIGINT);
    // The time is limited so that a program that ignores the signal while waiting on the pipe
    // fails the test and does not hang it.
    const bool ended = process.waitForFinished(3000);
    // Closed only after the wait. Closing it sooner would free the program through a broken pipe,
    // and the test would no longer show that the signal did it.
    close(fds[0]);
    // A program that is still running is killed before the check fails, so that it does not
    // outlive the test.
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "still running 3 s after SIGINT");
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// Starts without a display. It still sets up a core application, whose event loop QTest::qWait and
// QProcess use while the tests wait.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
