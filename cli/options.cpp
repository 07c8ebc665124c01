#include "options.h"

#include "clitext.h"
#include "cp1251.h"
#include "entropy.h"
#include "failuretext.h"
#include "passwordgenerator.h"
#include "passwordlist.h"
#include "passwordrules.h"
#include "plural.h"
#include "pool.h"
#include "rulemaker.h"
#include "siterules.h"
#include "visibletext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace {

constexpr std::int64_t MaxCount = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MaxInt = std::numeric_limits<std::int32_t>::max();
// A phrase of this many words is already longer than any password may be.
constexpr std::int64_t MaxWords = 100'000;

class UsageError
{
public:
    explicit UsageError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// One option as given: its name as typed, the value's bytes, and for a negatable switch whether
// it was the --no- form.
struct Given
{
    QString Name;
    QByteArray Value;
    bool On = true;
};

// What the parser keeps besides the result: the values set by name, to compare with the
// positional ones.
struct State
{
    CommandLine Result;
    std::optional<std::int64_t> LengthOption;
    std::optional<std::int64_t> CountOption;
    std::optional<std::int64_t> LengthPositional;
    QList<QByteArray> Positional;
    bool WordsGiven = false;
    // Every option given, by its long name, with the name as typed (LENGTH for the positional
    // length), in order: what cannot apply to what is made is refused by name.
    QList<std::pair<QLatin1String, QString>> Given;
    // A site's rules, read from --rules or --site, and the option as typed.
    std::optional<PasswordRules> Rules;
    QString RulesOption;
};

using Apply = void (*)(State&, const Given&);

[[noreturn]] void RefuseUnknown(const QString& name)
{
    throw UsageError(Words(CliText::UnknownOption).arg(name));
}

// Refuses a value holding a character `hidden` says a reader would not see.
void RefuseHidden(const Given& g, const QString& text, bool (*hidden)(QChar))
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (hidden(text[i]))
            throw UsageError(
                Words(CliText::ControlCharacter).arg(g.Name, CodeOf(text[i].unicode())).arg(i + 1));
}

struct OptionSpec
{
    const char* Long;     // without "--"; a null Long makes the entry a heading of --help
    char Short;           // 0: none
    const char* Argument; // the value's name in --help; null for a switch
    const char* Help;     // UTF-8; further lines are indented under the first
    Apply Set;
    bool Negatable = false; // --no-NAME turns it off
    // Lines made from the program's own tables, shown under Help.
    QStringList (*More)() = nullptr;
};

constexpr qsizetype HelpColumn = 28;
constexpr qsizetype HelpWidth = 80;

// The look-alike groups as --help lists them: a group's characters side by side, the groups
// apart, wrapped to the help's column.
QStringList SimilarGroupLines()
{
    QStringList lines(QString{});
    for (const char* group : SimilarGroups()) {
        const QString text = QString::fromUtf8(group);
        if (!lines.back().isEmpty() &&
            HelpColumn + lines.back().size() + 1 + text.size() > HelpWidth)
            lines << QString();
        if (!lines.back().isEmpty())
            lines.back() += QLatin1Char(' ');
        lines.back() += text;
    }
    return lines;
}

// Decimal digits only: unlike the window's fields, a number that does not read is an error here,
// never its minimum.
std::int64_t ReadNumber(const QString& option, QByteArrayView text, std::int64_t minimum,
                        std::int64_t maximum)
{
    if (text.isEmpty())
        throw UsageError(Words(CliText::EmptyNumber).arg(option));
    bool fits = true;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            throw UsageError(Words(CliText::NotANumber).arg(option, VisibleText(text)));
        const int digit = c - '0';
        if (value > (MaxCount - digit) / 10)
            fits = false;
        else
            value = value * 10 + digit;
    }
    if (!fits || value < minimum || value > maximum)
        throw UsageError(Words(CliText::NumberOutOfRange).arg(option).arg(minimum).arg(maximum));
    return value;
}

