// Passwords by a site's rules (--rules, --site): the rules as the language reads them, what cannot
// be met, every password of a small rule equally likely, and every rule of the shipped list.
#include "failure.h"
#include "failuretext.h"
#include "options.h"
#include "passwordrules.h"
#include "passwordstream.h"
#include "randomsource.h"
#include "rulemaker.h"
#include "siterules.h"

#include "chisquare.h"

#include <cmath>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Checks the path from rule text to finished passwords, from three sides. ParsePasswordRules and
// RuleMaker are compared with tables of expected sets, numbers and exact refusal messages. For
// small rules the allowed passwords are listed by brute force, and the maker's entropy and the
// counts of its draws are held against that list. Site lookup is tested alone, and then each entry
// of the shipped list goes through the command line, with its output split into lines and judged.
// Fault is the common judge of a single password, and Refusal turns a thrown Failure into text
// that can be compared.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots in the order they are declared and calls a slot's _data partner
    // first, so these names must stay in pairs.
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void uniform_data();
    void uniform();
    void sites_data();
    void sites();
    void everyRuleOfTheList();
};

namespace {

// What a password must be under the rules, checked here from the rules alone.
QString Fault(const PasswordRules& rules, std::string_view password, std::int64_t length)
{
    // The checks run from cheapest to dearest and stop at the first fault; an empty result means
    // the password meets the rules.
    if (static_cast<std::int64_t>(password.size()) != length)
        return QStringLiteral("length %1, not %2").arg(password.size()).arg(length);
    for (const char c : password)
        if (rules.Allowed.find(c) == std::string::npos)
            return QStringLiteral("'%1' is not allowed").arg(QLatin1Char(c));
    // An empty set finds no character in any password, so a rule that requires one is met by none.
    for (const std::string& set : rules.Required)
        if (password.find_first_of(set) == std::string_view::npos)
            return QStringLiteral("nothing of [%1]").arg(QString::fromStdString(set));
    std::int64_t run = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        // Length of the run that ends at i: "aab" gives 1, 2, 1. A limit of 0 means no limit; with
        // a limit of 2, "aaa" is reported as a run of 3.
        run = i > 0 && password[i] == password[i - 1] ? run + 1 : 1;
        if (rules.MaxConsecutive > 0 && run > rules.MaxConsecutive)
            return QStringLiteral("a run of %1").arg(run);
    }
    return QString();
}

// Lets the tables list characters in any readable order. Duplicates stay, so a character written
// twice in a table would be expected twice.
std::string Letters(std::string set)
{
    std::sort(set.begin(), set.end());
    return set;
}

// Only Failure is caught; any other exception passes through and fails the test. The text returned
// when nothing is thrown is also what sites() expects for a listed domain.
QString Refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return FailureText(failure);
    }
    return QStringLiteral("nothing refused");
}

} // namespace

// A 0 in the last three columns means that the rule sets no such limit.
void TestRules::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxConsecutive");
    const QString digits = "0123456789";
    const QString lower = "abcdefghijklmnopqrstuvwxyz";
    const QString upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The space counts as a special character, which makes 33 here and 95 in the whole printable
    // set.
    const QString special = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    const QString printable = special + digits + upper + lower;
    // Classes after one "required" form a single set, so one letter of either case is enough,
    // while the digit is a demand of its own. The allowed characters are those of all the required
    // sets and the allowed class together.
    QTest::newRow("the issue's example")
        << "minlength: 8; maxlength: 16; required: lower, upper; required: digit; allowed: [-_]; "
           "max-consecutive: 2;"
        << QStringList{digits, upper + lower} << "-" + digits + upper + "_" + lower << 8 << 16 << 2;
    QTest::newRow("nothing said: all printable ASCII")
        << "" << QStringList{} << printable << 0 << 0 << 0;
    QTest::newRow("only lengths") << "minlength: 6; maxlength: 16;" << QStringList{} << printable
                                  << 6 << 16 << 0;
    // With no "allowed" given, the required digits alone are the alphabet; all printable ASCII is
    // used only when no class is named.
    QTest::newRow("names in any case, spaces anywhere, no last ';'")
        << "  REQUIRED :Digit ;  MinLength:4" << QStringList{digits} << digits << 4 << 0 << 0;
    // Of the two closing brackets the first is a character and the second ends the class.
    QTest::newRow("a '-' first and ']]' at the end are characters")
        << "required: [-a]]" << QStringList{"-]a"} << "-]a" << 0 << 0 << 0;
    QTest::newRow("a class of ']' alone") << "allowed: []]" << QStringList{} << "]" << 0 << 0 << 0;
    QTest::newRow("characters outside ASCII are left out")
        << QStringLiteral("required: [ä!§]") << QStringList{"!"} << "!" << 0 << 0 << 0;
    // A password with an "A" already has an upper-case letter and a letter of either case, so only
    // the narrowest set is left. The wider sets still count towards the allowed characters.
    QTest::newRow("repeated and wider required sets ask nothing more")
        << "required: upper; required: upper; required: upper, lower; required: [A]"
        << QStringList{"A"} << upper + lower << 0 << 0 << 0;
    QTest::newRow("the narrower length of two, the smaller run")
        << "minlength: 4; minlength: 8; maxlength: 20; maxlength: 12; max-consecutive: 3; "
           "max-consecutive: 2; allowed: digit"
        << QStringList{} << digits << 8 << 12 << 2;
    QTest::newRow("unicode is drawn as printable ASCII")
        << "required: unicode" << QStringList{printable} << printable << 0 << 0 << 0;
}

