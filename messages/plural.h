#pragma once

#include <cstdint>
#include <QString>

// A count and its noun in the form Russian gives the number: 1 слово, 2 слова, 5 слов, 11 слов,
// 21 слово. The three forms are UTF-8.
QString Counted(std::int64_t count, const char* one, const char* few, const char* many);
