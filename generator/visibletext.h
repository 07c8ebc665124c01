#pragma once

#include <filesystem>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text from outside (a file name, an argument) as a message may show it: characters that a
// terminal would act on or a reader would not see, such as controls, direction overrides and
// zero-width spaces, by their code (<U+202E>), so that the rest of the sentence reads as written.
QString VisibleText(QStringView text);
// A character's code as messages name it: U+202E.
QString CodeOf(char32_t code);
// The same for bytes, which are UTF-8 where they can be: a byte that is not is shown by its value
// (<0xFF>).
QString VisibleText(QByteArrayView bytes);
// A path's own bytes (its UTF-8 on Windows) shown so.
QString VisiblePath(const std::filesystem::path& path);

// What a word or a separator may not hold: controls, format characters (direction overrides,
// zero-width spaces) and line or paragraph separators.
bool IsHiddenControl(QChar c);
bool IsHiddenControl(char32_t c);

// Where text stops being UTF-8: the offset of the byte that starts the first sequence that is
// not UTF-8, or -1.
qsizetype FirstInvalidUtf8(QByteArrayView text);
