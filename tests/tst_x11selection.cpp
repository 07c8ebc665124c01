/*
 * Puts text on the clipboard or the primary selection through the program's own windows, then has
 * a separate xclip process ask for it, so the comparisons see what another X client receives and
 * not what Qt holds in memory. The setup slot finds xclip and stores its path, which the later
 * slots hand to the reading helper; without xclip or a primary selection the whole run is skipped.
 * Two tests first plant the plain text "before", so that a selection the program has taken over
 * can be told from one it left alone.
 */
#include "listmemo.h"
#include "look.h"
#include "ownsetedit.h"
#include "presetcombobox.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// On X11, with another program reading back what this one offers: every way a password or the
// list reaches the clipboard or the primary selection carries the secret hint beside the text.
// Runs under a virtual X server (xvfb-run) with Qt's xcb platform; reads with xclip.
class TestX11Selection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offeredAsSecret_data();
    void offeredAsSecret();
    void clearedListIsNoLongerOffered();
    void ownSetOffersOnlyWhatTheUserSelects_data();
    void ownSetOffersOnlyWhatTheUserSelects();

private:
    QString m_xclip;
};

namespace {

const QByteArray Hint = "x-kde-passwordManagerHint";

// Test data carries these as int, so the rows cast them and the switch compares plain numbers; a
// new value needs both a row and a case.
enum Source
{
    MemoSelection,
    CopyAllText,
    MemoCopyKey,
    PasswordFieldSelection
};

} // namespace

