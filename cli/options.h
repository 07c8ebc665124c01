#pragma once

#include "generationsettings.h"
#include "passphrase.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// How the passwords are written: a terminal's UTF-8 lines, or byte for byte the window's file.
enum class TextFormat
{
    Utf8,
    Windows
};

class RuleMaker;

struct GeneratorOptions
{
    GenerationSettings Settings; // the window's defaults unless an option changes them
    std::int64_t Count = 1;
    bool RemoveDuplicates = false;
    std::filesystem::path OutputPath; // empty: standard output
    TextFormat Format = TextFormat::Utf8;
    // Passphrases instead of passwords: words drawn from a list.
    bool UsePhrases = false;
    PassphraseSettings Phrase;
    std::filesystem::path WordListPath; // empty: the built-in EFF list
    // The list itself, read by the caller from WordListPath; null: the built-in list.
    std::shared_ptr<const WordList> Words;
    // How many different words the phrases write, counted once the list is read.
    std::size_t DistinctWords = 0;
    // Passwords a site's rules accept, instead of the sets and shape.
    std::shared_ptr<const RuleMaker> Rules;
    bool ShowEntropy = false;
    // Threads that make passwords when their order does not matter; 0: one per core.
    int Threads = 0;
};

struct CommandLine
{
    enum class Action
    {
        Generate,
        Help,
        Version,
        UsageError
    };
    Action What = Action::Generate;
    GeneratorOptions Options;
    QString Error; // one line, for UsageError
};

// Reads the arguments that follow the program's name, as the bytes the system gave them.
// Touches nothing outside: no files, no streams, so that every option can be tried without a
// process.
CommandLine ParseCommandLine(const QList<QByteArray>& arguments);
// The same for arguments given as text (UTF-8).
CommandLine ParseCommandLine(const QStringList& arguments);

// The list the options draw phrases from.
const WordList& WordsOf(const GeneratorOptions& options);

// The entropy line --entropy prints.
QString EntropyText(const GeneratorOptions& options);

QString HelpText();
QString VersionText();