std::int64_t Number(const Given& g, std::int64_t minimum, std::int64_t maximum)
{
    return ReadNumber(g.Name, g.Value, minimum, maximum);
}

// A value that is text: it must be UTF-8, and the user hears where it is not.
QString Text(const Given& g)
{
    const qsizetype bad = FirstInvalidUtf8(g.Value);
    if (bad >= 0)
        throw UsageError(
            Words(CliText::NotUtf8)
                .arg(g.Name)
                .arg(QString::number(static_cast<unsigned char>(g.Value[bad]), 16).toUpper())
                .arg(bad + 1));
    return QString::fromUtf8(g.Value);
}

// Characters of a set, as the window's own-set field takes them; a control character is refused
// here rather than dropped, since a script would not see it go.
std::string SetText(const Given& g)
{
    const QString text = Cp1251::Composed(Text(g));
    RefuseHidden(g, text, Cp1251::IsControl);
    try {
        return Cp1251::Encode(text);
    } catch (const Failure& failure) {
        throw UsageError(Words(CliText::OptionFailure).arg(g.Name, FailureText(failure)));
    }
}

// A file's name is taken as the bytes it is, UTF-8 or not, as the shell's `>` takes it.
std::filesystem::path FileName(const Given& g)
{
    if (g.Value.isEmpty())
        throw UsageError(Words(CliText::EmptyFileName).arg(g.Name));
    return std::u8string(reinterpret_cast<const char8_t*>(g.Value.constData()),
                         std::size_t(g.Value.size()));
}

GenerationSettings& Settings(State& s)
{
    return s.Result.Options.Settings;
}

void SetLength(State& s, std::int64_t length)
{
    Settings(s).Length = static_cast<std::int32_t>(length);
    Settings(s).Segmented = false;
}

void Phrases(State& s)
{
    s.Result.Options.UsePhrases = true;
}

// A site's rules, refused with the place of what does not parse.
void ReadRules(State& s, const Given& g, const QString& text)
{
    try {
        s.Rules = ParsePasswordRules(text.toUtf8().toStdString());
        s.RulesOption = g.Name;
    } catch (const Failure& failure) {
        throw UsageError(Words(CliText::OptionFailure).arg(g.Name, FailureText(failure)));
    }
}