// What another program is offered on a selection ("primary" or "clipboard") for a target; the
// event loop runs meanwhile, so that this program can answer.
static QByteArray Read(const QString& xclip, const char* selection, const QByteArray& target)
{
    QProcess reader;
    reader.start(xclip, {QStringLiteral("-o"), QStringLiteral("-selection"),
                         QString::fromLatin1(selection), QStringLiteral("-t"),
                         QString::fromLatin1(target)});
    // finished is emitted from the event loop, so a spy attached after start() still catches it.
    // If xclip cannot be started the signal never comes, and the wait runs its full ten seconds
    // before "<no answer>" is returned.
    QSignalSpy finished(&reader, &QProcess::finished);
    if (!finished.wait(10'000))
        return "<no answer>";
    // A non-zero exit becomes "<nothing>", which keeps a refused target apart from one that was
    // answered with empty text.
    return reader.exitCode() == 0 ? reader.readAllStandardOutput() : QByteArray("<nothing>");
}

// Qt Test runs this before the other slots, and a QSKIP here skips them as well, so they can use
// m_xclip without checking it.
void TestX11Selection::initTestCase()
{
    ApplyClassicLook();
    if (!QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X11 primary selection here (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    m_xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (m_xclip.isEmpty())
        QSKIP("xclip is not installed");
}

void TestX11Selection::offeredAsSecret_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("selection");
    QTest::addColumn<QString>("text");

    QTest::newRow("memo's selection")
        << int(MemoSelection) << QByteArray("primary") << QStringLiteral("ne\nдв");
    QTest::newRow("copy all text: clipboard")
        << int(CopyAllText) << QByteArray("clipboard") << QStringLiteral("one\nдва\n");
    QTest::newRow("copy all text: primary")
        << int(CopyAllText) << QByteArray("primary") << QStringLiteral("one\nдва\n");
    QTest::newRow("memo's Ctrl+C")
        << int(MemoCopyKey) << QByteArray("clipboard") << QStringLiteral("ne\nдв");
    QTest::newRow("password field's selection")
        << int(PasswordFieldSelection) << QByteArray("primary") << QStringLiteral("Pass-wörd");
}

void TestX11Selection::offeredAsSecret()
{
    QFETCH(int, source);
    QFETCH(QByteArray, selection);
    QFETCH(QString, text);

    Windows w;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Plain text set this way carries no hint, and it replaces what the previous row left, so a
    // row passes only if its own action took the selection over.
    clipboard->setText(QStringLiteral("before"), QClipboard::Clipboard);
    clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    auto* memo = w.List<ListMemo>("Memo1");
    // The list goes in as Windows-1251 bytes with CRLF line ends (e4 e2 e0 is "два"), while the
    // rows expect Unicode text with \n.
    w.ListPasswordsF.SetListText("one\r\n\xe4\xe2\xe0\r\n");
    switch (source) {
    case MemoSelection:
        memo->Control().SetCaret({0, 1});
        // The second argument keeps the anchor at the first caret position, so the move extends a
        // selection instead of just placing the caret.
        memo->Control().SetCaret({1, 2}, true);
        break;
    case CopyAllText:
        QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
        break;
    case MemoCopyKey:
        memo->Control().SetCaret({0, 1});
        memo->Control().SetCaret({1, 2}, true);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        break;
    case PasswordFieldSelection: {
        w.ShowActive();
        auto* edit = w.Main<QLineEdit>("Edit1");
        edit->setText(text);
        // Selected with the mouse, as Qt offers a line edit's selection when the button is let go.
        QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QTest::mouseMove(edit, QPoint(edit->width() - 2, edit->height() / 2));
        QTest::mouseRelease(edit, Qt::LeftButton, {},
                            QPoint(edit->width() - 2, edit->height() / 2));
        // Makes sure the drag, from 2 pixels inside the left edge to 2 inside the right, covered
        // the whole password; otherwise a short drag would look like a wrong offer below.
        QCOMPARE(edit->selectedText(), text);
        break;
    }
    }

    // TARGETS is the standard X11 request for the list of formats the owner can supply; the list
    // is printed if the hint is not in it.
    const QByteArray targets = Read(m_xclip, selection, "TARGETS");
    QVERIFY2(targets.contains(Hint), targets.constData());
    QCOMPARE(Read(m_xclip, selection, Hint), QByteArray("secret"));
    QCOMPARE(QString::fromUtf8(Read(m_xclip, selection, "UTF8_STRING")), text);
}

void TestX11Selection::clearedListIsNoLongerOffered()
{
    // "Очистить список" takes the list back from the primary selection; what was copied to the
    // clipboard stays there, as the user asked.
    Windows w;
    w.ListPasswordsF.SetListText("one\r\ntwo\r\n");
    QTest::mouseClick(w.List("Button2"), Qt::LeftButton);
    // Shows that the primary selection did hold the list, so the "<nothing>" read after the next
    // click means it was withdrawn, not that it was never offered.
    QCOMPARE(QString::fromUtf8(Read(m_xclip, "primary", "UTF8_STRING")),
             QStringLiteral("one\ntwo\n"));
    QTest::mouseClick(w.List("Button4"), Qt::LeftButton);
    QCOMPARE(Read(m_xclip, "primary", "UTF8_STRING"), QByteArray("<nothing>"));
    QCOMPARE(QString::fromUtf8(Read(m_xclip, "clipboard", "UTF8_STRING")),
             QStringLiteral("one\ntwo\n"));
}

void TestX11Selection::ownSetOffersOnlyWhatTheUserSelects_data()
{
    // These words select the branch in the test; a word that matches none of the comparisons runs
    // as Shift+Home.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("offered");

    // The box selects text for typing over on its own; only the user's selections are offered.
    QTest::newRow("tabbed into") << "tab"
                                 << "before";
    QTest::newRow("a completion") << "complete"
                                  << "before";
    QTest::newRow("a preset picked") << "pick"
                                     << "before";
    QTest::newRow("Ctrl+A") << "select all"
                            << "own set";
    QTest::newRow("Shift+Home") << "shift home"
                                << "own set";
}

void TestX11Selection::ownSetOffersOnlyWhatTheUserSelects()
{
    QFETCH(QString, how);
    QFETCH(QString, offered);
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* box = w.Main<PresetComboBox>("Edit2");
    OwnSetEdit* edit = box->Editor();
    edit->SetText(QStringLiteral("own set"));
    edit->setFocus(Qt::OtherFocusReason);
    // Planted after the text and focus are set, so nothing those steps did to the primary
    // selection can affect the result. Reading "before" at the end means the step under test
    // offered nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
    if (how == QLatin1String("tab")) {
        // Focus has to leave the editor first: setFocus on a widget that already has it sends no
        // focus event, and the Tab reason would not arrive.
        w.Main("CheckBox7")->setFocus();
        edit->setFocus(Qt::TabFocusReason);
        // Without a real selection in the box, finding "before" would prove nothing; the
        // completion and preset branches check for one for the same reason.
        QCOMPARE(edit->SelectedText(), QStringLiteral("own set"));
    } else if (how == QLatin1String("complete")) {
        edit->SetText({});
        QTest::keyClicks(edit, QStringLiteral("a"));
        QVERIFY(edit->HasSelection());
    } else if (how == QLatin1String("pick")) {
        box->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to stand for the pick.
        emit box->activated(0);
        QVERIFY(edit->HasSelection());
    } else if (how == QLatin1String("select all")) {
        QTest::keySequence(edit, QKeySequence::SelectAll);
    } else {
        // Selects from the caret back to the start of the line; the row expects the whole "own
        // set", so it relies on the caret being at the end of the text.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    }
    QCOMPARE(QString::fromUtf8(Read(m_xclip, "primary", "UTF8_STRING")), offered);
}

QTEST_MAIN(TestX11Selection)
#include "tst_x11selection.moc"
