#include "systemsavedialog.h"

#include "savestart.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <vector>
#include <windows.h>

// After windows.h, whose types they use.
#include <objbase.h>
#include <shobjidl.h>

// Windows' own save dialog, through its documented interface. Qt's file dialog is not used here:
// on Windows it keeps its history, last folder and view in the registry, which Qt lets no program
// turn off or point elsewhere. Windows' dialog keeps its own state nowhere: a fresh client GUID
// for each showing (so no earlier state is found), its state cleared when it closes, and the
// file left out of the recent documents. The shell's lists of folders and names chosen in any
// program's dialog are beyond what a program can turn off (docs/windows.md).

namespace {

template <typename Interface> class ComPointer
{
public:
    ComPointer() = default;
    ~ComPointer()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface* Get() const { return m_pointer; }
    Interface** Out() { return &m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

// "Текстовый документ (*.txt)" is shown whole and matches *.txt; "(*)" matches every file.
struct FileType
{
    std::wstring Name;
    std::wstring Patterns;
};

std::vector<FileType> FileTypes(const QStringList& filters)
{
    std::vector<FileType> types;
    for (const QString& filter : filters) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const QString inside = open >= 0 ? filter.mid(open + 1).chopped(1) : QStringLiteral("*");
        QStringList patterns = inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*"))
                pattern = QStringLiteral("*.*");
        types.push_back({filter.toStdWString(), patterns.join(QLatin1Char(';')).toStdWString()});
    }
    return types;
}

void StartAt(IFileSaveDialog* dialog, const SaveFileChoice& start)
{
    const SaveStart where = StartOfSave(start.FileName);
    ComPointer<IShellItem> folder;
    if (!where.Folder.isEmpty() &&
        SUCCEEDED(SHCreateItemFromParsingName(
            QDir::toNativeSeparators(where.Folder).toStdWString().c_str(), nullptr,
            IID_PPV_ARGS(folder.Out()))))
        dialog->SetFolder(folder.Get());
    // The folder is set apart: the name box shows the name alone.
    if (!where.Name.isEmpty())
        dialog->SetFileName(QFileInfo(where.Name).fileName().toStdWString().c_str());
}

std::optional<SaveFileChoice> Result(IFileSaveDialog* dialog)
{
    ComPointer<IShellItem> item;
    wchar_t* path = nullptr;
    if (FAILED(dialog->GetResult(item.Out())) ||
        FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return std::nullopt;
    SaveFileChoice choice{QDir::fromNativeSeparators(QString::fromWCharArray(path)), -1};
    CoTaskMemFree(path);
    UINT type = 0;
    if (SUCCEEDED(dialog->GetFileTypeIndex(&type)) && type > 0)
        choice.FilterIndex = static_cast<int>(type) - 1;
    return choice;
}

} // namespace

std::optional<SaveFileChoice> AskSystemSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                const QStringList& filters)
{
    ComPointer<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.Out()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The program replaces an old file without asking, as it always has.
    options &= ~FOS_OVERWRITEPROMPT;
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_DONTADDTORECENT);
    GUID client;
    if (SUCCEEDED(CoCreateGuid(&client)))
        dialog->SetClientGuid(client);

    const std::vector<FileType> types = FileTypes(filters);
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const FileType& type : types)
        specs.push_back({type.Name.c_str(), type.Patterns.c_str()});
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    dialog->SetFileTypeIndex(static_cast<UINT>(start.FilterIndex) + 1);
    StartAt(dialog.Get(), start);

    const HWND owner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    const HRESULT shown = dialog->Show(owner);
    std::optional<SaveFileChoice> choice = SUCCEEDED(shown) ? Result(dialog.Get()) : std::nullopt;
    dialog->ClearClientData();
    return choice;
}