const OptionSpec Options[] = {
    {nullptr, 0, nullptr,
     "Наборы символов (по умолчанию: цифры, строчные, прописные, символы):", nullptr},
    {"digits", 0, nullptr, "цифры 0..9",
     [](State& s, const Given& g) { Settings(s).UseDigits = g.On; }, true},
    {"lower", 0, nullptr, "строчные a..z",
     [](State& s, const Given& g) { Settings(s).UseLatinLower = g.On; }, true},
    {"upper", 0, nullptr, "прописные A..Z",
     [](State& s, const Given& g) { Settings(s).UseLatinUpper = g.On; }, true},
    {"symbols", 0, nullptr, "символы !?;- и другие",
     [](State& s, const Given& g) { Settings(s).UseSymbols = g.On; }, true},
    {"cyrillic-lower", 0, nullptr, "строчные а..я",
     [](State& s, const Given& g) { Settings(s).UseCyrillicLower = g.On; }, true},
    {"cyrillic-upper", 0, nullptr, "прописные А..Я",
     [](State& s, const Given& g) { Settings(s).UseCyrillicUpper = g.On; }, true},
    {"custom", 'c', "ТЕКСТ", "свой набор: каждый символ текста добавляется в набор",
     [](State& s, const Given& g) {
         Settings(s).CustomText = SetText(g);
         Settings(s).UseCustom = true;
     }},
    {"only", 0, "ТЕКСТ", "только свой набор: все встроенные наборы выключаются",
     [](State& s, const Given& g) {
         GenerationSettings& t = Settings(s);
         t.CustomText = SetText(g);
         t.UseCustom = true;
         t.UseDigits = t.UseLatinLower = t.UseLatinUpper = t.UseSymbols = false;
         t.UseCyrillicLower = t.UseCyrillicUpper = false;
     }},
    {"exclude", 'x', "ТЕКСТ", "исключить эти символы из всех наборов, включая свой",
     [](State& s, const Given& g) {
         // A character no set can hold is simply not there to exclude.
         Settings(s).ExcludedText =
             Cp1251::Encode(Cp1251::KeepEncodable(Cp1251::Composed(Text(g))));
     }},
    {"exclude-similar", 0, nullptr,
     "исключить символ, если в наборах есть похожий\n"
     "на него из той же группы (любой азбуки); группы:",
     [](State& s, const Given&) { Settings(s).ExcludeSimilar = true; }, false, SimilarGroupLines},
    {"every-set", 0, nullptr,
     "в каждом пароле хотя бы один символ каждого набора\n"
     "(пароль без него создаётся заново, без перекоса)",
     [](State& s, const Given&) {
         Settings(s).EverySet = true;
     }},

    {nullptr, 0, nullptr, "Вид пароля:", nullptr},
    {"length", 'l', "ЧИСЛО", "длина пароля без блоков (по умолчанию 10)",
     [](State& s, const Given& g) {
         s.LengthOption = Number(g, 1, MaxPasswordLength);
         SetLength(s, *s.LengthOption);
     }},
    {"segmented", 's', nullptr, "блоки через дефис (по умолчанию 4 блока по 4)",
     [](State& s, const Given&) {
         Settings(s).Segmented = true;
     }},
    {"blocks", 'b', "ЧИСЛО", "количество блоков (включает сегментирование)",
     [](State& s, const Given& g) {
         Settings(s).BlockCount = static_cast<std::int32_t>(Number(g, 1, MaxInt));
         Settings(s).Segmented = true;
     }},
    {"block-length", 'B', "ЧИСЛО",
     "длина блока (включает сегментирование)\n"
     "из -l (или ДЛИНЫ) и -s, -b, -B действует\n"
     "указанный последним",
     [](State& s, const Given& g) {
         Settings(s).BlockLength = static_cast<std::int32_t>(Number(g, 1, MaxInt));
         Settings(s).Segmented = true;
     }},

    {nullptr, 0, nullptr, "Парольные фразы (вместо паролей):", nullptr},
    {"words", 'W', "ЧИСЛО",
     "фраза из стольких слов, выбранных случайно\n"
     "и равновероятно (по умолчанию из списка EFF,\n"
     "7776 слов)",
     [](State& s, const Given& g) {
         s.Result.Options.Phrase.Words = static_cast<std::int32_t>(Number(g, 1, MaxWords));
         s.WordsGiven = true;
         Phrases(s);
     }},
    {"wordlist", 0, "ФАЙЛ",
     "свой список слов: по слову в строке, UTF-8, без\n"
     "повторов; меньше 2 слов не принимается, о списке\n"
     "меньше 1000 слов выводится предупреждение",
     [](State& s, const Given& g) {
         s.Result.Options.WordListPath = FileName(g);
         Phrases(s);
     }},
    {"separator", 0, "ТЕКСТ", "разделитель слов (по умолчанию «-»)",
     [](State& s, const Given& g) {
         const QString text = Text(g);
         RefuseHidden(g, text, IsHiddenControl);
         s.Result.Options.Phrase.Separator = text.toUtf8().toStdString();
         Phrases(s);
     }},
    {"capitalize", 0, nullptr, "слова с прописной буквы",
     [](State& s, const Given&) {
         s.Result.Options.Phrase.Capitalize = true;
         Phrases(s);
     }},
    {"with-number", 0, nullptr, "к одному случайному слову приписать случайную цифру",
     [](State& s, const Given&) {
         s.Result.Options.Phrase.WithNumber = true;
         Phrases(s);
     }},

    {nullptr, 0, nullptr, "Правила сайта (вместо наборов и вида пароля):", nullptr},
    {"rules", 0, "ПРАВИЛА",
     "пароли, которые принимает сайт, по его правилам\n"
     "на языке Password Rules, например «minlength: 8;\n"
     "required: lower, upper; required: digit;\n"
     "allowed: [-_]; max-consecutive: 2;»; длина —\n"
     "наибольшая допустимая до 20, или -l в пределах\n"
     "правила",
     [](State& s, const Given& g) {
         ReadRules(s, g, Text(g));
     }},
    {"site", 0, "ДОМЕН",
     "правила сайта из встроенного списка (434 домена);\n"
     "правило домена действует и для поддоменов",
     [](State& s, const Given& g) {
         try {
             ReadRules(s, g, SiteRules(Text(g)));
         } catch (const Failure& failure) {
             throw UsageError(
                 Words(CliText::OptionFailure).arg(g.Name, VisibleText(FailureText(failure))));
         }
     }},

    {nullptr, 0, nullptr, "Вывод:", nullptr},
    {"count", 'n', "ЧИСЛО", "количество паролей, от 1 до 9223372036854775807\n(по умолчанию 1)",
     [](State& s, const Given& g) {
         s.CountOption = Number(g, 1, MaxCount);
         s.Result.Options.Count = *s.CountOption;
     }},
    {"remove-duplicates", 'u', nullptr, "удалять дубликаты (остаётся последнее вхождение)",
     [](State& s, const Given&) {
         s.Result.Options.RemoveDuplicates = true;
     }},
    {"output", 'o', "ФАЙЛ", "записать в файл вместо стандартного вывода",
     [](State& s, const Given& g) {
         const std::filesystem::path name = FileName(g);
         if (g.Value != "-")
             s.Result.Options.OutputPath = name;
     }},
    {"windows", 'w', nullptr,
     "кодировка Windows-1251 и строки CR LF, как в файле,\n"
     "сохранённом окном (по умолчанию UTF-8 и LF)",
     [](State& s, const Given&) {
         s.Result.Options.Format = TextFormat::Windows;
     }},
    {"entropy", 0, nullptr,
     "показать на stderr энтропию пароля в битах (и оценку\n"
     "полосы сложности окна)",
     [](State& s, const Given&) {
         s.Result.Options.ShowEntropy = true;
     }},
    {"threads", 'j', "ЧИСЛО",
     "потоков для больших выводов без -u (по умолчанию по\n"
     "числу ядер; порядок паролей не важен)",
     [](State& s, const Given& g) {
         s.Result.Options.Threads = static_cast<int>(Number(g, 1, 64));
     }},

    {nullptr, 0, nullptr, "", nullptr},
    {"help", 'h', nullptr, "показать эту справку и выйти",
     [](State& s, const Given&) {
         s.Result.What = CommandLine::Action::Help;
     }},
    {"version", 'V', nullptr, "показать версию и выйти",
     [](State& s, const Given&) {
         s.Result.What = CommandLine::Action::Version;
     }},
};

