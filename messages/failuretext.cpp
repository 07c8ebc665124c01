/*
 * Turns the kind of a failure and its values into the sentence a user reads. The switch over the
 * kinds gives the bare message, filling its places from the list of values. The overload that
 * takes a Failure calls it first, then puts the file and the line in front if the kind belongs to
 * a word list, and returns other messages unchanged. Values are matched by position alone, so the
 * code that raises a kind and the case for it here must agree on their order.
 */
#include "failuretext.h"

#include "charactersets.h"
#include "plural.h"

#include <algorithm>
#include <QHash>
#include <span>

namespace {

// A value missing from the list reads as an empty string, and text that is not a whole number
// converts to 0, so both come out as 0 rather than as an error.
qint64 Number(const QStringList& values, qsizetype i)
{
    return values.value(i).toLongLong();
}

QString SetName(qint64 set)
{
    // Any number outside the built-in sets means the user's own set. The test has to come before
    // the cast below, which would turn a negative number into a huge index.
    if (set < 0 || set >= BuiltinSetCount)
        return QStringLiteral("Свой набор");
    const CharacterSet& named = BuiltinSets()[static_cast<std::size_t>(set)];
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(named.Caption),
                                       QString::fromUtf8(named.Hint));
}

// The kinds a word list gives, and those of them about its file rather than one of its lines.
constexpr FailureKind WordListKinds[] = {FailureKind::WordListNotUtf8,
                                         FailureKind::WordListHiddenCharacter,
                                         FailureKind::WordListInvisibleCharacter,
                                         FailureKind::WordListWordTooLong,
                                         FailureKind::WordListRepeatedWord,
                                         FailureKind::WordListEmpty,
                                         FailureKind::WordListTooLong,
                                         FailureKind::WordListMissing,
                                         FailureKind::WordListNotAFile,
                                         FailureKind::WordListUnreadable,
                                         FailureKind::WordListTooFewWords};
// Each kind here must also be in WordListKinds, which FailureText tests first: a kind listed only
// here would be shown without the name of its list. WordListEmpty and WordListTooLong are left
// out, so they take the path of the line messages.
constexpr FailureKind AboutTheFile[] = {FailureKind::WordListMissing, FailureKind::WordListNotAFile,
                                        FailureKind::WordListUnreadable,
                                        FailureKind::WordListTooFewWords};

bool IsOneOf(FailureKind kind, std::span<const FailureKind> kinds)
{
    return std::ranges::find(kinds, kind) != kinds.end();
}

} // namespace