void TestRules::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, required);
    QFETCH(QString, allowed);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    QFETCH(int, maxConsecutive);
    const PasswordRules rules = ParsePasswordRules(text.toStdString());
    QStringList sets;
    for (const std::string& set : rules.Required)
        sets << QString::fromStdString(set);
    // Only the expected sets have their characters sorted here, so the parser itself must return
    // each set in sorted order.
    QStringList expected;
    for (const QString& set : required)
        expected << QString::fromStdString(Letters(set.toStdString()));
    // The order of the sets among themselves is free; a set too many or too few still shows.
    sets.sort();
    expected.sort();
    QCOMPARE(sets, expected);
    QCOMPARE(QString::fromStdString(rules.Allowed),
             QString::fromStdString(Letters(allowed.toStdString())));
    QCOMPARE(rules.MinLength, minLength);
    QCOMPARE(rules.MaxLength, maxLength);
    QCOMPARE(rules.MaxConsecutive, maxConsecutive);
}

// Messages are compared whole. Places count from 1 and name the character where reading stopped:
// in the first row "lower" starts at 24, after the skipped space.
void TestRules::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length"); // 0: the rules' own
    QTest::addColumn<QString>("message");
    QTest::newRow("no colon") << "minlength: 8; required lower" << 0
                              << "правило, позиция 24: ожидалось «:»";
    QTest::newRow("no semicolon") << "minlength: 8 maxlength: 9" << 0
                                  << "правило, позиция 14: ожидалось «;»";
    QTest::newRow("unknown property")
        << "minlength: 8; colour: red" << 0 << "правило, позиция 15: неизвестное свойство «colour»";
    QTest::newRow("unknown class") << "required: lower, vowels" << 0
                                   << "правило, позиция 18: неизвестный класс символов «vowels»";
    // The place is that of the opening bracket, not of the end of the text.
    QTest::newRow("class not closed") << "allowed: digit; required: [abc" << 0
                                      << "правило, позиция 27: класс символов не закрыт «]»";
    QTest::newRow("a number that is not one")
        << "minlength: eight" << 0 << "правило, позиция 12: ожидалось целое число";
    QTest::newRow("no class") << "required: ;" << 0
                              << "правило, позиция 11: ожидался класс символов (upper, lower, "
                                 "digit, special, ascii-printable, unicode или [символы])";
    QTest::newRow("a '-' inside a class")
        << "required: [a-z]" << 0
        << "правило, позиция 13: «-» в классе символов может стоять только первым";
    // The text has 15 characters, so the missing colon is expected at 16, just past the end; "ё"
    // takes two bytes in UTF-8, and counting bytes would give 17.
    QTest::newRow("the place counts characters, not bytes")
        << QStringLiteral("allowed: [ё]; x") << 0 << "правило, позиция 16: ожидалось «:»";
    QTest::newRow("lengths that cross") << "minlength: 12; maxlength: 8" << 0
                                        << "правило невыполнимо: minlength 12 больше maxlength 8";
    QTest::newRow("a length outside the rules")
        << "minlength: 8; maxlength: 16" << 17 << "длина 17 вне пределов правила: от 8 до 16";
    QTest::newRow("a length below the rules' least")
        << "minlength: 8" << 7 << "длина 7 меньше наименьшей длины правила 8";
    // Three sets with no character in common need three places, and the longest password has two.
    QTest::newRow("more sets than characters")
        << "maxlength: 2; required: [a]; required: [b]; required: [c]" << 0
        << "правило невыполнимо: ни один пароль длины 2 ему не отвечает";
    // "[]" is an empty class, unlike "[]]" above. With no length in the rule or the call, the
    // maker takes 20, as the message shows.
    QTest::newRow("an empty required class")
        << "required: []; allowed: digit" << 0
        << "правило невыполнимо: ни один пароль длины 20 ему не отвечает";
    QTest::newRow("a class of characters outside ASCII only")
        << QStringLiteral("required: [äö]; allowed: lower") << 0
        << "правило невыполнимо: ни один пароль длины 20 ему не отвечает";
    QTest::newRow("one character and no repeats")
        << "allowed: [a]; max-consecutive: 1" << 3
        << "правило невыполнимо: ни один пароль длины 3 ему не отвечает";
    // Of the 95^4 = 81450625 strings of four printable characters only the 4! = 24 orders of a, b,
    // c and d qualify: one in about 3.39 million.
    QTest::newRow("met by too few draws")
        << "maxlength: 4; required: [a]; required: [b]; required: [c]; required: [d]; allowed: "
           "ascii-printable"
        << 0
        << "правилу отвечает в среднем один пароль длины 4 из 3.39e+06: выбор без перекоса "
           "занял бы слишком долго";
}