// The option a name as typed stands for, and whether it was the --no- form.
const OptionSpec* Find(const QString& name, bool& on)
{
    on = true;
    for (const OptionSpec& entry : Options) {
        if (entry.Long == nullptr)
            continue;
        const QString longName = QStringLiteral("--") + QLatin1String(entry.Long);
        if (name == longName)
            return &entry;
        if (entry.Negatable && name == QStringLiteral("--no-") + QLatin1String(entry.Long)) {
            on = false;
            return &entry;
        }
        if (entry.Short != 0 && name.size() == 2 && name[0] == QLatin1Char('-') &&
            name[1] == QLatin1Char(entry.Short))
            return &entry;
    }
    return nullptr;
}

class Parser
{
public:
    explicit Parser(const QList<QByteArray>& arguments) : m_arguments(arguments) {}
    CommandLine Parse();

private:
    // Applies one option; says whether it used the attached value.
    bool Option(const QString& name, std::optional<QByteArray> attached);
    void Positionals();
    void Check();

    const QList<QByteArray>& m_arguments;
    qsizetype m_at = 0;
    State m_state;
};

CommandLine Parser::Parse()
{
    CommandLine& result = m_state.Result;
    try {
        bool optionsEnd = false;
        for (m_at = 0; m_at < m_arguments.size(); ++m_at) {
            const QByteArray& argument = m_arguments[m_at];
            if (optionsEnd || argument == "-" || !argument.startsWith('-')) {
                m_state.Positional << argument;
                // LENGTH counts where it stands, as -l would: a later -s still makes blocks.
                if (m_state.Positional.size() == 1) {
                    m_state.Given.append({QLatin1String("length"), Words(CliText::LengthArgument)});
                    m_state.LengthPositional =
                        ReadNumber(Words(CliText::LengthArgument), argument, 1, MaxPasswordLength);
                    SetLength(m_state, *m_state.LengthPositional);
                }
            } else if (argument == "--") {
                optionsEnd = true;
            } else if (argument.startsWith("--")) {
                const qsizetype equals = argument.indexOf('=');
                if (equals < 0)
                    Option(VisibleText(argument), std::nullopt);
                else
                    Option(VisibleText(argument.left(equals)), argument.mid(equals + 1));
            } else {
                // A cluster of short options; one that takes a value takes the rest of the
                // argument, or the next argument when nothing is left.
                const QString cluster = VisibleText(argument);
                for (qsizetype i = 1; i < argument.size(); ++i) {
                    const QByteArray rest = argument.mid(i + 1);
                    const QString name = QStringLiteral("-") + QLatin1Char(argument[i]);
                    if (static_cast<unsigned char>(argument[i]) >= 0x80)
                        RefuseUnknown(cluster);
                    if (Option(name, rest.isEmpty() ? std::nullopt : std::optional(rest)))
                        break;
                }
            }
            if (result.What != CommandLine::Action::Generate)
                return result;
        }
        Positionals();
        Check();
    } catch (const UsageError& error) {
        result.What = CommandLine::Action::UsageError;
        result.Error = error.Message;
    }
    return result;
}

