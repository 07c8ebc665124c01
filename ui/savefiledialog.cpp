#include "savefiledialog.h"

#include "namelimit.h"
#include "savestart.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>

namespace {

// Types and icons from the name and the kind of entry alone.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }

    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);
        return m_mimeDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase m_mimeDatabase;
};

// Points Qt's settings files where no file can be read or made, so that the dialog's memory
// lives in the running program only.
void KeepNoSettingsFiles()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null/no-settings");
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, nowhere);
        return true;
    }();
    Q_UNUSED(done);
}

bool NameTooLong(const QFileInfo& info)
{
    return !NameFitsFolder(NearestExistingFolder(info.absolutePath()), info.fileName());
}

} // namespace

SaveFileDialog::SaveFileDialog(QWidget* parent, const QStringList& filters) : QFileDialog(parent)
{
    KeepNoSettingsFiles();
    // The dialog does not own its provider, and its file model may outlive it by a moment.
    static NameOnlyIconProvider iconProvider;
    setIconProvider(&iconProvider);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite);
    // A desktop's own file chooser would bypass all of the above, and keeps its own history.
    setOption(QFileDialog::DontUseNativeDialog);
    setNameFilters(filters);
}

void SaveFileDialog::StartAt(const QString& fileName, int filterIndex)
{
    selectNameFilter(nameFilters().value(filterIndex));
    const SaveStart start = StartOfSave(fileName);
    if (!start.Folder.isEmpty())
        setDirectory(start.Folder);
    if (!start.Name.isEmpty())
        selectFile(start.Name);
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
        const QFileInfo info(files.constFirst());
        if (!info.exists() && NameTooLong(info)) {
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}
