// The real windows under the offscreen platform, driven as a user would drive them:
//   1. a batch through the Start action to a file, per password, beside a bare loop of one
//      progress-bar step and one event pump (the floor that any batch run pays);
//   2. a batch in list mode, and how long the list window takes to open with it;
//   3. a keystroke in the list window with the whole list in the memo: the edit, the status
//      line and the repaint;
//   4. 10,000 passwords of 131 and 989 characters opened; then long lines: a list of passwords
//      of 1,000,000 characters (30303 blocks of 32) opened, scrolled, typed in and walked
//      through with the caret, and a 5 MB line pasted.
//
//   QT_QPA_PLATFORM=offscreen bench_window [COUNT]      (COUNT defaults to 1000000)
#include "dialogs.h"
#include "listmemo.h"
#include "ListPasswordsForm.h"
#include "look.h"
#include "Trelvix.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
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
double BareLoopNs(QProgressBar* bar, int count)
{
    bar->setMaximum(count);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= count; ++i) {
        bar->setValue(i);
        QCoreApplication::processEvents();
    }
    return static_cast<double>(clock.nsecsElapsed()) / count;
}

void Keystrokes(TListPasswordsF& list, ListMemo* memo, QLabel* panel, const char* where,
                ListMemo::Position at)
{
    memo->setFocus();
    memo->SetCaret(at);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        // Typing a character, then a line break, then taking both back.
        static const Qt::Key keys[] = {Qt::Key_X, Qt::Key_Return, Qt::Key_Backspace,
                                       Qt::Key_Backspace};
        const Qt::Key key = keys[i % 4];
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_X        ? QStringLiteral("x")
                        : key == Qt::Key_Return ? QStringLiteral("\r")
                                                : QString());
        const QString before = panel->text();
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(memo, &press);
        QCoreApplication::processEvents(); // and the repaint it asked for
        times.push_back(Ms(clock.nsecsElapsed()));
        if (panel->text() == before)
            std::fprintf(stderr, "status line did not change\n");
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("keystroke at the %-6s of %lld rows: mean %.3f ms, median %.3f ms, max %.3f ms\n",
                where, static_cast<long long>(list.LineCount()), sum / times.size(),
                times[times.size() / 2], times.back());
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
        std::printf("open with 10,000 passwords of %-4zu characters: %.1f ms, %ld page faults (%s)\n",
                    text.size() / 10'000 - 2, open.Ms, open.Faults, qPrintable(panel->text()));
    }
}

void LongLines(TListPasswordsF& list, ListMemo* memo, QLabel* panel)
{
    constexpr int Lines = 3;
    const std::string text = LongPasswords(Lines, 30303);
    std::printf("\n%d passwords of %zu characters in the list window\n", Lines,
                text.size() / Lines - 2);
    const Cost open = Open(list, memo, text);
    std::printf("open:                                   %.1f ms, %ld page faults (%s)\n", open.Ms,
                open.Faults, qPrintable(panel->text()));
    memo->setFocus();
    QScrollBar* bar = memo->verticalScrollBar();
    double scroll = 0;
    for (int i = 1; i <= 10; ++i)
        scroll = std::max(scroll, Timed([&] { bar->setValue(bar->maximum() / 10 * i); }));
    std::printf("scroll to a tenth, ten times:           %.1f ms at most\n", scroll);

    struct Step
    {
        const char* What;
        std::function<void()> Do;
    };
    const Step steps[] = {
        {"caret into the middle of a line",
         [&] {
             memo->SetCaret({1, 500'000});
         }},
        {"type a character",
         [&] {
             Key(memo, Qt::Key_X, {}, QStringLiteral("x"));
         }},
        {"backspace",
         [&] {
             Key(memo, Qt::Key_Backspace);
         }},
        {"down a row",
         [&] {
             Key(memo, Qt::Key_Down);
         }},
        {"page down",
         [&] {
             Key(memo, Qt::Key_PageDown);
         }},
        {"end of row",
         [&] {
             Key(memo, Qt::Key_End);
         }},
        {"word right",
         [&] {
             Key(memo, Qt::Key_Right, Qt::ControlModifier);
         }},
        {"type a space",
         [&] {
             Key(memo, Qt::Key_Space, {}, QStringLiteral(" "));
         }},
        {"line break in the middle",
         [&] {
             Key(memo, Qt::Key_Return, {}, QStringLiteral("\r"));
         }},
        {"undo the break",
         [&] {
             Key(memo, Qt::Key_Z, Qt::ControlModifier);
         }},
        {"end of text",
         [&] {
             Key(memo, Qt::Key_End, Qt::ControlModifier);
         }},
    };
    for (const Step& step : steps) {
        double worst = 0;
        for (int i = 0; i < 5; ++i)
            worst = std::max(worst, Timed(step.Do));
        std::printf("%-40s%.2f ms at most of 5\n", (std::string(step.What) + ":").c_str(), worst);
    }

    QString big;
    big.reserve(5'000'000);
    while (big.size() < 5'000'000)
        big += QString::fromLatin1(LongPasswords(1, 4000).c_str()).trimmed() + u'-';
    big.truncate(5'000'000);
    QGuiApplication::clipboard()->setText(big);
    const Cost paste = Costed([&] { Key(memo, Qt::Key_V, Qt::ControlModifier); });
    std::printf("paste a line of 5,000,000 characters:   %.1f ms, %ld page faults (%s)\n",
                paste.Ms, paste.Faults, qPrintable(panel->text()));
    const Cost typed = Costed([&] { Key(memo, Qt::Key_X, {}, QStringLiteral("x")); });
    std::printf("type a character after it:              %.1f ms, %ld page faults\n", typed.Ms,
                typed.Faults);
}

} // namespace

int main(int argc, char** argv)
{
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

    auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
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

    // 3. Typing into the full memo.
    list.show();
    QCoreApplication::processEvents();
    auto* memo = list.findChild<ListMemo*>(QStringLiteral("Memo1"));
    auto* panel = list.findChild<QLabel*>(QStringLiteral("Panel1"));
    std::printf("\n");
    Keystrokes(list, memo, panel, "end", {memo->LineCount() - 1, 0});
    Keystrokes(list, memo, panel, "start", {0, 0});
    Keystrokes(list, memo, panel, "middle", {memo->LineCount() / 2, 5});

    // 4. Lines of several rows, and long lines.
    std::printf("\n");
    ManyRowsEach(list, memo, panel);
    LongLines(list, memo, panel);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