bool Parser::Option(const QString& name, std::optional<QByteArray> attached)
{
    Given given;
    given.Name = name;
    const OptionSpec* entry = Find(name, given.On);
    if (entry == nullptr)
        RefuseUnknown(name);
    m_state.Given.append({QLatin1String(entry->Long), name});
    const bool hadValue = attached.has_value();
    if (entry->Argument == nullptr) {
        if (hadValue && name.startsWith(QLatin1String("--")))
            throw UsageError(Words(CliText::TakesNoValue).arg(name));
        entry->Set(m_state, given);
        return false;
    }
    if (attached) {
        given.Value = *attached;
    } else {
        if (m_at + 1 >= m_arguments.size())
            throw UsageError(Words(CliText::NeedsValue).arg(name));
        given.Value = m_arguments[++m_at];
    }
    entry->Set(m_state, given);
    return hadValue;
}

// pwgen's habit: trelvix-gen [LENGTH [COUNT]]. Given beside -l or -n, they must agree.
void Parser::Positionals()
{
    const QList<QByteArray>& values = m_state.Positional;
    if (values.size() > 2)
        throw UsageError(Words(CliText::ExtraArgument).arg(VisibleText(values[2])));
    const auto agree = [](CliText what, const char* option, std::optional<std::int64_t> named,
                          std::int64_t positional) {
        if (named && *named != positional)
            throw UsageError(Words(CliText::ArgumentMismatch)
                                 .arg(Words(what))
                                 .arg(positional)
                                 .arg(QLatin1String(option))
                                 .arg(*named));
    };
    if (m_state.LengthPositional)
        agree(CliText::LengthArgument, "-l", m_state.LengthOption, *m_state.LengthPositional);
    if (values.size() == 2) {
        const std::int64_t count =
            ReadNumber(Words(CliText::CountArgument), values[1], 1, MaxCount);
        agree(CliText::CountArgument, "-n", m_state.CountOption, count);
        m_state.Result.Options.Count = count;
    }
}

