#pragma once

#include "fakedialogs.h"
#include "ListPasswordsForm.h"
#include "randomsource.h"
#include "savedialog.h"
#include "Trelvix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

// Both windows as the program builds them, on a pinned random seed and answering dialogs.
struct Windows
{
    explicit Windows(std::uint32_t seed = 2024)
        : Form1(dialogs, std::make_unique<SeededRandom>(seed)),
          ListPasswordsF(Form1.SaveDialog1(), dialogs)
    {
        Form1.SetListWindow(&ListPasswordsF);
    }

    template <typename T = QWidget> T* Main(const char* name)
    {
        auto* child = Form1.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("main window has no %s", name);
        return child;
    }

    template <typename T = QWidget> T* List(const char* name)
    {
        auto* child = ListPasswordsF.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("list window has no %s", name);
        return child;
    }

    // Shows the main window and gives it the keyboard focus, as a user's first sight of it.
    bool ShowActive()
    {
        Form1.show();
        Form1.activateWindow();
        return QTest::qWaitForWindowActive(&Form1);
    }

    FakeDialogs dialogs;
    TForm1 Form1;
    TListPasswordsF ListPasswordsF;
};
