#include "options.h"

#include "cp1251.h"
#include "failure.h"
#include "passwordgenerator.h"
#include "passwordlist.h"

#include <array>
#include <limits>
#include <optional>

namespace {

// The window's warning when nothing can be drawn.
const char* const NothingToDraw =
    "Выберите символы, которые Вы хотите использовать для генерации пароля!";

struct SetSwitch
{
    const char* Name;
    bool GenerationSettings::*Field;
};

constexpr std::array<SetSwitch, 6> SetSwitches = {{
    {"digits", &GenerationSettings::UseDigits},
    {"lower", &GenerationSettings::UseLatinLower},
    {"upper", &GenerationSettings::UseLatinUpper},
    {"symbols", &GenerationSettings::UseSymbols},
    {"cyrillic-lower", &GenerationSettings::UseCyrillicLower},
    {"cyrillic-upper", &GenerationSettings::UseCyrillicUpper},
}};

class UsageError
{
public:
    explicit UsageError(QString message) : Message(std::move(message)) {}
    QString Message;
};

// Decimal digits only: unlike the window's fields, a number that does not read is an error here,
// never its minimum.
std::int64_t ReadNumber(const QString& option, const QString& text, std::int64_t minimum,
                        std::int64_t maximum)
{
    bool fits = !text.isEmpty();
    std::int64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw UsageError(
                QStringLiteral("параметр «%1»: «%2» не целое число").arg(option, text));
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            fits = false;
        else
            value = value * 10 + digit;
    }
    if (text.isEmpty())
        throw UsageError(QStringLiteral("параметр «%1»: пустое число").arg(option));
    if (!fits || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("параметр «%1»: число должно быть от %2 до %3")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum));
    return value;
}

class Parser
{
public:
    explicit Parser(const QStringList& arguments) : m_arguments(arguments) {}
    CommandLine Parse();

private:
    bool Option(const QString& name, std::optional<QString> attached);
    QString Value(const QString& name, std::optional<QString>& attached);
    void Check();

    const QStringList& m_arguments;
    qsizetype m_at = 0;
    CommandLine m_result;
};

CommandLine Parser::Parse()
{
    try {
        bool optionsEnd = false;
        for (m_at = 0; m_at < m_arguments.size(); ++m_at) {
            const QString& argument = m_arguments[m_at];
            if (optionsEnd || argument == QLatin1String("-") ||
                !argument.startsWith(QLatin1Char('-')))
                throw UsageError(QStringLiteral("лишний аргумент «%1»").arg(argument));
            if (argument == QLatin1String("--")) {
                optionsEnd = true;
            } else if (argument.startsWith(QLatin1String("--"))) {
                const qsizetype equals = argument.indexOf(QLatin1Char('='));
                if (equals < 0)
                    Option(argument, std::nullopt);
                else
                    Option(argument.left(equals), argument.mid(equals + 1));
            } else {
                // A cluster of short options; one that takes a value takes the rest of the
                // argument, or the next argument when nothing is left.
                for (qsizetype i = 1; i < argument.size(); ++i) {
                    const QString rest = argument.mid(i + 1);
                    if (Option(QStringLiteral("-") + argument[i],
                               rest.isEmpty() ? std::nullopt : std::optional(rest)))
                        break;
                }
            }
            if (m_result.What != CommandLine::Action::Generate)
                return m_result;
        }
        Check();
    } catch (const UsageError& error) {
        m_result.What = CommandLine::Action::UsageError;
        m_result.Error = error.Message;
    }
    return m_result;
}