// The options that shape characters drawn one by one: a phrase is made of words and has none, and
// a site's rules say which characters and how many.
constexpr std::string_view SetAndShapeOptions[] = {
    "digits",         "lower",     "upper",  "symbols",     "cyrillic-lower",
    "cyrillic-upper", "custom",    "only",   "exclude",     "exclude-similar",
    "every-set",      "segmented", "blocks", "block-length"};
constexpr std::string_view LengthOption[] = {"length"};
constexpr std::string_view PhraseOptions[] = {"words", "wordlist", "separator", "capitalize",
                                              "with-number"};

// An option given that cannot apply to what is being made, refused by the name it was given as.
void RefuseInapplicable(const State& s, std::span<const std::string_view> names, CliText what)
{
    for (const auto& [name, typed] : s.Given)
        if (std::ranges::find(names, std::string_view(name.data(), name.size())) != names.end())
            throw UsageError(Words(CliText::DoesNotApply).arg(typed, Words(what)));
}

// What the window would only find out at the first password is refused before any output.
void Parser::Check()
{
    GeneratorOptions& o = m_state.Result.Options;
    if (m_state.Rules) {
        for (const auto& [name, typed] : m_state.Given)
            if (std::ranges::find(PhraseOptions, std::string_view(name.data(), name.size())) !=
                std::end(PhraseOptions))
                throw UsageError(Words(CliText::Incompatible).arg(m_state.RulesOption, typed));
        RefuseInapplicable(m_state, SetAndShapeOptions, CliText::WithSiteRules);
        const std::int64_t length = m_state.LengthOption       ? *m_state.LengthOption
                                    : m_state.LengthPositional ? *m_state.LengthPositional
                                                               : 0;
        try {
            o.Rules = std::make_shared<const RuleMaker>(*m_state.Rules, length);
        } catch (const Failure& failure) {
            throw UsageError(
                Words(CliText::OptionFailure).arg(m_state.RulesOption, FailureText(failure)));
        }
        if (o.RemoveDuplicates &&
            !PasswordList::Fits(static_cast<std::uint64_t>(o.Count), o.Rules->Length()))
            throw UsageError(
                FailureText(FailureKind::ListWouldNotFit,
                            {QString::number(o.Count), QString::number(o.Rules->Length())}) +
                Words(CliText::OrKeepDuplicates));
        return;
    }
    if (o.UsePhrases) {
        RefuseInapplicable(m_state, SetAndShapeOptions, CliText::OnPhrases);
        RefuseInapplicable(m_state, LengthOption, CliText::OnPhrases);
        if (o.RemoveDuplicates && !PasswordList::Fits(static_cast<std::uint64_t>(o.Count), 1))
            throw UsageError(
                Words(CliText::ListWouldNotFit).arg(Counted(o.Count, CliText::PhraseForms)));
        return;
    }
    // As in the window, nothing to draw from is reported before a length that is too long.
    std::string pool;
    BuildPool(o.Settings, pool);
    if (pool.empty()) {
        if (!o.Settings.ExcludedText.empty() || o.Settings.ExcludeSimilar)
            throw UsageError(Words(CliText::NothingLeft));
        throw UsageError(FailureText(FailureKind::NothingToDraw));
    }
    try {
        PasswordMaker{o.Settings};
    } catch (const Failure& failure) {
        throw UsageError(FailureText(failure));
    }
    // Removal keeps the whole list, which has the window's limit: a run that could only end
    // there, gigabytes later, is refused now, as the window refuses it.
    const std::int64_t length = TargetLength(o.Settings);
    if (o.RemoveDuplicates && !PasswordList::Fits(static_cast<std::uint64_t>(o.Count),
                                                  static_cast<std::uint64_t>(length)))
        throw UsageError(FailureText(FailureKind::ListWouldNotFit,
                                     {QString::number(o.Count), QString::number(length)}) +
                         Words(CliText::OrKeepDuplicates));
}

