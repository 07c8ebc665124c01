/*
 * Runs SaveFileDialog modally and turns its outcome into a choice, or nullopt when it is cancelled
 * or no file is selected.
 */
#include "systemsavedialog.h"

#include "savefiledialog.h"

std::optional<SaveFileChoice> AskSystemSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                const QStringList& filters)
{
    SaveFileDialog dialog(parent, filters);
    dialog.StartAt(start.FileName, start.FilterIndex);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 if the selected filter is not in the list.
    return SaveFileChoice{dialog.selectedFiles().constFirst(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}