// Applies one option; says whether it used an attached value.
bool Parser::Option(const QString& name, std::optional<QString> attached)
{
    GeneratorOptions& o = m_result.Options;
    GenerationSettings& s = o.Settings;
    const bool hadValue = attached.has_value();
    const auto flag = [&] {
        if (hadValue && name.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("параметр «%1» не принимает значения").arg(name));
        return false;
    };

    if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
        m_result.What = CommandLine::Action::Help;
        return flag();
    }
    if (name == QLatin1String("-V") || name == QLatin1String("--version")) {
        m_result.What = CommandLine::Action::Version;
        return flag();
    }
    if (name == QLatin1String("-n") || name == QLatin1String("--count")) {
        o.Count =
            ReadNumber(name, Value(name, attached), 1, std::numeric_limits<std::int64_t>::max());
        return hadValue;
    }
    if (name == QLatin1String("-l") || name == QLatin1String("--length")) {
        s.Length = static_cast<std::int32_t>(
            ReadNumber(name, Value(name, attached), 1, std::numeric_limits<std::int32_t>::max()));
        s.Segmented = false;
        return hadValue;
    }
    if (name == QLatin1String("-s") || name == QLatin1String("--segmented")) {
        s.Segmented = true;
        return flag();
    }
    if (name == QLatin1String("-b") || name == QLatin1String("--blocks")) {
        s.BlockCount = static_cast<std::int32_t>(
            ReadNumber(name, Value(name, attached), 1, std::numeric_limits<std::int32_t>::max()));
        s.Segmented = true;
        return hadValue;
    }
    if (name == QLatin1String("-B") || name == QLatin1String("--block-length")) {
        s.BlockLength = static_cast<std::int32_t>(
            ReadNumber(name, Value(name, attached), 1, std::numeric_limits<std::int32_t>::max()));
        s.Segmented = true;
        return hadValue;
    }
    if (name == QLatin1String("-c") || name == QLatin1String("--custom")) {
        // The same characters as the window's own-set field takes; a control character is refused
        // here rather than dropped, since a script would not see it go.
        const QString text = Cp1251::Composed(Value(name, attached));
        for (qsizetype i = 0; i < text.size(); ++i)
            if (Cp1251::IsControl(text[i]))
                throw UsageError(
                    QStringLiteral("параметр «%1»: управляющий символ U+%2 в позиции %3")
                        .arg(name, QString::number(text[i].unicode(), 16)
                                       .toUpper()
                                       .rightJustified(4, QLatin1Char('0')))
                        .arg(i + 1));
        try {
            s.CustomText = Cp1251::Encode(text);
        } catch (const Failure& failure) {
            throw UsageError(
                QStringLiteral("параметр «%1»: %2").arg(name, QString::fromUtf8(failure.what())));
        }
        s.UseCustom = true;
        return hadValue;
    }
    if (name == QLatin1String("-u") || name == QLatin1String("--remove-duplicates")) {
        o.RemoveDuplicates = true;
        return flag();
    }
    if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
        o.OutputPath = Value(name, attached);
        if (o.OutputPath.isEmpty())
            throw UsageError(QStringLiteral("параметр «%1»: пустое имя файла").arg(name));
        if (o.OutputPath == QLatin1String("-"))
            o.OutputPath.clear();
        return hadValue;
    }
    if (name == QLatin1String("-w") || name == QLatin1String("--windows")) {
        o.Format = TextFormat::Windows;
        return flag();
    }
    for (const SetSwitch& set : SetSwitches) {
        const QString on = QStringLiteral("--") + QLatin1String(set.Name);
        const QString off = QStringLiteral("--no-") + QLatin1String(set.Name);
        if (name == on || name == off) {
            s.*set.Field = name == on;
            return flag();
        }
    }
    throw UsageError(QStringLiteral("неизвестный параметр «%1»").arg(name));
}

QString Parser::Value(const QString& name, std::optional<QString>& attached)
{
    if (attached)
        return *attached;
    if (m_at + 1 >= m_arguments.size())
        throw UsageError(QStringLiteral("параметру «%1» нужно значение").arg(name));
    return m_arguments[++m_at];
}

