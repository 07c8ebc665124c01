#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

// Every sentence and word trelvix-gen writes besides its options' help (the table in
// cli/options.cpp) and the failures' words (failuretext.h), so that a reviewer or a translator
// reads them in one place.
enum class CliText
{
    // While a long run writes: made (%1), asked (%2), the percentage (%3).
    Progress,
    // After a run without repeats: the verb for a count ending in 1 (not 11), then for others.
    RemovedOne,
    RemovedMany,
    // Nouns in their three Russian forms (1, 2–4, 5 and more), for Counted().
    DuplicateForms,
    PhraseForms,
    WordForms,
    // After "из": the genitive forms.
    CharacterForms,
    DistinctWordForms,
    // Usage errors: the option as typed (%1) and what is wrong with it.
    UnknownOption,
    ControlCharacter,
    EmptyNumber,
    NotANumber,
    NumberOutOfRange,
    NotUtf8,
    OptionFailure,
    EmptyFileName,
    TakesNoValue,
    NeedsValue,
    ExtraArgument,
    ArgumentMismatch,
    DoesNotApply,
    Incompatible,
    OrKeepDuplicates,
    ListWouldNotFit,
    NothingLeft,
    // The positional length, as the usage line names it.
    LengthArgument,
    CountArgument,
    // Where an option does not apply, after "не действует".
    WithSiteRules,
    OnPhrases,
    // What a word list read from standard input is called in messages.
    StandardInput,
    WordListOption,
    FewWords,
    // --entropy: the bits (%1) and how the passwords are made.
    EntropyOfRule,
    WordsFromList,
    CapitalizedDistinct,
    EntropyOfPhrase,
    EntropyOfPhraseAtMost,
    EntropyOfPassword,
    // --help: the lines before the options' table, and those after it.
    UsageHead,
    UsageTail,
};

// The text, with %1, %2… taken from `values` in order; without values, the pattern as it is,
// for QString::arg.
QString Words(CliText text, const QStringList& values = {});
// A count and the noun of `forms` (one of the entries of three forms) in the form it takes.
QString Counted(std::int64_t count, CliText forms);
