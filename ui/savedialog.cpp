#include "savedialog.h"

#include "dialogs.h"
#include "failuretext.h"
#include "textfile.h"
#include "windowtext.h"

#include <QFileInfo>

namespace {

const QStringList& Filters()
{
    static const QStringList filters = {Words(WindowText::TextFiles), Words(WindowText::AllFiles)};
    return filters;
}

// The user ended a wait for another program's save of the file.
struct WaitCancelled
{
};

// While a save lives, its wait for its turn on a file is shown in a box that can cancel it.
class ShownWait
{
public:
    ShownWait(Dialogs& dialogs, QWidget* parent) : m_dialogs(dialogs)
    {
        m_previous =
            SetSaveWait({[this](const QString& path) { m_text = WaitingForFileText(path); },
                         [this, parent] {
                             if (!m_dialogs.KeepWaiting(parent, m_text))
                                 throw WaitCancelled();
                         }});
    }
    ~ShownWait()
    {
        SetSaveWait(std::move(m_previous));
        m_dialogs.EndWaiting();
    }
    ShownWait(const ShownWait&) = delete;
    ShownWait& operator=(const ShownWait&) = delete;

private:
    Dialogs& m_dialogs;
    SaveWait m_previous;
    QString m_text;
};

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
    try {
        const ShownWait wait(m_dialogs, parent);
        SaveTextFile(m_fileName, produce);
    } catch (const WaitCancelled&) {
        return false; // the file is as it was, as after a cancelled dialog
    }
    return true;
}