// A value that is missing leaves a gap in the sentence instead of reading past the list, as
// value() returns an empty string there.
QString FailureText(FailureKind kind, const QStringList& v)
{
    switch (kind) {
    case FailureKind::NothingToDraw:
        return QStringLiteral("Выберите символы, которые Вы хотите использовать для генерации "
                              "пароля!");
    // The value is the number of the set, not its caption. Since Number gives 0 for a missing
    // value, the message would then name the first built-in set.
    case FailureKind::SetEmptied:
        return QStringLiteral("В наборе «%1» не осталось символов после исключений: символа из "
                              "каждого набора в пароле не будет")
            .arg(SetName(Number(v, 0)));
    case FailureKind::TooShortForEverySet:
        return QStringLiteral("Чтобы в пароле был символ из каждого набора, нужно не меньше %1 "
                              "символов, а в пароле их %2")
            .arg(v.value(0), v.value(1));
    // The length goes through Number because the form of the noun depends on it; the limit is put
    // in as the text it came as.
    case FailureKind::PasswordTooLong:
        return QStringLiteral("Слишком длинный пароль: %1 (не больше %2)")
            .arg(Counted(Number(v, 0), "символ", "символа", "символов"), v.value(1));
    // "До" takes the genitive, so the forms differ from those of PasswordTooLong: 2 is written "2
    // символа" there and "до 2 символов" here.
    case FailureKind::PhraseTooLong:
        return QStringLiteral("Слишком длинная фраза: до %1 (не больше %2)")
            .arg(Counted(Number(v, 0), "символа", "символов", "символов"), v.value(1));
    case FailureKind::ListFull:
        return QStringLiteral("Список паролей больше 4 ГБ");
    // The second count follows "по", which changes only the form for one: "по 1 символу", but "по
    // 2 символа" and "по 5 символов".
    case FailureKind::ListWouldNotFit:
        return QStringLiteral("В список паролей (не больше 4 ГБ) не поместится %1 по %2: "
                              "уменьшите количество паролей или их длину")
            .arg(Counted(Number(v, 0), "пароль", "пароля", "паролей"),
                 Counted(Number(v, 1), "символу", "символа", "символов"));
    case FailureKind::NotWindows1251:
        return QStringLiteral("Символ %1 в позиции %2 нельзя записать в кодировке Windows-1251")
            .arg(v.value(0), v.value(1));
    case FailureKind::NotWindows1251InLine:
        return QStringLiteral("Символ %1 в строке %2 нельзя записать в кодировке Windows-1251, "
                              "файл не сохранён")
            .arg(v.value(0), v.value(1));
    case FailureKind::NoWindows1251Codec:
        return QStringLiteral("Нет преобразования текста WINDOWS-1251 → UTF-16LE");
    case FailureKind::NoRandomSource:
        return QStringLiteral("Системный генератор случайных чисел недоступен");
    // Both values go in through one call of arg, which replaces the places in a single pass. With
    // two calls in a row, a file named "a%2.txt" would have the reason written into its name.
    case FailureKind::CannotCreateFile:
        return QStringLiteral("Cannot create file \"%1\". %2").arg(v.value(0), v.value(1));
    case FailureKind::StreamWriteError:
        return QStringLiteral("Stream write error");
    case FailureKind::CannotOpenClipboard:
        return QStringLiteral("Cannot open clipboard");
    case FailureKind::ClipboardOutOfMemory:
        return QStringLiteral("Could not allocate memory.");
    case FailureKind::OutOfMemory:
        return QStringLiteral("Недостаточно памяти");
    // A word list's, without saying which list (FailureText of the failure says).
    case FailureKind::WordListNotUtf8:
        return QStringLiteral("не текст UTF-8: байт 0x%1 в позиции %2").arg(v.value(0), v.value(1));
    case FailureKind::WordListHiddenCharacter:
        return QStringLiteral("управляющий символ %1").arg(v.value(0));
    case FailureKind::WordListInvisibleCharacter:
        return QStringLiteral("невидимый в слове символ %1").arg(v.value(0));
    case FailureKind::WordListWordTooLong:
        return QStringLiteral("слово длиннее %1 символов").arg(v.value(0));
    case FailureKind::WordListRepeatedWord:
        return QStringLiteral("слово «%1» уже есть в строке %2").arg(v.value(0), v.value(1));
    case FailureKind::WordListEmpty:
        return QStringLiteral("список слов пуст");
    // The limit is written out in the text, so a change of it has to be made here as well. It is
    // the largest 32-bit number, and WrittenWords keeps the index of a word in 32 bits.
    case FailureKind::WordListTooLong:
        return QStringLiteral("в списке слов больше 4294967295 слов");
    case FailureKind::WordListMissing:
        return QStringLiteral("нет такого файла");
    case FailureKind::WordListNotAFile:
        return QStringLiteral("не обычный файл и не канал");
    // The value is the whole message already; the overload below only puts the name of the list
    // before it.
    case FailureKind::WordListUnreadable:
        return v.value(0);
    // The value is a flag: "1" adds that the words were compared with a capital first letter, and
    // anything else, or no value, leaves that out.
    case FailureKind::WordListTooFewWords:
        return QStringLiteral("меньше двух разных слов%1, все фразы были бы одинаковыми")
            .arg(v.value(0) == u'1' ? QStringLiteral(" с прописной буквы") : QString());
    // The second value is a key of this table, not text to show. A key added where the rules are
    // read needs its words here, or the message ends after the colon. Values "5" and "colon" give
    // "правило, позиция 5: ожидалось «:»".
    case FailureKind::RulesExpected: {
        static const QHash<QString, QString> expected = {
            {"name", "ожидалось имя свойства (required, allowed, minlength, maxlength, "
                     "max-consecutive)"},
            {"colon", "ожидалось «:»"},
            {"semicolon", "ожидалось «;»"},
            {"number", "ожидалось целое число"},
            {"class", "ожидался класс символов (upper, lower, digit, special, ascii-printable, "
                      "unicode или [символы])"},
            {"bracket", "класс символов не закрыт «]»"},
            {"printable", "в классе символов непечатаемый символ"}};
        return QStringLiteral("правило, позиция %1: %2")
            .arg(v.value(0), expected.value(v.value(1)));
    }
    case FailureKind::RulesUnknownProperty:
        return QStringLiteral("правило, позиция %1: неизвестное свойство «%2»")
            .arg(v.value(0), v.value(1));
    case FailureKind::RulesUnknownClass:
        return QStringLiteral("правило, позиция %1: неизвестный класс символов «%2»")
            .arg(v.value(0), v.value(1));
    case FailureKind::RulesHyphenNotFirst:
        return QStringLiteral("правило, позиция %1: «-» в классе символов может стоять только "
                              "первым")
            .arg(v.value(0));
    case FailureKind::RulesLengthsCross:
        return QStringLiteral("правило невыполнимо: minlength %1 больше maxlength %2")
            .arg(v.value(0), v.value(1));
    // An empty or missing third value means a rule without a greatest length. Values 4 and 8 give
    // "длина 4 меньше наименьшей длины правила 8"; with 20 as the third, "длина 4 вне пределов
    // правила: от 8 до 20".
    case FailureKind::RulesLengthOutside:
        return v.value(2).isEmpty() ? QStringLiteral("длина %1 меньше наименьшей длины правила %2")
                                          .arg(v.value(0), v.value(1))
                                    : QStringLiteral("длина %1 вне пределов правила: от %2 до %3")
                                          .arg(v.value(0), v.value(1), v.value(2));
    case FailureKind::RulesCannotBeMet:
        return QStringLiteral("правило невыполнимо: ни один пароль длины %1 ему не отвечает")
            .arg(v.value(0));
    // The places stand in the sentence in the opposite order to the values: the first value is how
    // many passwords there are to one that fits, the second is the length.
    case FailureKind::RulesTooRare:
        return QStringLiteral("правилу отвечает в среднем один пароль длины %2 из %1: выбор без "
                              "перекоса занял бы слишком долго")
            .arg(v.value(0), v.value(1));
    case FailureKind::RulesTooManyRequired:
        return QStringLiteral("в правиле больше %1 разных обязательных классов").arg(v.value(0));
    case FailureKind::SiteUnknown:
        return QStringLiteral("для сайта «%1» нет правил паролей").arg(v.value(0));
    }
    // Every kind has its case above, so that a new one without words does not compile quietly.
    return QString();
}

QString FailureText(const Failure& failure)
{
    const FailureKind kind = failure.Kind();
    QString text = FailureText(kind, failure.Values());
    if (!IsOneOf(kind, WordListKinds))
        return text;
    // These messages concern the list as a whole, so they return before the line is looked at.
    if (IsOneOf(kind, AboutTheFile))
        return QStringLiteral("список слов «%1»: %2").arg(failure.File, text);
    // Lines count from 1, and 0 or less means that no line is known. The number goes in first and
    // the text last, so a percent sign and digit inside the text are not taken for a place.
    if (failure.Line > 0)
        text = QStringLiteral("список слов, строка %1: %2").arg(failure.Line).arg(text);
    // The file goes in front of the line, giving "«слова.txt»: список слов, строка 7: …". With no
    // file name the message stays as built so far.
    if (!failure.File.isEmpty())
        text = QStringLiteral("«%1»: %2").arg(failure.File, text);
    return text;
}

// Describes a save that is still waiting, not one that failed, so it has no FailureKind and takes
// the path directly.
QString WaitingForFileText(const QString& path)
{
    return QStringLiteral("Файл «%1» сейчас записывает другая программа: сохранение ждёт, пока "
                          "она закончит.")
        .arg(path);
}
