#pragma once

#include <exception>
#include <QString>
#include <QStringList>
#include <utility>

// What went wrong, as the engine and its callers know it: a kind and its values. The programs
// word it (messages/failuretext.h), so that every text a user reads is written once.
enum class FailureKind
{
    NothingToDraw,        // no character set ticked
    SetEmptied,           // {set}: its index, -1 for the own set; exclusions left it empty
    TooShortForEverySet,  // {fewest, drawn}: a character of every set cannot fit
    PasswordTooLong,      // {length, most}
    PhraseTooLong,        // {the longest phrase's length, most}
    ListFull,             // the list reached its 4 GB
    ListWouldNotFit,      // {count, length}: refused before the batch starts
    NotWindows1251,       // {character described, position}
    NotWindows1251InLine, // {character described, line}: a list's, which is then not saved
    NoWindows1251Codec,
    NoRandomSource,
    CannotCreateFile, // {full path, the system's reason}
    StreamWriteError,
    CannotOpenClipboard,
    ClipboardOutOfMemory,
    OutOfMemory,
    // A word list's. Those found on a line carry it in Line; a list read from a file, its name.
    WordListNotUtf8,            // {byte in hex, position}
    WordListHiddenCharacter,    // {code}
    WordListInvisibleCharacter, // {code}: a space other than U+0020, or one that shows as nothing
    WordListWordTooLong,        // {most characters}
    WordListRepeatedWord,       // {word, the line it was on first}
    WordListEmpty,              //
    WordListTooLong,            //
    WordListMissing,            //
    WordListNotAFile,           //
    WordListUnreadable,         // {the system's reason}
    WordListTooFewWords,        // {"1" when counted with a capital first letter, else "0"}
    // A site's password rules. Those of the text carry the place first: {place, ...}.
    RulesExpected, // {place, what: name, colon, semicolon, number, class, bracket, printable}
    RulesUnknownProperty, // {place, name}
    RulesUnknownClass,    // {place, name}
    RulesHyphenNotFirst,  // {place}
    RulesLengthsCross,    // {minlength, maxlength}
    RulesLengthOutside,   // {length, lowest, highest or "" for none}
    RulesCannotBeMet,     // {length}
    RulesTooRare,         // {draws a password takes, length}
    RulesTooManyRequired, // {most}
    SiteUnknown,          // {domain}
};

// A failure that ends the action in progress; the window shows its words in the error box, and
// trelvix-gen on standard error.
class Failure : public std::exception
{
public:
    explicit Failure(FailureKind kind, QStringList values = {})
        : m_kind(kind), m_values(std::move(values))
    {
    }

    FailureKind Kind() const { return m_kind; }
    const QStringList& Values() const { return m_values; }
    // The file a word list was read from (none for the built-in one), and its line (0: none).
    QString File;
    qsizetype Line = 0;

    // For a debugger only: users read FailureText().
    const char* what() const noexcept override { return "Trelvix+ failure"; }

private:
    FailureKind m_kind;
    QStringList m_values;
};
