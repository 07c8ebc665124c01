#pragma once

#include "textfile.h"

#include <QString>
#include <string_view>

class Dialogs;
class QWidget;

// The one save dialog both windows use. It remembers the name and the file type of the last
// confirmed save, whichever window made it; that name is also the file the export panel copies
// to the clipboard.
class SaveDialog
{
public:
    explicit SaveDialog(Dialogs& dialogs) : m_dialogs(dialogs) {}

    QString FileName() const { return m_fileName; }
    int FilterIndex() const { return m_filterIndex; }

    // Asks for a file and writes the bytes to it. False when the user cancelled, in the dialog or
    // while the save waited for another program to finish writing the file; raises Failure when
    // the file cannot be written.
    bool SaveText(QWidget* parent, std::string_view bytes);
    // The same, for a text handed out in pieces.
    bool SaveText(QWidget* parent, const std::function<void(const TextSink&)>& produce);

private:
    Dialogs& m_dialogs;
    QString m_fileName;
    int m_filterIndex = 0;
};
