/*
 * Holds the Russian texts of the command-line tool in one compile-time table and turns an entry
 * into a finished string. A caller names the entry by its CliText value: Words fills the entry's
 * numbered places, while Counted takes an entry of three noun forms apart and leaves the choice
 * between them to the overload with four arguments. The table is constant, so neither function
 * depends on an earlier call.
 */
#include "clitext.h"

#include "plural.h"
#include "wordtable.h"

namespace {

using enum CliText;

// The 40 entries stand in the order of CliText, and the last enumerator is passed after them. A
// text added or removed changes the enum, this list and the 40 together, and the closing argument
// too if it comes at the end. In Progress the percent sign after %3 is plain text: 50, 200 and 25
// give "Создано паролей: 50 из 200 (25%)".
constexpr WordTable<CliText, 40> Table(
    {
        {Progress, "Создано паролей: %1 из %2 (%3%)"},
        {RemovedOne, "Удалён"},
        {RemovedMany, "Удалено"},
        {DuplicateForms, "дубликат|дубликата|дубликатов"},
        {PhraseForms, "фраза|фразы|фраз"},
        {WordForms, "слово|слова|слов"},
        {CharacterForms, "символа|символов|символов"},
        {DistinctWordForms, "разное слово|разных слова|разных слов"},
        {UnknownOption, "неизвестный параметр «%1»"},
        {ControlCharacter, "параметр «%1»: управляющий символ %2 в позиции %3"},
        {EmptyNumber, "параметр «%1»: пустое число"},
        {NotANumber, "параметр «%1»: «%2» не целое число"},
        {NumberOutOfRange, "параметр «%1»: число должно быть от %2 до %3"},
        {NotUtf8, "параметр «%1»: значение не в кодировке UTF-8 (байт 0x%2 в позиции %3)"},
        {OptionFailure, "параметр «%1»: %2"},
        {EmptyFileName, "параметр «%1»: пустое имя файла"},
        {TakesNoValue, "параметр «%1» не принимает значения"},
        {NeedsValue, "параметру «%1» нужно значение"},
        {ExtraArgument, "лишний аргумент «%1»"},
        {ArgumentMismatch, "%1: «%2» не совпадает с «%3 %4»"},
        {DoesNotApply, "параметр «%1» не действует %2"},
        {Incompatible, "параметры «%1» и «%2» несовместимы"},
        {OrKeepDuplicates, ", или не удаляйте дубликаты"},
        {ListWouldNotFit, "В список паролей не поместится %1"},
        {NothingLeft, "после исключений не осталось символов"},
        {LengthArgument, "ДЛИНА"},
        {CountArgument, "КОЛИЧЕСТВО"},
        {WithSiteRules, "вместе с правилами сайта"},
        {OnPhrases, "на парольные фразы"},
        {StandardInput, "стандартный ввод"},
        {WordListOption, "параметр «-w»: %1"},
        {FewWords,
         "предупреждение: в списке всего %1 (меньше %2): каждое слово фразы даёт меньше %3 бит"},
        {EntropyOfRule, "Энтропия: %1 бит (пароли из %2, которые допускает правило)\n"},
        {WordsFromList, "%1 из списка в %2"},
        {CapitalizedDistinct, ", с прописной буквы различных %1"},
        {EntropyOfPhrase, "Энтропия: %1 бит (%2)\n"},
        {EntropyOfPhraseAtMost,
         "Энтропия: не больше %1 бит (%2; одна и та же фраза может получиться из разных слов)\n"},
        {EntropyOfPassword, "Энтропия: %1 бит; оценка сложности в окне: %2 из 96\n"},
        {UsageHead, "Использование: trelvix-gen [ПАРАМЕТРЫ] [ДЛИНА [КОЛИЧЕСТВО]]\n"
                    "Создаёт пароли из выбранных наборов символов, как главное окно Trelvix+,\n"
                    "и выводит их по одному в строке. ДЛИНА и КОЛИЧЕСТВО — то же, что -l и -n\n"
                    "на их месте (как у pwgen).\n"},
        {UsageTail, "\n"
                    "Пароль длиннее 1000000 символов не создаётся.\n"
                    "Код возврата: 0 — успех, 1 — ошибка записи или другой сбой,\n"
                    "2 — ошибка в параметрах или в списке слов.\n"
                    "\n"
                    "Примеры:\n"
                    "  trelvix-gen 16 5                   пять паролей по 16 символов\n"
                    "  trelvix-gen -s -b 3 -B 5 --no-symbols\n"
                    "  trelvix-gen --only 0123456789abcdef -l 32\n"
                    "  trelvix-gen --exclude-similar --every-set --entropy\n"
                    "  trelvix-gen -W 6 --capitalize --with-number\n"
                    "  trelvix-gen --site paypal.com --entropy\n"
                    "  trelvix-gen --rules 'minlength: 8; required: lower; required: digit;'\n"
                    "  trelvix-gen -n 1000000 -u -w -o пароли.txt\n"},
    },
    UsageTail);

} // namespace

QString Words(CliText text, const QStringList& values)
{
    return Table.Words(text, values);
}

// `forms` must name an entry with two bars in it, such as "слово|слова|слов", whose parts go with
// 1, 2 and 5. An entry without bars would pass its whole text as the first form and empty nouns as
// the others.
QString Counted(std::int64_t count, CliText forms)
{
    // Splitting bytes is sound in UTF-8, where the byte of the bar is never part of a longer
    // character.
    const QList<QByteArray> three = QByteArray(Table.Pattern(forms)).split('|');
    // The arrays that value() returns last until the end of this full expression, so the pointers
    // stay valid while the other Counted runs, but must not be kept beyond it.
    return Counted(count, three.value(0).constData(), three.value(1).constData(),
                   three.value(2).constData());
}
