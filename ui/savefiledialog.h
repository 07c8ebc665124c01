#pragma once

#include <QFileDialog>

// Qt's own save dialog (never the desktop's, which would keep a history of its own), mended where
// it would lose or hide something from the user:
// - it remembers nothing on disk: Qt keeps the dialog's history and last folder in a settings file
//   of its own, and the program keeps no state between runs;
// - it never opens a file to tell its type, since reading some files (/proc/kmsg) waits for ever
//   and would freeze the program while the user types a path;
// - a name too long for the file system is accepted, so that the save reports why it cannot be
//   made, where Qt's dialog would stay open without a word;
// - a remembered name whose folder is gone opens in the nearest folder that still exists.
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit SaveFileDialog(QWidget* parent, const QStringList& filters);

    void StartAt(const QString& fileName, int filterIndex);

public slots:
    void accept() override;
};
