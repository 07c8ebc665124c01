// The real windows under the offscreen platform, driven as a user would drive them:
//   1. a batch through the Start action to a file, per password, beside a bare loop of one
//      progress-bar step and one event pump (the floor that any batch run pays);
//   2. a batch in list mode, and how long the list window takes to open after it;
//   3. the budgets of the list window, each checked on one line that says PASS or FAIL: in a
//      list of 1,000,000 default passwords and in a list of three passwords of 999,998
//      characters, opening the window, a keystroke (the edit, the status line and the repaint),
//      caret moves and scrolling, Select All, "Копировать весь текст", cutting all of it and the
//      first cut after opening; pasting a line of 5,000,000 characters, the key after it and
//      the key after copying it all; then the same in another font and size given to the memo;
//   4. the resident size before and after "Очистить список", and after the window closes;
//   5. 10,000 passwords of 131 and 989 characters opened;
//   6. keys in the own-set field holding 1,000,000 characters: typing at its end and in its
//      middle, and Backspace.
// Each budget is held against the median of its trials (the machine is shared); the worst is
// shown beside it. The exit status is 1 when a budget fails.
//
//   QT_QPA_PLATFORM=offscreen bench_window [COUNT]      (COUNT defaults to 1000000)
#include "batchprogressbar.h"
#include "dialogs.h"
#include "listmemo.h"
#include "ListPasswordsForm.h"
#include "look.h"
#include "ownsetedit.h"
#include "presetcombobox.h"
#include "startup.h"
#include "Trelvix.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers the save dialog with a fixed file and notes when the run handed over its list.
class BenchDialogs : public Dialogs
{
public:
    QString File;
    QElapsedTimer Clock;
    qint64 AskedAt = 0;
    qint64 ShownAt = 0;

    std::optional<SaveFileChoice> AskSaveFile(QWidget*, const SaveFileChoice&,
                                              const QStringList&) override
    {
        AskedAt = Clock.nsecsElapsed();
        return SaveFileChoice{File, 0};
    }
    void OpenUrl(const QUrl&) override {}

protected:
    void ShowMessage(QWidget*, QMessageBox::Icon, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void ExecModal(QDialog* dialog) override
    {
        // The window counts as open once the event loop has shown and painted it.
        QTimer::singleShot(0, dialog, [this, dialog] {
            QCoreApplication::processEvents();
            ShownAt = Clock.nsecsElapsed();
            dialog->accept();
        });
        Dialogs::ExecModal(dialog);
    }
};

double Ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

// The floor: what one step of any batch costs in this window without making a password.
double BareLoopNs(BatchProgressBar* bar, int count)
{
    bar->setMaximum(count);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= count; ++i) {
        bar->SetPosition(i);
        QCoreApplication::processEvents();
    }
    return static_cast<double>(clock.nsecsElapsed()) / count;
}

// Passwords of the segmented layout at its largest: blocks of 32 with hyphens between.
std::string LongPasswords(int count, int blocks)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                   "!#$%&()*+,./:;<=>?@[]^_{|}~";
    QRandomGenerator random(7);
    std::string text;
    for (int p = 0; p < count; ++p) {
        for (int b = 0; b < blocks; ++b) {
            if (b > 0)
                text += '-';
            for (int i = 0; i < 32; ++i)
                text += alphabet[random.bounded(int(sizeof alphabet - 1))];
        }
        text += "\r\n";
    }
    return text;
}

// One user action on the memo and the repaint it asks for, in milliseconds.
template <typename Action> double Timed(Action action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    return Ms(clock.nsecsElapsed());
}

// The same, with the fresh pages it touched: where a page fault costs as much as in some virtual
// machines (about 15 us), they are a good part of the time.
struct Cost
{
    double Ms;
    long Faults;
};
template <typename Action> Cost Costed(Action action)
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double ms = Timed(action);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return {ms, after.ru_minflt - before.ru_minflt};
}

void Key(QWidget* memo, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(memo, &press);
}

// The list window opened afresh with a list, as the export panel opens it.
Cost Open(TListPasswordsF& list, ListMemo* memo, const std::string& text)
{
    list.hide();
    memo->Clear();
    QCoreApplication::processEvents();
    return Costed([&] {
        list.SetListText(text);
        list.show();
    });
}

