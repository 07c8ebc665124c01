#include "passphrase.h"

#include "failure.h"
#include "randomsource.h"
#include "visibletext.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <QHash>

extern const char EffWordListText[];
extern const std::size_t EffWordListSize;

namespace {

[[noreturn]] void Refuse(qsizetype line, FailureKind kind, QStringList values = {})
{
    Failure failure(kind, std::move(values));
    failure.Line = line;
    throw failure;
}

QString Capitalized(const QString& word)
{
    if (word.isEmpty())
        return word;
    const qsizetype first = word[0].isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return word.left(first).toUpper() + word.mid(first);
}

} // namespace

WordList WordList::FromText(QByteArrayView text)
{
    WordList list;
    QHash<QByteArray, qsizetype> seen;
    qsizetype lineNumber = 0;
    // Editors on Windows start UTF-8 with a byte-order mark; it is no part of the first word.
    const qsizetype begin = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype start = begin; start < text.size();) {
        ++lineNumber;
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype bad = FirstInvalidUtf8(line);
        if (bad >= 0)
            Refuse(lineNumber, FailureKind::WordListNotUtf8,
                   {QStringLiteral("%1").arg(static_cast<unsigned char>(line[bad]), 2, 16,
                                             QLatin1Char('0')),
                    QString::number(bad + 1)});
        if (line.isEmpty())
            Refuse(lineNumber, FailureKind::WordListEmptyLine);
        // The conversion would drop a byte-order mark; inside the list it is a hidden character.
        const auto refuseControl = [lineNumber](char32_t code) {
            Refuse(lineNumber, FailureKind::WordListHiddenCharacter, {CodeOf(code)});
        };
        if (line.startsWith("\xEF\xBB\xBF"))
            refuseControl(0xFEFF);
        const QString word = QString::fromUtf8(line);
        // Format characters are controls too: a direction override or a zero-width space in a
        // word makes phrases that read otherwise than they are.
        for (qsizetype i = 0; i < word.size(); ++i)
            if (IsHiddenControl(word[i]))
                refuseControl(word[i].unicode());
        const QByteArray bytes = line.toByteArray();
        if (const auto earlier = seen.constFind(bytes); earlier != seen.cend())
            Refuse(lineNumber, FailureKind::WordListRepeatedWord,
                   {word, QString::number(*earlier)});
        seen.insert(bytes, lineNumber);
        list.m_words.push_back(bytes.toStdString());
        list.m_capitalized.push_back(Capitalized(word).toUtf8().toStdString());
    }
    if (list.m_words.empty())
        throw Failure(FailureKind::WordListEmpty);
    if (list.m_words.size() > 0xFFFFFFFFu)
        throw Failure(FailureKind::WordListTooLong);
    return list;
}

WordList WordList::FromFile(const std::filesystem::path& path)
{
    // Read by the path's own bytes: a name that is not UTF-8 is still a name.
    const QString shown = VisiblePath(path);
    const auto refuse = [&shown](FailureKind kind, QStringList values = {}) {
        Failure failure(kind, std::move(values));
        failure.File = shown;
        throw failure;
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        refuse(FailureKind::WordListMissing);
    if (error)
        refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(error.message())});
    // A FIFO or a device would be read without end or block: only a file is a list.
    if (!std::filesystem::is_regular_file(status))
        refuse(FailureKind::WordListNotAFile);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(std::strerror(errno))});
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        refuse(FailureKind::WordListUnreadable, {QString::fromLocal8Bit(std::strerror(errno))});
    try {
        return FromText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    } catch (Failure& failure) {
        failure.File = shown;
        throw;
    }
}

const WordList& WordList::Eff()
{
    static const WordList list = FromText(QByteArrayView(EffWordListText, EffWordListSize));
    return list;
}

std::string MakePassphrase(const WordList& list, const PassphraseSettings& settings,
                           RandomSource& random)
{
    const auto size = static_cast<std::uint32_t>(list.Size());
    const std::uint32_t numbered =
        settings.WithNumber ? random.Below(static_cast<std::uint32_t>(settings.Words)) : 0;
    std::string phrase;
    for (std::int32_t i = 0; i < settings.Words; ++i) {
        if (i > 0)
            phrase += settings.Separator;
        const std::uint32_t pick = random.Below(size);
        phrase += settings.Capitalize ? list.CapitalizedAt(pick) : list.At(pick);
        if (settings.WithNumber && static_cast<std::uint32_t>(i) == numbered)
            phrase += static_cast<char>('0' + random.Below(10));
    }
    return phrase;
}
