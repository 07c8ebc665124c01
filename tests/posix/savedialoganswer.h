#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

// What the save dialog showed when it opened.
struct ShownSaveDialog
{
    QStringList Filters;
    int Filter = -1;
    QString Name; // the file's name, without its folder
};

// Answers the program's next save dialog, Qt's here, once it is shown: records what it shows,
// picks file type `filter` (-1: leaves it), types `name` and saves; an empty name cancels.
inline void AnswerSaveDialog(const QString& name, int filter = -1, ShownSaveDialog* shown = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (shown)
            *shown = {dialog->nameFilters(),
                      static_cast<int>(dialog->nameFilters().indexOf(dialog->selectedNameFilter())),
                      QFileInfo(dialog->selectedFiles().value(0)).fileName()};
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        if (filter >= 0)
            dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
