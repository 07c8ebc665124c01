#pragma once

#include "generationsettings.h"

#include <cstdint>
#include <QString>
#include <QStringList>

// How the passwords are written: a terminal's UTF-8 lines, or byte for byte the window's file.
enum class TextFormat
{
    Utf8,
    Windows
};

struct GeneratorOptions
{
    GenerationSettings Settings; // the window's defaults unless an option changes them
    std::int64_t Count = 1;
    bool RemoveDuplicates = false;
    QString OutputPath; // empty: standard output
    TextFormat Format = TextFormat::Utf8;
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

// Reads the arguments that follow the program's name. Touches nothing outside: no files, no
// streams, so that every option can be tried without a process.
CommandLine ParseCommandLine(const QStringList& arguments);

QString HelpText();
QString VersionText();
