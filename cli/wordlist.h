#pragma once

#include "options.h"

#include <QString>

class WordList;

// Reads the word list the options name and checks that the phrases can be written; returns the
// line to show when they cannot, or nothing.
QString LoadWordList(GeneratorOptions& options);

// A line for standard error when the word list is small enough to weaken phrases; empty if not.
QString WordListWarning(const GeneratorOptions& options);
