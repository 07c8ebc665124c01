/*
 * Builds a phrase by drawing each word independently, so a word may repeat, and writing it
 * straight onto the result.
 */
#include "passphrase.h"

#include "randomsource.h"

std::string MakePassphrase(const WordList& list, const PassphraseSettings& settings,
                           RandomSource& random)
{
    const auto size = static_cast<std::uint32_t>(list.Size());
    // Chosen before any word: with three words and a draw of 1, the digit follows the second word,
    // ahead of the next separator.
    const std::uint32_t numbered =
        settings.WithNumber ? random.Below(static_cast<std::uint32_t>(settings.Words)) : 0;
    std::string phrase;
    for (std::int32_t i = 0; i < settings.Words; ++i) {
        if (i > 0)
            phrase += settings.Separator;
        const std::uint32_t pick = random.Below(size);
        list.AppendWritten(pick, settings.Capitalize, phrase);
        if (settings.WithNumber && static_cast<std::uint32_t>(i) == numbered)
            phrase += static_cast<char>('0' + random.Below(10));
    }
    return phrase;
}