// Many passwords of a few rows each: every line is measured when the list comes in.
void ManyRowsEach(TListPasswordsF& list, ListMemo* memo, QLabel* panel)
{
    for (const int blocks : {4, 30}) {
        const std::string text = LongPasswords(10'000, blocks);
        const Cost open = Open(list, memo, text);
        std::printf(
            "open with 10,000 passwords of %-4zu characters: %.1f ms, %ld page faults (%s)\n",
            text.size() / 10'000 - 2, open.Ms, open.Faults, qPrintable(panel->text()));
    }
}

// The budgets, and whether every one was kept.
bool g_allKept = true;

void Budget(const char* what, std::vector<double> times, double limit)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool kept = median <= limit;
    g_allKept = g_allKept && kept;
    std::printf("%s  %-58s median %7.2f ms, worst %7.2f ms of %zu  (budget %g ms)\n",
                kept ? "PASS" : "FAIL", what, median, times.back(), times.size(), limit);
}

template <typename Action> std::vector<double> Trials(int count, Action action)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(action(i));
    return times;
}

long ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024 : -1;
}

// Default passwords: ten characters of digits, Latin letters and symbols.
std::string DefaultPasswords(int count)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ";
    QRandomGenerator random(11);
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 12);
    for (int p = 0; p < count; ++p) {
        for (int i = 0; i < 10; ++i)
            text += alphabet[random.bounded(int(sizeof alphabet - 1))];
        text += "\r\n";
    }
    return text;
}