// What the window would only find out at the first password is refused before any output.
void Parser::Check()
{
    // As in the window, nothing to draw from is reported before a length that is too long.
    std::string pool;
    BuildPool(m_result.Options.Settings, pool);
    if (pool.empty())
        throw UsageError(QString::fromUtf8(NothingToDraw));
    try {
        PasswordMaker{m_result.Options.Settings};
    } catch (const Failure& failure) {
        throw UsageError(QString::fromUtf8(failure.what()));
    }
    // Removal keeps the whole list, which has the window's limit: a run that could only end
    // there, gigabytes later, is refused now, as the window refuses it.
    const GeneratorOptions& o = m_result.Options;
    const std::int64_t length = TargetLength(o.Settings);
    if (o.RemoveDuplicates && !PasswordList::Fits(static_cast<std::uint64_t>(o.Count),
                                                  static_cast<std::uint64_t>(length)))
        throw UsageError(QStringLiteral("%1 паролей по %2 символов не поместятся в список паролей "
                                        "(не больше 4 ГБ): уменьшите количество паролей или их "
                                        "длину, или не удаляйте дубликаты")
                             .arg(o.Count)
                             .arg(length));
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    return Parser(arguments).Parse();
}

QString HelpText()
{
    return QStringLiteral(
        "Использование: trelvix-gen [ПАРАМЕТРЫ]\n"
        "Создаёт пароли из выбранных наборов символов, как главное окно Trelvix+, и выводит\n"
        "их по одному в строке.\n"
        "\n"
        "Наборы символов (по умолчанию: цифры, строчные, прописные, символы):\n"
        "      --digits, --no-digits                  цифры 0..9\n"
        "      --lower, --no-lower                    строчные a..z\n"
        "      --upper, --no-upper                    прописные A..Z\n"
        "      --symbols, --no-symbols                символы !?;- и другие\n"
        "      --cyrillic-lower, --no-cyrillic-lower  строчные а..я\n"
        "      --cyrillic-upper, --no-cyrillic-upper  прописные А..Я\n"
        "  -c, --custom=ТЕКСТ      свой набор: каждый символ текста добавляется в набор\n"
        "\n"
        "Вид пароля:\n"
        "  -l, --length=ЧИСЛО      длина пароля без блоков (по умолчанию 10)\n"
        "  -s, --segmented         блоки через дефис (по умолчанию 4 блока по 4 символа)\n"
        "  -b, --blocks=ЧИСЛО      количество блоков (включает сегментирование)\n"
        "  -B, --block-length=ЧИСЛО  длина блока (включает сегментирование)\n"
        "                          из -l и -s, -b, -B действует указанный последним\n"
        "\n"
        "Вывод:\n"
        "  -n, --count=ЧИСЛО       количество паролей, от 1 до 9223372036854775807\n"
        "                          (по умолчанию 1)\n"
        "  -u, --remove-duplicates удалять дубликаты (остаётся последнее вхождение)\n"
        "  -o, --output=ФАЙЛ       записать в файл вместо стандартного вывода\n"
        "  -w, --windows           кодировка Windows-1251 и строки CR LF, как в файле,\n"
        "                          сохранённом окном (по умолчанию UTF-8 и LF)\n"
        "\n"
        "  -h, --help              показать эту справку и выйти\n"
        "  -V, --version           показать версию и выйти\n"
        "\n"
        "Пароль длиннее 1000000 символов не создаётся.\n"
        "Код возврата: 0 — успех, 1 — ошибка записи или другой сбой, 2 — ошибка в параметрах.\n"
        "\n"
        "Примеры:\n"
        "  trelvix-gen -n 5 -l 16\n"
        "  trelvix-gen -s -b 3 -B 5 --no-symbols\n"
        "  trelvix-gen -n 1000000 -u -w -o пароли.txt\n");
}

QString VersionText()
{
    return QStringLiteral("trelvix-gen (Trelvix+) " TRELVIX_VERSION "\n");
}
