#include "wordlist.h"

#include "clitext.h"
#include "cp1251.h"
#include "entropy.h"
#include "failuretext.h"
#include "passphrase.h"
#include "passwordgenerator.h"
#include "plural.h"
#include "visibletext.h"

#include <cmath>

namespace {

// Fewer words than this give less than 10 bits a word; the program says so.
constexpr std::size_t SmallWordList = 1000;

} // namespace

QString LoadWordList(GeneratorOptions& options)
{
    if (!options.UsePhrases)
        return QString();
    try {
        // "-" is standard input, as other tools take it; a file named so is ./-.
        if (options.WordListPath == "-")
            options.Words = std::make_shared<const WordList>(WordList::FromStandardInput());
        else if (!options.WordListPath.empty())
            options.Words =
                std::make_shared<const WordList>(WordList::FromFile(options.WordListPath));
    } catch (Failure& failure) {
        if (options.WordListPath == "-")
            failure.File = Words(CliText::StandardInput);
        return FailureText(failure);
    }
    const WordList& words = WordsOf(options);
    // A list that writes one word only makes one phrase, over and over.
    options.DistinctWords = DistinctWords(words, options.Phrase.Capitalize);
    if (options.DistinctWords < 2) {
        Failure failure(FailureKind::WordListTooFewWords,
                        {options.Phrase.Capitalize ? QStringLiteral("1") : QStringLiteral("0")});
        failure.File = VisiblePath(options.WordListPath);
        return FailureText(failure);
    }
    // The limit of a password holds for phrases too, decided on the longest phrase the list can
    // make before any is made.
    const std::int64_t count = options.Phrase.Words;
    const std::int64_t longest =
        count * static_cast<std::int64_t>(words.Longest(options.Phrase.Capitalize)) +
        (count - 1) * QString::fromUtf8(options.Phrase.Separator).toUcs4().size() +
        (options.Phrase.WithNumber ? 1 : 0);
    if (longest > MaxPasswordLength)
        return FailureText(FailureKind::PhraseTooLong,
                           {QString::number(longest), QString::number(MaxPasswordLength)});
    if (options.Format != TextFormat::Windows)
        return QString();
    // The window's file holds Windows-1251 only.
    try {
        Cp1251::Encode(QString::fromUtf8(options.Phrase.Separator));
        for (std::size_t i = 0; i < words.Size(); ++i)
            Cp1251::Encode(QString::fromStdString(
                options.Phrase.Capitalize ? words.CapitalizedAt(i) : std::string(words.At(i))));
    } catch (const Failure& failure) {
        return Words(CliText::WordListOption).arg(FailureText(failure));
    }
    return QString();
}

QString WordListWarning(const GeneratorOptions& options)
{
    if (!options.UsePhrases)
        return {};
    const std::size_t distinct = options.DistinctWords;
    if (distinct >= SmallWordList)
        return {};
    return Words(CliText::FewWords)
        .arg(Counted(static_cast<std::int64_t>(distinct), CliText::DistinctWordForms))
        .arg(SmallWordList)
        .arg(std::log2(static_cast<double>(SmallWordList)), 0, 'f', 0);
}