void TestRules::refused()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, message);
    // Parsing and building the maker share one action, so a row may expect a refusal from either;
    // the maker itself is thrown away.
    QCOMPARE(Refusal([&] { RuleMaker(ParsePasswordRules(text.toStdString()), length); }), message);
}

void TestRules::uniform_data()
{
    // Rules small enough to list every password they allow.
    QTest::addColumn<QString>("text");
    // As in refused_data, 0 leaves the length to the rule.
    QTest::addColumn<int>("length");
    // Of 4^3 = 64 strings, 8 lack both a and b, 27 lack c, and "ddd" is in both groups: 64 - 8 -
    // 27 + 1 = 30 passwords.
    QTest::newRow("two required sets") << "required: [ab]; required: [c]; allowed: [d]" << 3;
    // A single "b" meets both sets, so a maker that reserved one place for each set would favour
    // some passwords.
    QTest::newRow("a set inside another's characters")
        << "required: [ab]; required: [bc]; allowed: [d]" << 3;
    QTest::newRow("no run of two") << "required: [a]; allowed: [bc]; max-consecutive: 1" << 4;
    QTest::newRow("runs and sets") << "required: [ab]; required: [c]; max-consecutive: 2" << 5;
    QTest::newRow("lengths choose the length")
        << "minlength: 3; maxlength: 3; required: digit; allowed: [xy]" << 0;
}

void TestRules::uniform()
{
    // Every allowed password equally likely, none other drawn; the entropy is log2 of their
    // number.
    QFETCH(QString, text);
    QFETCH(int, length);
    const PasswordRules rules = ParsePasswordRules(text.toStdString());
    const RuleMaker maker(rules, length);
    const auto size = static_cast<std::int64_t>(maker.Length());
    // Starts with one empty string, since each round extends what is there; after i rounds it
    // holds every string of i allowed characters. The size grows as a power of the length, so
    // rules added above must stay small.
    std::vector<std::string> all{std::string()};
    for (std::int64_t i = 0; i < size; ++i) {
        std::vector<std::string> longer;
        for (const std::string& head : all)
            for (const char c : rules.Allowed)
                longer.push_back(head + c);
        all = std::move(longer);
    }
    // The 1 only holds the place; the probability can be set once all passwords are counted.
    std::map<std::string, double> expected;
    for (const std::string& password : all)
        if (Fault(rules, password, size).isEmpty())
            expected[password] = 1;
    QVERIFY(expected.size() > 10);
    for (auto& [password, p] : expected)
        p = 1.0 / static_cast<double>(expected.size());
    QVERIFY2(
        std::abs(maker.Bits() - std::log2(static_cast<double>(expected.size()))) < 1e-9,
        qPrintable(
            QStringLiteral("%1 bits for %2 passwords").arg(maker.Bits()).arg(expected.size())));

    SystemRandom random;
    std::map<std::string, std::int64_t> seen;
    // About 200 hits are expected for each password, enough for a chi-square comparison; 30
    // passwords take 6000 draws.
    const std::int64_t draws = 200 * static_cast<std::int64_t>(expected.size());
    // Make gets a bare pointer, so the string must have its full length beforehand. The same
    // buffer is overwritten by each draw.
    std::string password(maker.Length(), '\0');
    for (std::int64_t i = 0; i < draws; ++i) {
        maker.Make(random, password.data());
        ++seen[password];
    }
    QString report;
    QVERIFY2(Uniform(expected, seen, draws, report), qPrintable(report));
}

