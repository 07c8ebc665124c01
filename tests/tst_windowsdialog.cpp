// Windows' own save dialog, as the program shows it, answered through its controls by a timer:
// the name and type chosen come back, it opens where the last save went, and it leaves nothing in
// Qt's store in the registry.
#include "dialogs.h"
#include "platformfiles.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <windows.h>

class TestWindowsDialog : public QObject
{
    Q_OBJECT

private slots:
    void choiceComesBack_data();
    void choiceComesBack();
    void opensWhereTheLastSaveWent_data();
    void opensWhereTheLastSaveWent();
    void cancelChoosesNothing();
    void qtSettingsNeitherReadNorWritten();
};

namespace {

// The dialog's controls, by the identifiers Windows' common dialogs give them.
constexpr int FileNameBox = 1152;
constexpr int FileTypeBox = 1136;

const QStringList Filters = {QStringLiteral("Текстовый документ (*.txt)"),
                             QStringLiteral("Все файлы (*)")};

// The dialog this thread shows, or null.
HWND ShownDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (!IsWindowVisible(window) || wcscmp(name, L"#32770") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

QString ControlText(HWND dialog, int id)
{
    wchar_t text[MAX_PATH * 4] = {};
    GetDlgItemTextW(dialog, id, text, MAX_PATH * 4);
    return QString::fromWCharArray(text);
}

// What the dialog showed when it opened.
struct Shown
{
    QString Name;
    int Type = -1;
};

// Answers the next dialog once it is shown: `act` runs on it (and records what it showed), then
// the dialog is left by `button`. A dialog that is still open a few seconds later is cancelled,
// so a failed answer ends the test rather than hanging it.
void Answer(const std::function<void(HWND)>& act, int button, Shown* shown = nullptr)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        const HWND dialog = ShownDialog();
        if (!dialog)
            return;
        timer->deleteLater();
        if (shown) {
            shown->Name = ControlText(dialog, FileNameBox);
            shown->Type =
                static_cast<int>(SendDlgItemMessageW(dialog, FileTypeBox, CB_GETCURSEL, 0, 0));
        }
        act(dialog);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        QTimer::singleShot(5000, [dialog] {
            if (IsWindow(dialog))
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    });
    timer->start(20);
}

void TypeName(HWND dialog, const QString& name)
{
    SetDlgItemTextW(dialog, FileNameBox, QDir::toNativeSeparators(name).toStdWString().c_str());
}

void PickType(HWND dialog, int index)
{
    const HWND box = GetDlgItem(dialog, FileTypeBox);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FileTypeBox, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
}

} // namespace

void TestWindowsDialog::choiceComesBack_data()
{
    QTest::addColumn<QString>("typed"); // relative to a fresh folder
    QTest::addColumn<int>("type");
    QTest::newRow("a text document") << "list.txt" << 0;
    QTest::newRow("all files, no extension") << "list" << 1;
    QTest::newRow("cyrillic name") << "Пароли ёЁ.txt" << 0;
}

void TestWindowsDialog::choiceComesBack()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QTemporaryDir dir;
    Dialogs real;
    const QString path = dir.filePath(typed);
    Answer(
        [&](HWND dialog) {
            PickType(dialog, type);
            TypeName(dialog, path);
        },
        IDOK);
    const std::optional<SaveFileChoice> choice = real.AskSaveFile(nullptr, {}, Filters);
    QVERIFY(choice);
    QCOMPARE(QFileInfo(choice->FileName).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(choice->FilterIndex, type);
    // The dialog only chooses: the program writes the file.
    QVERIFY(!QFileInfo::exists(path));
}

void TestWindowsDialog::opensWhereTheLastSaveWent_data()
{
    QTest::addColumn<QString>("last"); // the last save, relative to a fresh folder
    QTest::addColumn<int>("lastType");
    QTest::addColumn<QString>("folder"); // where a name typed alone then goes
    QTest::newRow("its folder") << "a/list.txt" << 0 << "a";
    QTest::newRow("all files") << "a/list" << 1 << "a";
    QTest::newRow("the nearest folder left") << "a/gone/deeper/list.txt" << 0 << "a";
}

void TestWindowsDialog::opensWhereTheLastSaveWent()
{
    QFETCH(QString, last);
    QFETCH(int, lastType);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
    Dialogs real;
    Shown shown;
    Answer([](HWND dialog) { TypeName(dialog, QStringLiteral("new.txt")); }, IDOK, &shown);
    const std::optional<SaveFileChoice> choice =
        real.AskSaveFile(nullptr, {dir.filePath(last), lastType}, Filters);
    QCOMPARE(shown.Name, QFileInfo(last).fileName());
    QCOMPARE(shown.Type, lastType);
    QVERIFY(choice);
    QCOMPARE(QFileInfo(choice->FileName).absoluteFilePath(),
             QFileInfo(dir.filePath(folder + "/new.txt")).absoluteFilePath());
}

void TestWindowsDialog::cancelChoosesNothing()
{
    Dialogs real;
    Answer([](HWND dialog) { TypeName(dialog, QStringLiteral("Z:\\tmp\\never.txt")); }, IDCANCEL);
    QVERIFY(!real.AskSaveFile(nullptr, {}, Filters));
}

// The program keeps nothing between runs: what an earlier program's Qt file dialog left in Qt's
// store is neither read nor added to.
void TestWindowsDialog::qtSettingsNeitherReadNorWritten()
{
    QSettings store = QtDialogSettings();
    store.clear();
    store.setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("List"));
    store.sync();
    QTemporaryDir dir;
    Dialogs real;
    Answer([&](HWND dialog) { TypeName(dialog, dir.filePath("list.txt")); }, IDOK);
    QVERIFY(real.AskSaveFile(nullptr, {}, Filters));
    Answer([](HWND) {}, IDCANCEL);
    QVERIFY(!real.AskSaveFile(nullptr, {dir.filePath("list.txt"), 0}, Filters));
    store.sync();
    QCOMPARE(store.allKeys(), QStringList{QStringLiteral("FileDialog/viewMode")});
    store.clear();
    store.sync();
}

QTEST_MAIN(TestWindowsDialog)
#include "tst_windowsdialog.moc"
