#include "savedialog.h"

#include "dialogs.h"
#include "textfile.h"
#include "windowtext.h"

#include <QFileInfo>

namespace {

const QStringList& Filters()
{
    static const QStringList filters = {Words(WindowText::TextFiles), Words(WindowText::AllFiles)};
    return filters;
}

} // namespace

bool SaveDialog::SaveText(QWidget* parent, std::string_view bytes)
{
    return SaveText(parent, [bytes](const TextSink& sink) { sink(bytes); });
}

bool SaveDialog::SaveText(QWidget* parent, const std::function<void(const TextSink&)>& produce)
{
    const std::optional<SaveFileChoice> choice =
        m_dialogs.AskSaveFile(parent, {m_fileName, m_filterIndex}, Filters());
    if (!choice)
        return false;
    m_fileName = choice->FileName;
    if (QFileInfo(m_fileName).suffix().isEmpty())
        m_fileName += QStringLiteral(".txt");
    if (choice->FilterIndex >= 0)
        m_filterIndex = choice->FilterIndex;
    SaveTextFile(m_fileName, produce);
    return true;
}