QString HelpLine(const OptionSpec& entry)
{
    constexpr qsizetype Column = HelpColumn;
    QString left = QStringLiteral("  ");
    left += entry.Short != 0 ? QStringLiteral("-%1, ").arg(QLatin1Char(entry.Short))
                             : QStringLiteral("    ");
    left += QStringLiteral("--") + QLatin1String(entry.Long);
    if (entry.Negatable)
        left += QStringLiteral(", --no-") + QLatin1String(entry.Long);
    if (entry.Argument != nullptr)
        left += QLatin1Char('=') + QString::fromUtf8(entry.Argument);
    QStringList help = QString::fromUtf8(entry.Help).split(QLatin1Char('\n'));
    if (entry.More != nullptr)
        help += entry.More();
    QString text = left.size() + 1 < Column ? left.leftJustified(Column)
                                            : left + QLatin1Char('\n') + QString(Column, ' ');
    text += help.join(QLatin1Char('\n') + QString(Column, ' '));
    return text + QLatin1Char('\n');
}

} // namespace

CommandLine ParseCommandLine(const QList<QByteArray>& arguments)
{
    return Parser(arguments).Parse();
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes << argument.toUtf8();
    return ParseCommandLine(bytes);
}

const WordList& WordsOf(const GeneratorOptions& options)
{
    return options.Words ? *options.Words : WordList::Eff();
}

QString EntropyText(const GeneratorOptions& options)
{
    // Rounded down: a strength is never claimed that the scheme does not have; a bound is rounded
    // up, so that it stays one.
    const auto bits = [](double value, bool down) {
        const double tenths = down ? std::floor(value * 10) : std::ceil(value * 10);
        return QString::number(tenths / 10, 'f', 1).replace('.', ',');
    };
    if (options.Rules)
        return Words(CliText::EntropyOfRule)
            .arg(bits(options.Rules->Bits(), true),
                 Counted(static_cast<std::int64_t>(options.Rules->Length()),
                         CliText::CharacterForms));
    if (options.UsePhrases) {
        const WordList& words = WordsOf(options);
        const PhraseEntropy entropy = PassphraseEntropy(words, options.Phrase);
        QString scheme =
            Words(CliText::WordsFromList)
                .arg(Counted(options.Phrase.Words, CliText::WordForms),
                     Counted(static_cast<std::int64_t>(words.Size()), CliText::WordForms));
        if (entropy.DistinctWords != words.Size())
            scheme += Words(CliText::CapitalizedDistinct).arg(entropy.DistinctWords);
        if (entropy.Exact)
            return Words(CliText::EntropyOfPhrase).arg(bits(entropy.Bits, true), scheme);
        return Words(CliText::EntropyOfPhraseAtMost).arg(bits(entropy.Bits, false), scheme);
    }
    return Words(CliText::EntropyOfPassword)
        .arg(bits(PasswordEntropy(options.Settings), true))
        .arg(WindowScore(options.Settings));
}

QString HelpText()
{
    QString text = Words(CliText::UsageHead);
    for (const OptionSpec& entry : Options) {
        if (entry.Long == nullptr)
            text += QLatin1Char('\n') + QString::fromUtf8(entry.Help) +
                    (*entry.Help != 0 ? QStringLiteral("\n") : QString());
        else
            text += HelpLine(entry);
    }
    text += Words(CliText::UsageTail);
    return text;
}

QString VersionText()
{
    return QStringLiteral("trelvix-gen (Trelvix+) " TRELVIX_VERSION "\n");
}