// The budgets of one list: open it, type in it, move about it, select and copy all of it.
void ListBudgets(const char* name, const std::string& text, TListPasswordsF& list, ListMemo* memo,
                 QLabel* panel, QPushButton* copyAll)
{
    std::printf("\n%s (%s)\n", name, qPrintable(memo->font().toString()));
    std::vector<double> opens;
    std::vector<long> faults;
    for (int i = 0; i < 3; ++i) {
        const Cost open = Open(list, memo, text);
        opens.push_back(open.Ms);
        faults.push_back(open.Faults);
    }
    std::printf("      %s\n", qPrintable(panel->text()));
    Budget("open the window", opens, 100);
    // Fresh pages are what a loaded machine's figure hides: they tell small pages from large.
    std::ranges::sort(faults);
    std::printf("      page faults while opening: %ld (median)\n", faults[1]);

    memo->setFocus();
    const qint64 lines = memo->LineCount();
    const std::vector<ListMemo::Position> places = {
        {0, 5}, {lines / 2, memo->Content().Line(lines / 2).size() / 2}, {lines - 2, 3}};
    std::vector<double> keys;
    for (const ListMemo::Position& at : places) {
        memo->Control().SetCaret(at);
        QCoreApplication::processEvents();
        // A character, a space, a line break, then each taken back with Backspace.
        static const std::pair<Qt::Key, const char*> typed[] = {
            {Qt::Key_X, "x"},        {Qt::Key_Space, " "},    {Qt::Key_Return, "\r"},
            {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
        for (int i = 0; i < 60; ++i) {
            const auto& [key, keyText] = typed[i % 6];
            const QString before = panel->text();
            keys.push_back(Timed([&] { Key(memo, key, {}, QString::fromLatin1(keyText)); }));
            if (panel->text() == before)
                std::fprintf(stderr, "status line did not change\n");
        }
    }
    Budget("keystroke (type, space, line break, backspace)", keys, 16);

    memo->Control().SetCaret(places[1]);
    QCoreApplication::processEvents();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {{Qt::Key_Down, {}},
                                                               {Qt::Key_PageDown, {}},
                                                               {Qt::Key_End, {}},
                                                               {Qt::Key_Home, {}},
                                                               {Qt::Key_Right, Qt::ControlModifier},
                                                               {Qt::Key_Up, {}},
                                                               {Qt::Key_PageUp, {}},
                                                               {Qt::Key_Left, Qt::ControlModifier},
                                                               {Qt::Key_End, Qt::ControlModifier},
                                                               {Qt::Key_Home, Qt::ControlModifier}};
    std::vector<double> caret;
    for (int round = 0; round < 5; ++round)
        for (const auto& [key, modifiers] : moves)
            caret.push_back(Timed([&] { Key(memo, key, modifiers); }));
    QScrollBar* bar = memo->verticalScrollBar();
    for (int i = 1; i <= 10; ++i)
        caret.push_back(Timed([&] { bar->setValue(bar->maximum() / 10 * i); }));
    Budget("caret moves and scrolling", caret, 16);

    Budget("Select All (Ctrl+A)",
           Trials(5,
                  [&](int) {
                      memo->Control().SetCaret({});
                      QCoreApplication::processEvents();
                      return Timed([&] { Key(memo, Qt::Key_A, Qt::ControlModifier); });
                  }),
           100);
    Budget("\"Копировать весь текст\"",
           Trials(5,
                  [&](int) {
                      memo->Control().SetCaret({});
                      QCoreApplication::processEvents();
                      return Timed([&] { copyAll->click(); });
                  }),
           100);
    Budget("cut all of it (Ctrl+A, Ctrl+X)",
           Trials(3,
                  [&](int) {
                      Key(memo, Qt::Key_A, Qt::ControlModifier);
                      QCoreApplication::processEvents();
                      const double ms = Timed([&] { Key(memo, Qt::Key_X, Qt::ControlModifier); });
                      Key(memo, Qt::Key_Z, Qt::ControlModifier);
                      QCoreApplication::processEvents();
                      return ms;
                  }),
           100);
    // The first cut after the list came in, as a user makes it: the list's text is shared with
    // what it was set from until an edit, so the first one may copy it out.
    Budget("the first cut after opening (Ctrl+A, Ctrl+X)",
           Trials(3,
                  [&](int) {
                      Open(list, memo, text);
                      memo->setFocus();
                      Key(memo, Qt::Key_A, Qt::ControlModifier);
                      QCoreApplication::processEvents();
                      return Timed([&] { Key(memo, Qt::Key_X, Qt::ControlModifier); });
                  }),
           100);
    // What a program that pastes it waits for, once: the text put together.
    std::printf("      the copied text put together when pasted: %.0f ms\n",
                Timed([&] { (void)QGuiApplication::clipboard()->text().size(); }));
    QGuiApplication::clipboard()->clear();
}

void PasteBudget(TListPasswordsF& list, ListMemo* memo, QLabel* panel, QPushButton* copyAll)
{
    QString big;
    big.reserve(5'000'000);
    while (big.size() < 5'000'000)
        big += QString::fromLatin1(LongPasswords(1, 4000).c_str()).trimmed() + u'-';
    big.truncate(5'000'000);
    std::vector<double> pastes, after, afterCopy;
    std::vector<long> afterCopyFaults;
    for (int i = 0; i < 3; ++i) {
        Open(list, memo, LongPasswords(1, 10));
        memo->setFocus();
        Key(memo, Qt::Key_End, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(big);
        pastes.push_back(Timed([&] { Key(memo, Qt::Key_V, Qt::ControlModifier); }));
        after.push_back(Timed([&] { Key(memo, Qt::Key_X, {}, QStringLiteral("x")); }));
        // The copy shares the line's text: the key after it must not pay for copying it out.
        copyAll->click();
        memo->setFocus();
        QCoreApplication::processEvents();
        const Cost key = Costed([&] { Key(memo, Qt::Key_X, {}, QStringLiteral("x")); });
        afterCopy.push_back(key.Ms);
        afterCopyFaults.push_back(key.Faults);
    }
    std::printf("      %s\n", qPrintable(panel->text()));
    Budget("paste a line of 5,000,000 characters", pastes, 100);
    Budget("the first keystroke in it", after, 16);
    Budget("the first keystroke after \"Копировать весь текст\"", afterCopy, 16);
    std::ranges::sort(afterCopyFaults);
    std::printf("      page faults in it: %ld (median)\n", afterCopyFaults[1]);
    QGuiApplication::clipboard()->clear();
}

// The resident size with a list, after "Очистить список", and after the window closes.
void MemoryGivenBack(TListPasswordsF& list, ListMemo* memo, QPushButton* clear)
{
    list.hide();
    memo->Clear();
    QCoreApplication::processEvents();
    const long before = ResidentMB();
    {
        const std::string text = DefaultPasswords(1'000'000);
        list.SetListText(text);
    }
    list.show();
    QCoreApplication::processEvents();
    const long shown = ResidentMB();
    clear->click();
    QCoreApplication::processEvents();
    const long cleared = ResidentMB();
    {
        const std::string text = DefaultPasswords(1'000'000);
        list.SetListText(text);
    }
    QCoreApplication::processEvents();
    list.hide();
    QCoreApplication::processEvents(); // the window's memory goes back once it is closed
    const long closed = ResidentMB();
    std::printf("\nresident size: %ld MB before the list, %ld MB with 1,000,000 passwords shown, "
                "%ld MB after \"Очистить список\"; %ld MB after the window closed with the list "
                "in it\n",
                before, shown, cleared, closed);
}

// The own set at a million characters: every key must still answer within a frame.
void OwnSetKeys(TForm1& form)
{
    OwnSetEdit* edit = form.findChild<PresetComboBox*>(QStringLiteral("Edit2"))->Editor();
    QString text;
    for (int i = 0; i < 1'000'000; ++i)
        text += QChar(u'!' + QRandomGenerator::global()->bounded(94));
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox7"))->setChecked(true);
    edit->SetText(text);
    edit->setFocus();
    QCoreApplication::processEvents();
    struct Place
    {
        const char* Name;
        int At;
        Qt::Key Key;
        QString Text;
    };
    const Place places[] = {
        {"own set of 1,000,000: a key typed at its end", 1'000'000, Qt::Key_Q, QStringLiteral("q")},
        {"own set of 1,000,000: a key typed in its middle", 500'000, Qt::Key_Q,
         QStringLiteral("q")},
        {"own set of 1,000,000: Backspace in its middle", 500'000, Qt::Key_Backspace, {}}};
    for (const Place& place : places) {
        edit->SetCaret(place.At);
        Budget(
            place.Name,
            Trials(20, [&](int) { return Timed([&] { Key(edit, place.Key, {}, place.Text); }); }),
            16);
    }
    // Pasted whole, every character is looked at once: composed, and kept if it can be written.
    QGuiApplication::clipboard()->setText(text);
    Budget("own set: paste 1,000,000 characters over all of it",
           Trials(5,
                  [&](int) {
                      return Timed([&] {
                          Key(edit, Qt::Key_A, Qt::ControlModifier);
                          Key(edit, Qt::Key_V, Qt::ControlModifier);
                      });
                  }),
           100);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1'000'000;

    BenchDialogs dialogs;
    dialogs.File = QDir::temp().filePath(QStringLiteral("trelvix-bench-window.txt"));
    TForm1 form(dialogs);
    TListPasswordsF list(form.SaveDialog1(), dialogs);
    form.SetListWindow(&list);
    form.show();
    QCoreApplication::processEvents();

    auto* bar = form.findChild<BatchProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* start = form.findChild<QPushButton*>(QStringLiteral("Button4"));
    form.findChild<QWidget*>(QStringLiteral("SpinEdit2"))->setProperty("value", count);

    // 1. To a file: the run's share is what passes before the save dialog is asked for.
    const double bare = BareLoopNs(bar, count);
    dialogs.Clock.start();
    start->click();
    const double run = static_cast<double>(dialogs.AskedAt) / count;
    const double save = Ms(dialogs.Clock.nsecsElapsed() - dialogs.AskedAt);
    const double bareAfter = BareLoopNs(bar, count);
    const double floor = (bare + bareAfter) / 2;
    std::printf("%d passwords to a file\n", count);
    std::printf(
        "bare loop (progress step + event pump): %.0f ns per step (before %.0f, after %.0f)\n",
        floor, bare, bareAfter);
    std::printf("Start action, per password:             %.0f ns = %.2f x the bare loop\n", run,
                run / floor);
    std::printf("text and save after the run:            %.0f ms\n", save);
    QFile::remove(dialogs.File);

    // 2. To the list window.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
    qint64 runEnd = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (value == count)
            runEnd = dialogs.Clock.nsecsElapsed();
    });
    dialogs.Clock.start();
    start->click();
    std::printf("\n%d passwords to the list window\n", count);
    std::printf("Start action, per password:             %.0f ns\n",
                static_cast<double>(runEnd) / count);
    std::printf("list window open after the run:         %.0f ms\n", Ms(dialogs.ShownAt - runEnd));

    // 3. The budgets.
    list.show();
    QCoreApplication::processEvents();
    auto* memo = list.findChild<ListMemo*>(QStringLiteral("Memo1"));
    auto* panel = list.findChild<QLabel*>(QStringLiteral("Panel1"));
    auto* copyAll = list.findChild<QPushButton*>(QStringLiteral("Button2"));
    auto* clear = list.findChild<QPushButton*>(QStringLiteral("Button4"));
    const std::string passwords = DefaultPasswords(1'000'000);
    const std::string longLines = LongPasswords(3, 30303);
    ListBudgets("1,000,000 default passwords", passwords, list, memo, panel, copyAll);
    ListBudgets("3 passwords of 999,998 characters", longLines, list, memo, panel, copyAll);
    PasteBudget(list, memo, panel, copyAll);
    // Rows are the memo's own in any font: another family and size keep the same budgets.
    const QFont designed = memo->font();
    memo->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    ListBudgets("1,000,000 default passwords", passwords, list, memo, panel, copyAll);
    ListBudgets("3 passwords of 999,998 characters", longLines, list, memo, panel, copyAll);
    PasteBudget(list, memo, panel, copyAll);
    memo->setFont(designed);

    // 4. Memory given back.
    MemoryGivenBack(list, memo, clear);

    // 5. Lines of several rows.
    std::printf("\n");
    ManyRowsEach(list, memo, panel);

    // 6. The own set.
    std::printf("\n");
    OwnSetKeys(form);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory: %ld MB\n", usage.ru_maxrss / 1024);
    std::printf("%s\n", g_allKept ? "every budget kept" : "a budget was not kept");
    return g_allKept ? 0 : 1;
}