void TestRules::sites_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("rules"); // empty: none
    const QString paypal = "minlength: 8; maxlength: 20; max-consecutive: 3; required: lower, "
                           "upper; required: digit, [!@#$%^&*()];";
    QTest::newRow("the domain") << "paypal.com" << paypal;
    QTest::newRow("a subdomain") << "www.login.paypal.com" << paypal;
    QTest::newRow("capitals and the final dot") << "PayPal.COM." << paypal;
    // A parent domain matches only at a dot, not at any common ending.
    QTest::newRow("a longer name is not a subdomain") << "notpaypal.com" << QString();
    QTest::newRow("the top-level domain") << "com" << QString();
    QTest::newRow("a domain nobody listed") << "example.org" << QString();
}

void TestRules::sites()
{
    QFETCH(QString, domain);
    QFETCH(QString, rules);
    // For an unlisted domain SiteRules throws before the inner comparison is made. If that
    // comparison fails, it returns from the lambda alone, but the test is still marked as failed.
    QCOMPARE(Refusal([&] { QCOMPARE(SiteRules(domain), rules); }),
             rules.isEmpty() ? QStringLiteral("для сайта «%1» нет правил паролей").arg(domain)
                             : QStringLiteral("nothing refused"));
}

void TestRules::everyRuleOfTheList()
{
    // The list as the repository ships it: every rule parses, is what the program holds for its
    // domain, and gives a thousand passwords through --site that meet it.
    QFile file(QStringLiteral(TRELVIX_SOURCE_DIR "/data/password-rules/password-rules.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject list = QJsonDocument::fromJson(file.readAll()).object();
    // Must be changed along with the list. It also catches a file that is not valid JSON, which
    // would give an empty object and a loop with nothing to check.
    QCOMPARE(list.size(), 434);
    // QJsonObject gives its keys sorted, so SiteDomains has to return the same order.
    QCOMPARE(SiteDomains(), list.keys());
    SystemRandom random;
    for (auto it = list.begin(); it != list.end(); ++it) {
        const QString text = it.value().toObject().value("password-rules").toString();
        QCOMPARE(SiteRules(it.key()), text);
        const CommandLine command = ParseCommandLine({"--site", it.key(), "-n", "1000"});
        // Comes before Options.Rules is used below, and shows the parser's own error next to the
        // domain.
        QVERIFY2(command.What == CommandLine::Action::Generate,
                 qPrintable(it.key() + ": " + command.Error));
        const PasswordRules rules = ParsePasswordRules(text.toStdString());
        const auto length = static_cast<std::int64_t>(command.Options.Rules->Length());
        // No length is passed on the command line, so this is the maker's own choice; it must be
        // at least 1 even where the rule names no minimum.
        QVERIFY(length >= std::max<std::int64_t>(rules.MinLength, 1));
        QVERIFY(rules.MaxLength == 0 || length <= rules.MaxLength);
        std::string output;
        WritePasswords(command.Options, random,
                       [&output](std::string_view piece) { output += piece; });
        std::size_t lines = 0;
        // Splitting waits until the output is complete, so it does not matter where the pieces
        // end. The newline after the last password brings "at" to the end of the output and stops
        // the loop.
        for (std::size_t at = 0; at < output.size(); ++lines) {
            const std::size_t end = output.find('\n', at);
            const std::string_view password = std::string_view(output).substr(at, end - at);
            const QString fault = Fault(rules, password, length);
            // The three texts go into one arg call, so a "%1" inside a password is printed as it
            // is and not taken for a placeholder.
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("%1: %2 in %3")
                                    .arg(it.key(), fault,
                                         QString::fromUtf8(password.data(), password.size()))));
            at = end + 1;
        }
        QCOMPARE(lines, std::size_t{1000});
    }
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
