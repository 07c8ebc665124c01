/*
 * Drives a ListMemo widget with simulated keys, mouse gestures, drags, input-method events and
 * accessibility calls, then checks its text, caret, row count, scrolling and undo against expected
 * values. Input reaches the memo either through Press() and Qt's events or directly through
 * Control(), and the results are read back from the memo. Where wrapping matters, the expected
 * rows come from a separate MemoLayout with the memo's font and wrap width, so that the memo is
 * not measured against itself. Each run gets a new memo from init(), while the clipboard and
 * g_events are shared by the whole process. Many checks use pixel points or wrapped rows and so
 * rest on the fixed size set in init().
 */
#include "accessibility.h"
#include "listmemo.h"
#include "look.h"
#include "memolayout.h"

#include <cmath>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using Position = ListMemo::Position;

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot without that ending, which then runs once per row, with init()
// before and cleanup() after each run.
class TestListMemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setText_data();
    void setText();
    void sameTextIsNoChange();
    void typing_data();
    void typing();
    void editsAcrossChunks_data();
    void editsAcrossChunks();
    void largePasteAndDeleteAll();
    void caretMovesByWrappedRows();
    void lineBreaksFromAnySource();
    void undoRestoresTheColumn();
    void clipboard();
    void undoRedo();
    void mouse();
    void scrollsToTheCaret();
    void caretOnALongLine();
    void accessibleText();
    void accessibleEvents();
    void primarySelection();
    void primarySelectionOfThePlatform();
    void paintedRowsAreTheCount();
    void countNeverDependsOnHistory_data();
    void countNeverDependsOnHistory();
    void endStaysOnTheRow();
    void deletesUndoAsOneStep_data();
    void deletesUndoAsOneStep();
    void tripleClickSelectsTheLine();
    void dragPastTheFieldKeepsScrolling();
    void dropGoesInAtThePoint_data();
    void dropGoesInAtThePoint();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void composingIsShownNotKept();

private:
    // Made by init() and deleted by cleanup(), so text, undo history and caret do not pass from
    // one run to the next.
    ListMemo* m_memo = nullptr;
};

namespace {

// Keys as a test table writes them: "abc" types, "<Enter>" and the like press a key, "^a" is
// Ctrl+A, "+Left" is Shift+Left.
void Press(QWidget* widget, const QString& keys)
{
    // The names must be spelled just as here: value() returns key 0 for a name that is not in the
    // map.
    static const QMap<QString, Qt::Key> named = {
        {"Enter", Qt::Key_Return}, {"Back", Qt::Key_Backspace}, {"Del", Qt::Key_Delete},
        {"Left", Qt::Key_Left},    {"Right", Qt::Key_Right},    {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},    {"Home", Qt::Key_Home},      {"End", Qt::Key_End},
    };
    // The index moves inside the body because one step may take a single character, a surrogate
    // pair or a whole name in angle brackets.
    for (qsizetype i = 0; i < keys.size();) {
        Qt::KeyboardModifiers modifiers;
        // A '^' as the last character is typed as itself. A '+' means Shift only right before '<',
        // so the form is "+<Left>", and in "a+b" the plus is typed.
        if (keys[i] == u'^' && i + 1 < keys.size()) {
            modifiers = Qt::ControlModifier;
            ++i;
        } else if (keys[i] == u'+' && i + 1 < keys.size() && keys[i + 1] == u'<') {
            modifiers = Qt::ShiftModifier;
            ++i;
        }
        // A '<' is read as the start of a key name and needs its '>', so this notation cannot type
        // a literal '<'.
        if (keys[i] == u'<') {
            const qsizetype close = keys.indexOf(u'>', i);
            QTest::keyClick(widget, named.value(keys.mid(i + 1, close - i - 1)), modifiers);
            i = close + 1;
        } else if (keys[i].isHighSurrogate() && i + 1 < keys.size()) {
            // A character beyond the first plane comes whole in one key's text, as a keyboard
            // layout or an emoji picker delivers it.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, keys.mid(i, 2),
                                Qt::NoModifier);
            i += 2;
        } else {
            // With a modifier the key is found by its uppercase code, which is how Qt numbers the
            // Latin letter keys: "^a" sends Ctrl with Qt::Key_A. Without one, the character
            // travels as the event's text and keeps its case and script, as "жёЖ" needs.
            const QChar c = keys[i++];
            if (modifiers)
                QTest::keyClick(widget, Qt::Key(c.toUpper().unicode()), modifiers);
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()),
                                    QString(c), Qt::NoModifier);
        }
    }
}

QString Numbered(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("line%1").arg(i);
    return text.join(u'\n');
}

// The rows a line is broken into afresh at the memo's width and font: start and length.
std::vector<std::pair<int, int>> WholeRows(ListMemo* memo, const QString& line)
{
    // A layout of its own owes nothing to what the memo has kept from earlier edits, which is what
    // makes it fit to check the memo by.
    MemoLayout layout;
    layout.Update(memo->font(), memo->WrapWidth());
    const LineRows rows = layout.Measure(line);
    std::vector<std::pair<int, int>> spans;
    for (int row = 0; row < rows.Rows; ++row) {
        // RowSpan gives a start and an end, and the end is turned into a length here. The length
        // includes a space the row wraps after, which endStaysOnTheRow() relies on.
        const auto [start, end] = layout.RowSpan(line, rows, row);
        spans.emplace_back(static_cast<int>(start), static_cast<int>(end - start));
    }
    return spans;
}

// Makes a long text without spaces whose blocks differ in content and length: the first three are
// "000Ab0cD-", "001Ab7919cD-" and "002Ab5831cD-". The product b * 7919 is an int, so the number of
// blocks must stay below about 271,000 to keep it from overflowing; the tests use at most 20,000.
QString Segmented(int blocks)
{
    QString text;
    for (int b = 0; b < blocks; ++b)
        text += QStringLiteral("%1Ab%2cD-").arg(b % 97, 3, 10, QChar(u'0')).arg(b * 7919 % 10007);
    return text;
}

// Stands in for the X11 primary selection where the platform has none.
class FakePrimary : public PrimarySelection
{
public:
    bool Supported() const override { return true; }
    QString Text() const override { return Offered; }
    void Offer(const std::function<QString()>& text, const TextClipboard&) override
    {
        // The function is called at once, so Offered holds the text as it was at the moment of the
        // offer and not as it is when a test looks.
        Offered = text();
        ++Offers;
    }
    // Withdrawing empties the text but leaves the number of offers as it is.
    void Withdraw() override { Offered.clear(); }
    QString Offered;
    // Counts the calls of Offer(). A test sets it to zero before a gesture to see how many offers
    // that gesture makes.
    int Offers = 0;
};

// Records what the memo tells assistive technology.
QList<QAccessibleEvent*>* g_events = nullptr;
// Qt takes a plain function as the update handler, with no room for a context pointer, so the list
// is reached through g_events. Only caret moves and text updates are kept; other events are
// dropped.
void RecordEvent(QAccessibleEvent* event)
{
    // With no test listening there is nowhere to put the event.
    if (!g_events)
        return;
    // The event belongs to its sender and may be gone after this call, so a copy is stored.
    // Whoever owns the list deletes the copies.
    if (event->type() == QAccessible::TextCaretMoved)
        g_events->append(new QAccessibleTextCursorEvent(
            event->object(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
    else if (event->type() == QAccessible::TextUpdated) {
        // The cast is sound because TextUpdated is the type that QAccessibleTextUpdateEvent
        // carries. Position, removed text and inserted text are all copied over, so a check can
        // look at the whole change.
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        g_events->append(new QAccessibleTextUpdateEvent(event->object(), update->changePosition(),
                                                        update->textRemoved(),
                                                        update->textInserted()));
    }
}

} // namespace

// Runs once, before the first memo exists, so every memo of the tests is built with the look and
// the accessibility support already in place.
void TestListMemo::initTestCase()
{
    ApplyClassicLook();
    InstallAccessibility();
}

void TestListMemo::init()
{
    m_memo = new ListMemo;
    // The size is fixed because the width decides where lines wrap, and the height decides how
    // many rows a page has and which points lie below the text.
    m_memo->resize(257, 225);
    m_memo->show();
    m_memo->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the wait has to come
    // before the keys. If it fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_memo));
    m_memo->setFocus();
}

// Qt Test calls this after a failed check too, so a test that stops early still gives its memo
// back.
void TestListMemo::cleanup()
{
    delete m_memo;
}

// "lines" is the number of breaks plus one, and "characters" counts a break as two. For "a\nbc\n"
// that is 3 lines and 5 + 2 = 7 characters.
void TestListMemo::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<qint64>("characters");

    // An empty text still has one line, which is empty.
    QTest::newRow("empty") << ""
                           << "" << qint64(1) << qint64(0);
    QTest::newRow("LF") << "a\nbc\n"
                        << "a\nbc\n"
                        << qint64(3) << qint64(7);
    // The breaks are kept as a single LF whatever came in, and the counts are the same as in the
    // LF row above.
    QTest::newRow("CR LF") << "a\r\nbc\r\n"
                           << "a\nbc\n"
                           << qint64(3) << qint64(7);
    // A CR on its own is a break too: three characters and one break give a count of 4.
    QTest::newRow("lone CR") << "a\rb"
                             << "a\nb" << qint64(2) << qint64(4);
    QTest::newRow("empty lines") << "\n\n"
                                 << "\n\n"
                                 << qint64(3) << qint64(4);
    QTest::newRow("spaces kept") << " a \n"
                                 << " a \n"
                                 << qint64(2) << qint64(5);
    // At 1024 lines to a chunk, 2500 lines fill two chunks and leave 452 for a third. There are
    // 2499 breaks, each counted once in size() and once more in the added term.
    QTest::newRow("three chunks") << Numbered(2500) << Numbered(2500) << qint64(2500)
                                  << qint64(Numbered(2500).size() + 2499);
}

void TestListMemo::setText()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(qint64, lines);
    QFETCH(qint64, characters);

    m_memo->SetText(text);
    QCOMPARE(m_memo->Text(), kept);
    QCOMPARE(m_memo->LineCount(), lines);
    QCOMPARE(m_memo->CharacterCount(), characters);
    QCOMPARE(m_memo->IsEmpty(), kept.isEmpty());
    QString pieces;
    // The pieces put together must give the whole text with its breaks, wherever the memo chooses
    // to cut it.
    m_memo->ForEachPiece([&](QStringView piece) { pieces += piece; });
    QCOMPARE(pieces, kept);
}

void TestListMemo::sameTextIsNoChange()
{
    QSignalSpy changed(m_memo, &ListMemo::textChanged);
    // A new memo is empty, so setting an empty text is already the case of setting the same text.
    m_memo->SetText(QString());
    QCOMPARE(changed.count(), 0);
    m_memo->SetText(QStringLiteral("a\r\nb"));
    QCOMPARE(changed.count(), 1);
    // The memo holds "a\nb" from the CR LF text before, so the comparison has to be made on the
    // text after its breaks are made alike.
    m_memo->SetText(QStringLiteral("a\nb"));
    QCOMPARE(changed.count(), 1);
    m_memo->SetText(QStringLiteral("a\nb\n"));
    QCOMPARE(changed.count(), 2);
    m_memo->Clear();
    QCOMPARE(changed.count(), 3);
    QVERIFY(m_memo->IsEmpty());

    // Edits chunk the lines differently from a fresh text; the same text is still no change.
    m_memo->SetText(Numbered(3000));
    m_memo->Control().SetCaret({1500, 0});
    m_memo->Control().Insert(QStringLiteral("\n"));
    Press(m_memo, QStringLiteral("<Back>"));
    QCOMPARE(m_memo->Text(), Numbered(3000));
    // The insertion and the Backspace signalled changes of their own, so the count is taken only
    // now.
    const int before = changed.count();
    m_memo->SetText(Numbered(3000));
    QCOMPARE(changed.count(), before);
    QVERIFY(m_memo->Control().Caret() == (Position{1500, 0})); // nothing was reset
}

// "changes" is how many times textChanged must be sent while the keys are pressed. Caret moves add
// nothing to it, and an edit that replaces a selection counts once.
void TestListMemo::typing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("changes");

    QTest::newRow("type at the start") << "abc"
                                       << "xy"
                                       << "xyabc" << 2;
    QTest::newRow("enter splits") << "abc"
                                  << "<Right><Enter>"
                                  << "a\nbc" << 1;
    QTest::newRow("backspace joins") << "ab\ncd"
                                     << "<Down><Back>"
                                     << "abcd" << 1;
    QTest::newRow("delete joins") << "ab\ncd"
                                  << "<End><Del>"
                                  << "abcd" << 1;
    // With nothing to delete there must be no signal either.
    QTest::newRow("backspace at the start") << "ab"
                                            << "<Back>"
                                            << "ab" << 0;
    QTest::newRow("delete at the end") << "ab"
                                       << "^<End><Del>"
                                       << "ab" << 0;
    // Each emoji is two UTF-16 units but arrives in one key event, so five units typed make three
    // changes.
    QTest::newRow("characters beyond the first plane") << "ab"
                                                       << "<End>😀x🔑"
                                                       << "ab😀x🔑" << 3;
    QTest::newRow("select and type over") << "abcd"
                                          << "+<Right>+<Right>X"
                                          << "Xcd" << 1;
    // The selection runs from column 1 to 3. Left drops it and puts the caret at 1, not at 2, so X
    // lands between a and b.
    QTest::newRow("Left ends a selection at its start, as Windows' fields do")
        << "abcd"
        << "<Right>+<Right>+<Right><Left>X"
        << "aXbcd" << 1;
    // Shift+Down selects from (0, 0) to (1, 0). Right puts the caret at that end and goes no
    // further, or the result would be "cXd".
    QTest::newRow("Right ends it at its end") << "ab\ncd"
                                              << "+<Down><Right>X"
                                              << "ab\nXcd" << 1;
    // The selection runs from (0, 1) to (2, 1), so "a" from the first line and "f" from the last
    // are joined.
    QTest::newRow("select across lines and delete") << "ab\ncd\nef"
                                                    << "<Right>+<Down>+<Down><Del>"
                                                    << "af" << 1;
    QTest::newRow("select all and type") << "ab\ncd"
                                         << "^az"
                                         << "z" << 1;
    QTest::newRow("home and end") << "abc\ndef"
                                  << "<Down><End>1<Home>2"
                                  << "abc\n2def1" << 2;
    QTest::newRow("end of text") << "abc\ndef"
                                 << "^<End>!"
                                 << "abc\ndef!" << 1;
    QTest::newRow("left wraps to the line above") << "ab\ncd"
                                                  << "<Down><Left>X"
                                                  << "abX\ncd" << 1;
    QTest::newRow("right wraps to the line below") << "ab\ncd"
                                                   << "<End><Right>X"
                                                   << "ab\nXcd" << 1;
    // The caret starts at column 6 and passes through the two-character line at its end. The
    // second Up must return to column 6, not stay at 2.
    QTest::newRow("up keeps the column") << "abcdef\nxy\nabcdef"
                                         << "^<End><Up><Up>Z"
                                         << "abcdefZ\nxy\nabcdef" << 1;
    QTest::newRow("cyrillic") << ""
                              << "жёЖ"
                              << "жёЖ" << 3;
    // A Ctrl combination the memo has no use for must not type its letter.
    QTest::newRow("control keys ignored") << "ab"
                                          << "^q"
                                          << "ab" << 0;
    QTest::newRow("word left") << "one two"
                               << "^<End>^<Left>X"
                               << "one Xtwo" << 1;
    QTest::newRow("word before the caret deleted") << "one two three"
                                                   << "^<End>^<Back>"
                                                   << "one two " << 1;
    // The space after the word goes with it: what is left is "two three" with no space before it.
    QTest::newRow("word after the caret deleted") << "one two three"
                                                  << "^<Del>"
                                                  << "two three" << 1;
}

void TestListMemo::typing()
{
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    QFETCH(int, changes);

    m_memo->SetText(text);
    // The spy is made after SetText() so that only the changes made by the keys are counted.
    QSignalSpy changed(m_memo, &ListMemo::textChanged);
    Press(m_memo, keys);
    QCOMPARE(m_memo->Text(), result);
    QCOMPARE(changed.count(), changes);
    // The expected counts are worked out from the result itself: a line more than there are
    // breaks, and a second character for each break.
    QCOMPARE(m_memo->LineCount(), result.count(u'\n') + 1);
    QCOMPARE(m_memo->CharacterCount(), result.size() + result.count(u'\n'));
}

void TestListMemo::editsAcrossChunks_data()
{
    QTest::addColumn<Position>("from");
    QTest::addColumn<Position>("to");
    QTest::addColumn<QString>("inserted");

    // Lines are kept 1024 to a chunk: edits at and across the seams.
    QTest::newRow("break at a seam") << Position{1023, 2} << Position{1023, 2} << "\n";
    QTest::newRow("join across a seam") << Position{1023, 8} << Position{1024, 0} << "";
    QTest::newRow("span two seams") << Position{1000, 1} << Position{2100, 3} << "x\ny";
    // The insertion brings in more lines than two chunks hold, all at one place inside the first
    // chunk.
    QTest::newRow("many lines into one") << Position{5, 0} << Position{5, 0} << Numbered(3000);
    QTest::newRow("first line") << Position{0, 0} << Position{0, 0} << "start\n";
    QTest::newRow("last line") << Position{2999, 8} << Position{2999, 8} << "\nend";
    // From the first position to the last with nothing put in: one empty line must remain.
    QTest::newRow("everything") << Position{0, 0} << Position{2999, 8} << "";
}

void TestListMemo::editsAcrossChunks()
{
    QFETCH(Position, from);
    QFETCH(Position, to);
    QFETCH(QString, inserted);

    QStringList lines = Numbered(3000).split(u'\n');
    m_memo->SetText(lines.join(u'\n'));
    m_memo->Control().SetCaret(from);
    // The second call keeps the anchor at "from" and moves only the caret, which makes a selection
    // for Insert() to replace. If both positions are equal it is a plain insertion.
    m_memo->Control().SetCaret(to, true);
    m_memo->Control().Insert(inserted);

    // The same edit on a plain list of lines.
    const QString joined =
        lines[from.Line].left(from.Column) + inserted + lines[to.Line].mid(to.Column);
    lines.remove(from.Line, to.Line - from.Line + 1);
    // Splitting an empty string gives one empty entry, so the list never ends up with no lines,
    // just as the memo does not.
    const QStringList fresh = joined.split(u'\n');
    for (qsizetype i = 0; i < fresh.size(); ++i)
        lines.insert(from.Line + i, fresh[i]);
    const QString expected = lines.join(u'\n');

    QCOMPARE(m_memo->Text(), expected);
    QCOMPARE(m_memo->LineCount(), lines.size());
    // size() has each break once, and the number of lines less one adds the second count.
    QCOMPARE(m_memo->CharacterCount(), expected.size() + lines.size() - 1);
    // An empty text has one line but no row, hence the special case.
    QCOMPARE(m_memo->Rows(), expected.isEmpty() ? 0 : lines.size()); // no line here wraps
    const qsizetype lastBreak = inserted.lastIndexOf(u'\n');
    const Position caret = lastBreak < 0 ? Position{from.Line, from.Column + inserted.size()}
                                         : Position{from.Line + inserted.count(u'\n'),
                                                    inserted.size() - lastBreak - 1};
    QVERIFY(m_memo->Control().Caret() == caret);

    // One Undo must bring back both the deleted selection and the lines as they were, since
    // replacing is a single step.
    m_memo->Control().Undo();
    QCOMPARE(m_memo->Text(), Numbered(3000));
}

void TestListMemo::largePasteAndDeleteAll()
{
    const QString big = Numbered(50000);
    // The clipboard gets CR LF breaks, so the paste has to turn all 49,999 of them into single
    // LFs.
    QGuiApplication::clipboard()->setText(QString(big).replace(u'\n', QLatin1String("\r\n")));
    m_memo->SetText(QStringLiteral("head\ntail"));
    m_memo->Control().SetCaret({1, 0});
    Press(m_memo, QStringLiteral("^v"));
    // "head" is one line, the paste brings 50,000, and "tail" joins the last of them and adds
    // none.
    QCOMPARE(m_memo->LineCount(), 50001);
    QCOMPARE(m_memo->Text(), QStringLiteral("head\n") + big + QStringLiteral("tail"));

    Press(m_memo, QStringLiteral("^a<Del>"));
    QVERIFY(m_memo->IsEmpty());
    // With everything deleted the row count must fall to 0, not to the single row one might expect
    // from the one empty line.
    QCOMPARE(m_memo->Rows(), 0);
    QCOMPARE(m_memo->CharacterCount(), 0);
}

void TestListMemo::caretMovesByWrappedRows()
{
    // One long word wraps over several rows; Down steps through them before the next line.
    const QString longLine(300, u'w');
    m_memo->SetText(longLine + QStringLiteral("\nnext"));
    // The line "next" takes one row, so the rest belong to the long word.
    const qint64 rows = m_memo->Rows() - 1;
    QVERIFY(rows >= 3);
    for (qint64 i = 0; i < rows - 1; ++i) {
        Press(m_memo, QStringLiteral("<Down>"));
        QCOMPARE(m_memo->Control().Caret().Line, 0);
    }
    Press(m_memo, QStringLiteral("<Down>"));
    QCOMPARE(m_memo->Control().Caret().Line, 1);

    // End goes to the very end of a row that breaks inside a word, and stays on that row: Home
    // from there selects the whole row, and typing lands after its last character.
    m_memo->Control().SetCaret({0, 0});
    // Home on the second row gives the column where that row starts, which the checks below
    // measure by.
    Press(m_memo, QStringLiteral("<Down><Home>"));
    const qsizetype secondRow = m_memo->Control().Caret().Column;
    QVERIFY(secondRow > 0);
    m_memo->Control().SetCaret({0, 0});
    Press(m_memo, QStringLiteral("<End>"));
    // The end of the first row and the start of the second are the same column, so the column
    // alone does not tell which row the caret is on. The keys that follow show that the memo keeps
    // the two apart.
    QCOMPARE(m_memo->Control().Caret().Column, secondRow);
    Press(m_memo, QStringLiteral("+<Home>"));
    QCOMPARE(m_memo->Control().SelectedText(), QString(secondRow, u'w'));
    Press(m_memo, QStringLiteral("<End>+<End>"));
    QCOMPARE(m_memo->Control().SelectedText(), QString()); // already at the row's end
    // A memo that took the caret for one on the second row would go on to the third here. Landing
    // after secondRow and no later than twice that column shows it reached the second.
    Press(m_memo, QStringLiteral("<Down>"));
    QVERIFY(m_memo->Control().Caret().Column > secondRow); // the next row, not the one after it
    QVERIFY(m_memo->Control().Caret().Column <= 2 * secondRow);
}

void TestListMemo::lineBreaksFromAnySource()
{
    m_memo->SetText(QStringLiteral("abc"));
    m_memo->Control().SetCaret({0, 1});
    // The CR and the CR LF each count as one break, so the "abc" line becomes three, and the caret
    // stands after "z" at column 1 of the last.
    m_memo->Control().Insert(QStringLiteral("x\ry\r\nz"));
    QCOMPARE(m_memo->Text(), QStringLiteral("ax\ny\nzbc"));
    QVERIFY(m_memo->Control().Caret() == (Position{2, 1}));

    // The same rule must hold for text committed by an input method, which comes in by another way
    // than Insert().
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("1\r2"));
    QApplication::sendEvent(m_memo, &commit);
    QCOMPARE(m_memo->Text(), QStringLiteral("ax\ny\nz1\n2bc"));

    // The commit and the insertion are a step each, so two calls reach the first text.
    m_memo->Control().Undo();
    m_memo->Control().Undo();
    QCOMPARE(m_memo->Text(), QStringLiteral("abc"));
}

void TestListMemo::undoRestoresTheColumn()
{
    m_memo->SetText(QStringLiteral("abcdef\nabcdef"));
    // Down leads to (1, 0), typing to (1, 2) and Up to (0, 2), so the memo now remembers column 2
    // for moves up and down.
    Press(m_memo, QStringLiteral("<Down>xy<Up>"));
    m_memo->Control().Undo(); // the caret is back at (1, 0)
    QVERIFY(m_memo->Control().Caret() == (Position{1, 0}));
    // The remembered column must have been set back along with the caret. Otherwise this Up would
    // go to column 2.
    Press(m_memo, QStringLiteral("<Up>"));
    QVERIFY(m_memo->Control().Caret() == (Position{0, 0}));
}

void TestListMemo::clipboard()
{
    m_memo->SetText(QStringLiteral("one\ntwo\nthree"));
    m_memo->Control().SetCaret({0, 1});
    // From (0, 1) to (1, 2) is "ne", the break and "tw". Cutting it below joins "o" and "o" into
    // the first line.
    m_memo->Control().SetCaret({1, 2}, true);
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("ne\ntw"));
    Press(m_memo, QStringLiteral("^c"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ne\ntw"));
    Press(m_memo, QStringLiteral("^x"));
    QCOMPARE(m_memo->Text(), QStringLiteral("oo\nthree"));
    Press(m_memo, QStringLiteral("^<End>^v"));
    QCOMPARE(m_memo->Text(), QStringLiteral("oo\nthreene\ntw"));

    // Copying nothing leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    Press(m_memo, QStringLiteral("^c"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestListMemo::undoRedo()
{
    m_memo->SetText(QStringLiteral("abc"));
    // This makes three steps: "xyz", the Enter and "q". The three undos that follow take them back
    // one at a time.
    Press(m_memo, QStringLiteral("^<End>xyz<Enter>q"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\nq"));
    Press(m_memo, QStringLiteral("^z"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\n"));
    Press(m_memo, QStringLiteral("^z"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz"));
    Press(m_memo, QStringLiteral("^z")); // typing in a row is one step
    QCOMPARE(m_memo->Text(), QStringLiteral("abc"));
    Press(m_memo, QStringLiteral("^z"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abc")); // the program's own text is not undone
    // Two redos bring back "xyz" and the Enter, and leave "q" still waiting to be redone.
    m_memo->Control().Redo();
    m_memo->Control().Redo();
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\n"));
    // Typing here must discard the waiting "q", so that the Redo after it does nothing.
    Press(m_memo, QStringLiteral("w"));
    m_memo->Control().Redo(); // a new edit drops what could be redone
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\nw"));

    // A paste is a step of its own between typing.
    QGuiApplication::clipboard()->setText(QStringLiteral("PP"));
    Press(m_memo, QStringLiteral("a^vb"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\nwaPPb"));
    // The first undo takes only the "b" typed after the paste, and the second only the paste.
    Press(m_memo, QStringLiteral("^z"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\nwaPP"));
    Press(m_memo, QStringLiteral("^z"));
    QCOMPARE(m_memo->Text(), QStringLiteral("abcxyz\nwa"));
}

void TestListMemo::mouse()
{
    m_memo->SetText(QStringLiteral("first line\nsecond word here"));
    QWidget* viewport = m_memo->viewport();
    const int row = QFontMetrics(m_memo->font()).height();

    // The point is halfway down the second row, and its x is so close to the left edge that the
    // nearest place is column 0.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, row + row / 2));
    QVERIFY(m_memo->Control().Caret() == (Position{1, 0}));
    // A click to the right of the text goes to the end of the line, which for "first line" is
    // column 10.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(200, row / 2));
    QVERIFY(m_memo->Control().Caret() == (Position{0, 10}));
    // Below the last row the caret goes to the end of the text, column 16 of the last line, though
    // the x of 10 lies near its start.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 200)); // below the text
    QVERIFY(m_memo->Control().Caret() == (Position{1, 16}));

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(2, row + row / 2));
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("second"));

    // The drag goes from (0, 0) to (1, 0), so it takes in the first line and its break.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(2, row / 2));
    QTest::mouseMove(viewport, QPoint(2, row + row / 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(2, row + row / 2));
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("first line\n"));
}

void TestListMemo::scrollsToTheCaret()
{
    m_memo->SetText(Numbered(5000));
    QScrollBar* bar = m_memo->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // The bar counts in rows. No line wraps here, so there are 5000 rows, and the last page starts
    // a page's height before the end.
    QCOMPARE(bar->maximum(), 5000 - bar->pageStep());
    Press(m_memo, QStringLiteral("^<End>"));
    QCOMPARE(bar->value(), bar->maximum());
    Press(m_memo, QStringLiteral("^<Home>"));
    QCOMPARE(bar->value(), 0);
    // Select All leaves the list where it is read, as multi-line fields do.
    Press(m_memo, QStringLiteral("^a"));
    // The caret is at the very end while the bar stays at 0, so selecting all is a caret move that
    // must not scroll.
    QVERIFY(m_memo->Control().Caret() == (Position{4999, 8}));
    QCOMPARE(bar->value(), 0);
    // A page scrolls the text by a page, the caret keeping its place on screen.
    Press(m_memo, QStringLiteral("^<Home><Down><Down><Down>"));
    QTest::keyClick(m_memo, Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->pageStep());
    QCOMPARE(m_memo->Control().Caret().Line, 3 + bar->pageStep());
    QTest::keyClick(m_memo, Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_memo->Control().Caret().Line, 3);
    m_memo->Control().SetCaret({2500, 0});
    // A caret set by the program, not by a key, must be scrolled into view as well.
    QVERIFY(bar->value() <= 2500 && 2500 < bar->value() + bar->pageStep());
}

void TestListMemo::caretOnALongLine()
{
    // A line long enough to keep where its rows start: the caret walks its rows as a fresh
    // breaking of the line has them.
    const QString line = Segmented(20000);
    m_memo->SetText(line + QStringLiteral("\nnext"));
    const auto rows = WholeRows(m_memo, line);
    // The extra row is the line "next".
    QCOMPARE(m_memo->Rows(), qint64(rows.size()) + 1);

    for (int row = 1; row <= 5; ++row) {
        Press(m_memo, QStringLiteral("<Down>"));
        // The caret sets out from column 0, so every Down must land exactly on the start of the
        // next row.
        QVERIFY(m_memo->Control().Caret() == (Position{0, rows[row].first}));
    }
    Press(m_memo, QStringLiteral("<End>"));
    // The text has no spaces, so the end of the row is its full length away. That column is also
    // the start of row 6, which is why the Home below must lead back to row 5.
    QVERIFY(m_memo->Control().Caret() == (Position{0, rows[5].first + rows[5].second}));
    Press(m_memo, QStringLiteral("<Home>"));
    QVERIFY(m_memo->Control().Caret() == (Position{0, rows[5].first})); // stayed on its row

    // Far into the line: a click lands on the row drawn there.
    QScrollBar* bar = m_memo->verticalScrollBar();
    const int middle = static_cast<int>(rows.size() / 2);
    bar->setValue(middle);
    const int height = m_memo->RowHeight();
    // Two pixels of margin, three whole rows and two pixels more put the point in the fourth
    // visible row, which is row middle + 3 of the text.
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, QPoint(1, 2 + 3 * height + 2));
    QVERIFY(m_memo->Control().Caret() == (Position{0, rows[middle + 3].first}));
    // The caret leaves the start of the row, so that the typing below happens inside the line's
    // text, away from a row's edge.
    Press(m_memo, QStringLiteral("^<Right>"));
    QVERIFY(m_memo->Control().Caret().Column > rows[middle + 3].first);

    // Typing there keeps the rows those of the line broken afresh.
    Press(m_memo, QStringLiteral("abc def<Enter>"));
    // The Enter has cut the long line in two, so the two parts are measured apart. The last 1 in
    // the sum is the row of "next".
    const QString edited = m_memo->Text().section(u'\n', 0, 0);
    const QString second = m_memo->Text().section(u'\n', 1, 1);
    QCOMPARE(m_memo->Rows(),
             qint64(WholeRows(m_memo, edited).size() + WholeRows(m_memo, second).size()) + 1);
    Press(m_memo, QStringLiteral("^<End>"));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestListMemo::accessibleText()
{
    m_memo->SetText(Numbered(1500));
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(m_memo);
    QVERIFY(memo);
    QCOMPARE(memo->role(), QAccessible::EditableText);
    QCOMPARE(memo->text(QAccessible::Name), QStringLiteral("Список паролей"));
    QVERIFY(memo->state().editable && memo->state().multiLine && memo->state().focused);
    QAccessibleTextInterface* text = memo->textInterface();
    QVERIFY(text);
    // Here a break counts as one character, so the number is that of Text().size() and not that of
    // CharacterCount(), which counts it twice.
    QCOMPARE(text->characterCount(), m_memo->Text().size());
    QCOMPARE(text->text(0, 11), QStringLiteral("line0\nline1"));

    // Offsets count one per line break, also past the first chunk of lines.
    const qsizetype at = m_memo->Text().indexOf(QStringLiteral("line1200"));
    m_memo->Control().SetCaret({1200, 2});
    QCOMPARE(text->cursorPosition(), at + 2);
    QCOMPARE(text->selectionCount(), 0);
    m_memo->Control().SetCaret({1201, 1}, true);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(text->selectionCount(), 1);
    QCOMPARE(text->text(start, end), m_memo->Control().SelectedText());

    text->setSelection(0, 0, 5);
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("line0"));
    text->setCursorPosition(at);
    QVERIFY(m_memo->Control().Caret() == (Position{1200, 0}));
    QVERIFY(text->characterRect(at).isValid());
    // Goes there and back: the centre of a character's rectangle must lead to the offset the
    // rectangle was asked for.
    QCOMPARE(text->offsetAtPoint(text->characterRect(at).center()), at);

    QSignalSpy changed(m_memo, &ListMemo::textChanged);
    QAccessibleEditableTextInterface* editable = memo->editableTextInterface();
    QVERIFY(editable);
    // "first" is as long as "line0", so the break stays at offset 5 and the deletion of 5 to 6
    // below removes just that break.
    editable->replaceText(0, 5, QStringLiteral("first"));
    editable->insertText(text->characterCount(), QStringLiteral("\nlast"));
    editable->deleteText(5, 6); // the first line break
    QVERIFY(m_memo->Text().startsWith(QStringLiteral("firstline1\n")));
    QVERIFY(m_memo->Text().endsWith(QStringLiteral("line1499\nlast")));
    // Edits made through the accessibility interface signal a change each, as typing does.
    QCOMPARE(changed.count(), 3);
    m_memo->Control().Undo();
    QVERIFY(m_memo->Text().startsWith(QStringLiteral("first\nline1\n")));

    // The viewport the text is painted on is no part of the tree: nothing but the memo has the
    // focus, and the point over the text is the memo's own.
    for (int i = 0; i < memo->childCount(); ++i) {
        QAccessibleInterface* child = memo->child(i);
        QVERIFY(child);
        QVERIFY(child->object() != m_memo->viewport());
        QVERIFY(!child->state().focused);
        // Index and child must agree in both directions for a reader that walks the tree.
        QCOMPARE(memo->indexOfChild(child), i);
    }
    QVERIFY(memo->childCount() >= 1); // the scroll bar
    // The memo itself holds the focus, so none of its children may claim it.
    QVERIFY(!memo->focusChild());
    const QPoint overText = m_memo->viewport()->mapToGlobal(m_memo->viewport()->rect().center());
    QVERIFY(!memo->childAt(overText.x(), overText.y()));
    const QWidget* bar = m_memo->verticalScrollBar();
    const QPoint overBar = bar->mapToGlobal(bar->rect().center());
    QAccessibleInterface* barChild = memo->childAt(overBar.x(), overBar.y());
    QVERIFY(barChild);
    QVERIFY(barChild->object() != m_memo->viewport());
}

void TestListMemo::accessibleEvents()
{
    // Holds copies made by RecordEvent(), which qDeleteAll() deletes at the end.
    QList<QAccessibleEvent*> events;
    g_events = &events;
    QAccessible::installUpdateHandler(RecordEvent);
    QAccessible::setActive(true);
    // On a platform with a bridge, it switches on once it has found the accessibility bus.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        !QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) {
        QAccessible::installUpdateHandler(nullptr);
        QSKIP("this platform has no accessibility bridge to switch on");
    }
    m_memo->SetText(QStringLiteral("ab\ncd"));
    m_memo->Control().SetCaret({1, 1});
    Press(m_memo, QStringLiteral("x"));
    // Listening ends before the checks, so the list does not grow while it is being searched.
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    g_events = nullptr;

    // Finds the event of a type by its place among those of that type, counted from 0; nth goes
    // down only when the type matches.
    auto find = [&](QAccessible::Event type, int nth = 0) -> QAccessibleEvent* {
        for (QAccessibleEvent* event : events)
            if (event->type() == type && nth-- == 0)
                return event;
        return nullptr;
    };
    auto* moved = static_cast<QAccessibleTextCursorEvent*>(find(QAccessible::TextCaretMoved));
    QVERIFY(moved);
    // "ab" and its break are three characters, and column 1 of the second line makes the offset 4.
    QCOMPARE(moved->cursorPosition(), 4);
    // The first text update comes from SetText(), so the typed "x" is the second, number 1.
    auto* typed = static_cast<QAccessibleTextUpdateEvent*>(find(QAccessible::TextUpdated, 1));
    QVERIFY(typed);
    QCOMPARE(typed->changePosition(), 4);
    QCOMPARE(typed->textInserted(), QStringLiteral("x"));
    qDeleteAll(events);
}

void TestListMemo::primarySelection()
{
    FakePrimary primary;
    // From here the memo offers to the fake and pastes from it, so the test does not depend on
    // what the platform supports.
    m_memo->Control().SetPrimarySelection(&primary);
    m_memo->SetText(QStringLiteral("first line\nsecond word here"));
    QWidget* viewport = m_memo->viewport();
    const int row = m_memo->RowHeight();

    // Selected text is offered: by keys, by a double click, and once at the end of a drag.
    Press(m_memo, QStringLiteral("+<Right>+<Right>"));
    QCOMPARE(primary.Offered, QStringLiteral("fi"));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(2, row + row / 2));
    QCOMPARE(primary.Offered, QStringLiteral("second"));
    // The keys and the double click have made offers already; only those of the drag are to be
    // counted.
    primary.Offers = 0;
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(2, row / 2));
    // Two moves change the selection twice, yet the count below must be 1: the offer waits for the
    // release.
    QTest::mouseMove(viewport, QPoint(30, row / 2));
    QTest::mouseMove(viewport, QPoint(2, row + row / 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(2, row + row / 2));
    QCOMPARE(primary.Offered, QStringLiteral("first line\n"));
    QCOMPARE(primary.Offers, 1);
    // A caret move alone offers nothing.
    Press(m_memo, QStringLiteral("<Right>"));
    QCOMPARE(primary.Offers, 1);

    // A middle click puts the primary text in where the pointer is, as one step of undo.
    primary.Offered = QStringLiteral("PRIMARY ");
    // The ordinary clipboard holds another text, so the check shows which of the two a middle
    // click pastes.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard"));
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, QPoint(2, row + row / 2));
    QCOMPARE(m_memo->Text(), QStringLiteral("first line\nPRIMARY second word here"));
    m_memo->Control().Undo();
    QCOMPARE(m_memo->Text(), QStringLiteral("first line\nsecond word here"));
    // "primary" is a local object and the memo lives on until cleanup(), so the memo must let go
    // of the pointer before the function ends.
    m_memo->Control().SetPrimarySelection(nullptr);
}

void TestListMemo::primarySelectionOfThePlatform()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_memo->SetText(QStringLiteral("one two"));
    Press(m_memo, QStringLiteral("+<Right>+<Right>+<Right>"));
    if (!clipboard->supportsSelection()) {
        // Nothing to offer to, and a middle click pastes nothing.
        QTest::mouseClick(m_memo->viewport(), Qt::MiddleButton, {}, QPoint(2, 5));
        QCOMPARE(m_memo->Text(), QStringLiteral("one two"));
        QSKIP("this platform has no primary selection");
    }
    // The selection passes through the windowing system and may take a while to arrive, so the
    // comparison is repeated until it holds or time runs out.
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("one"));
    clipboard->setText(QStringLiteral("X"), QClipboard::Selection);
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("X"));
    // The point is at the start of the first row, so the text goes in at column 0.
    QTest::mouseClick(m_memo->viewport(), Qt::MiddleButton, {}, QPoint(2, 5));
    QCOMPARE(m_memo->Text(), QStringLiteral("Xone two"));
}

void TestListMemo::paintedRowsAreTheCount()
{
    // Scrolled through from top to bottom, the memo paints a row with ink in every place the
    // count has a row, none after them, and nothing past the text area.
    QString text = Segmented(400) + u'\n';
    // Words that wrap at spaces, followed by a run of spaces longer than a row, which must add no
    // row without ink.
    text += QStringLiteral("word ").repeated(300) + QString(400, u' ') + QStringLiteral("tail\n");
    text += QStringLiteral("ёжик щётка ").repeated(150) + u'\n';
    // A word with no place to break in has to be broken between letters. The text ends with a
    // break, and since every counted row must show ink, the check holds only if the empty line
    // after it adds no row.
    text += QString(3000, u'W') + QStringLiteral("\nshort\n");
    m_memo->SetText(text);
    QScrollBar* bar = m_memo->verticalScrollBar();
    const int height = m_memo->RowHeight();
    // Only rows that fit whole below the two pixels of margin are looked at; a part row at the
    // bottom is left to the next page.
    const int rowsShown = (m_memo->viewport()->height() - 2) / height;
    // The text area starts 2 pixels from the left and is as wide as the wrap width, rounded up so
    // that a part pixel still counts as inside.
    const int textRight = 2 + static_cast<int>(std::ceil(m_memo->WrapWidth()));
    // A pixel of any other colour than this counts as ink.
    const QRgb paper = m_memo->viewport()->palette().color(QPalette::Base).rgb();
    m_memo->clearFocus(); // no caret

    qint64 painted = 0;
    // The last step is cut to the bar's maximum, so that page may repeat rows of the one before,
    // and the loop ends once it has been looked at.
    for (int top = 0;; top = std::min(top + bar->pageStep(), bar->maximum())) {
        bar->setValue(top);
        const QImage shot = m_memo->viewport()->grab().toImage();
        for (int band = 0; band < rowsShown; ++band) {
            bool ink = false;
            for (int y = 2 + band * height; y < 2 + (band + 1) * height && y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) != paper) {
                        QVERIFY2(x < textRight, qPrintable(QStringLiteral("ink past the text area "
                                                                          "at row %1")
                                                               .arg(top + band)));
                        ink = true;
                    }
            // Checks both ways at once: a counted row without ink fails, and so does ink below the
            // last counted row.
            QCOMPARE(ink, top + band < m_memo->Rows());
            // Keeps the number, counted from 1, of the lowest row with ink, which in the end must
            // be the row count.
            painted = std::max<qint64>(painted, ink ? top + band + 1 : 0);
        }
        if (top == bar->maximum())
            break;
    }
    QCOMPARE(painted, m_memo->Rows());
}

void TestListMemo::countNeverDependsOnHistory_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<quint32>("seed");
    // The lengths the count was found off by one at after an edit, and some around them.
    for (const int length : {1'000'000, 5'000'000, 10'000'000, 16'700'000, 20'000'000})
        QTest::addRow("%d characters", length) << length << quint32(length / 1000);
}

void TestListMemo::countNeverDependsOnHistory()
{
    QFETCH(int, length);
    QFETCH(quint32, seed);

    // Random default characters (digits, Latin letters, symbols and the space) in long lines,
    // edited at random; after every edit the count is that of the same text set afresh.
    static const QString pool = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNO"
                                               "PQRSTUVWXYZ!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ");
    // The seed comes from the table, so a row plays the same edits each time and a failure can be
    // repeated.
    QRandomGenerator random(seed);
    auto randomText = [&](qsizetype size) {
        QString text(size, Qt::Uninitialized);
        for (QChar& c : text)
            c = pool[random.bounded(int(pool.size()))];
        return text;
    };
    // And words: rows that end at spaces, whose first words an edit can make fit the row above.
    QString words = randomText(length / 10);
    // The gaps between the spaces are random, from 1 to 8 places, so words of up to seven
    // characters come out, and empty ones where two spaces meet.
    for (qsizetype i = random.bounded(8); i < words.size(); i += 1 + random.bounded(8))
        words[i] = u' ';
    m_memo->SetText(randomText(length) + u'\n' + words);
    MemoLayout fresh;
    fresh.Update(m_memo->font(), m_memo->WrapWidth());
    // Breaks every line again from its text, with a layout that has not seen the edits, and adds
    // up the rows. It gives the count the memo has to match.
    auto freshRows = [&] {
        qint64 rows = 0;
        for (qint64 line = 0; line < m_memo->LineCount(); ++line)
            rows += fresh.Measure(m_memo->Content().Line(line)).Rows;
        return rows;
    };

    for (int edit = 0; edit < 40; ++edit) {
        const qint64 line = random.bounded(int(m_memo->LineCount()));
        const qsizetype size = m_memo->Content().Line(line).size();
        // bounded() leaves out its upper limit and the cast rounds down, so the column runs from 0
        // to size with both ends possible.
        m_memo->Control().SetCaret(
            {line, static_cast<qsizetype>(random.bounded(double(size + 1)))});
        switch (random.bounded(6)) {
        case 0:
            for (const QChar c : randomText(1 + random.bounded(3))) {
                // The event is built here and not by Press(), since the random characters include
                // '<', '^' and '+', which Press() would read as part of its notation.
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(m_memo, &typed);
            }
            break;
        case 1:
            Press(m_memo, QStringLiteral("<Back>"));
            break;
        case 2:
            Press(m_memo, QStringLiteral("<Del><Del>"));
            break;
        case 3: {
            QString pasted = randomText(1 + random.bounded(200));
            // About one paste in three holds a break, so lines are split as well as lengthened.
            if (random.bounded(3) == 0)
                pasted.insert(random.bounded(int(pasted.size())), u'\n');
            m_memo->Control().Insert(pasted);
            break;
        }
        // Selects up to 50 characters after the caret, cut short at the end of the line, and
        // deletes them in one go.
        case 4:
            m_memo->Control().SetCaret(
                {line, std::min(size, m_memo->Control().Caret().Column + 50)}, true);
            Press(m_memo, QStringLiteral("<Del>"));
            break;
        default:
            Press(m_memo, QStringLiteral("^z"));
            break;
        }
        // Compared after every edit, so that a count gone wrong is caught at the edit that did it
        // and cannot be put right by a later one.
        QCOMPARE(m_memo->Rows(), freshRows());
    }
}

void TestListMemo::endStaysOnTheRow()
{
    // A row that wraps after a space ends before it: what is typed at its end stays on it.
    m_memo->SetText(QStringLiteral("word ").repeated(80));
    const auto rows = WholeRows(m_memo, m_memo->Text());
    QVERIFY(rows.size() > 2);
    // The end of the first row is counted with the space it wraps after, so it is also the start
    // of the second row.
    const int end = rows[0].first + rows[0].second;
    QCOMPARE(m_memo->Text()[end - 1], QChar(u' '));
    Press(m_memo, QStringLiteral("^<Home><End>"));
    // One before the end, in front of the space. Position "end" would be drawn at the start of the
    // next row.
    QVERIFY(m_memo->Control().Caret() == (Position{0, end - 1}));
    QVERIFY(m_memo->CharacterRect(m_memo->Control().Caret()).top() <
            m_memo->RowHeight()); // first row
    Press(m_memo, QStringLiteral("~"));
    // The first row's last word starts at end - 5. With "~" after its four letters, then the space
    // and the next "w", that makes the seven characters compared.
    QCOMPARE(m_memo->Text().mid(end - 5, 7), QStringLiteral("word~ w"));
}

void TestListMemo::deletesUndoAsOneStep_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");

    QTest::newRow("backspaces") << "^<End><Back><Back><Back>^z"
                                << "abc def";
    QTest::newRow("deletes") << "<Right><Del><Del><Del>^z"
                             << "abc def";
    // The Backspace takes "b" and the Delete takes "c". The undo brings back only "c", so the two
    // kinds of deletion are not merged into one step.
    QTest::newRow("backspace then delete") << "<Right><Right><Back><Del>^z"
                                           << "ac def";
    // The three Backspaces take y, x and f. They are one step apart from the typing, so the undo
    // gives "abc defxy" and not "abc def".
    QTest::newRow("typing then backspaces") << "^<End>xy<Back><Back><Back>^z"
                                            << "abc defxy";
    // From (1, 1) the Backspaces take "c", the break and "b", leaving "ad". One undo must bring
    // back all three, the break included.
    QTest::newRow("backspaces over a line break") << "<Down><Right><Back><Back><Back>^z"
                                                  << "abc def";
}

void TestListMemo::deletesUndoAsOneStep()
{
    QFETCH(QString, keys);
    QFETCH(QString, result);

    m_memo->SetText(QStringLiteral("abc def"));
    // "<Down>" among the keys marks the row that needs two lines. It starts from "ab\ncd", and
    // undo must lead back to that same text.
    if (keys.contains(QStringLiteral("<Down>")))
        m_memo->SetText(QStringLiteral("ab\ncd"));
    Press(m_memo, keys);
    if (keys.contains(QStringLiteral("<Down>")))
        QCOMPARE(m_memo->Text(), QStringLiteral("ab\ncd"));
    else
        QCOMPARE(m_memo->Text(), result);
}

void TestListMemo::tripleClickSelectsTheLine()
{
    m_memo->SetText(QStringLiteral("first line\nsecond word here\nthird"));
    const int row = m_memo->RowHeight();
    const QPoint second(30, 2 + row + row / 2);
    QTest::mouseDClick(m_memo->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("second"));
    // A single click at the same point, soon after the double click, is the third click and
    // selects the whole line without its break.
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(m_memo->Control().SelectedText(), QStringLiteral("second word here"));
    // Long after, a click is a click again.
    QTest::mouseDClick(m_memo->viewport(), Qt::LeftButton, {}, second);
    // The wait is longer than the interval in which clicks belong together, so the next click only
    // places the caret and drops the selection.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(m_memo->Control().SelectedText(), QString());
}

void TestListMemo::dragPastTheFieldKeepsScrolling()
{
    m_memo->SetText(Numbered(500));
    QWidget* viewport = m_memo->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(0, 5));
    // The last point is 5 pixels below the viewport, and no further move follows: the scrolling
    // after this has to be driven by the memo itself.
    QTest::mouseMove(viewport, QPoint(5, viewport->height() + 5));
    const int after = m_memo->verticalScrollBar()->value();
    // The pointer rests below the field: the selection goes on growing by itself.
    QTRY_VERIFY(m_memo->verticalScrollBar()->value() > after + 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() + 5));
    const int released = m_memo->verticalScrollBar()->value();
    QVERIFY(m_memo->Control().Caret().Line > after);
    // Gives a scroll still running the time to show itself; after the release the bar must not
    // move any more.
    QTest::qWait(200);
    QCOMPARE(m_memo->verticalScrollBar()->value(), released);
    QVERIFY(m_memo->Control().SelectedText().startsWith(QStringLiteral("line0\nline1\n")));
}

void TestListMemo::dropGoesInAtThePoint_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");

    // Column 7 is just before "line". The four dropped characters move the caret to 7 + 4 = 11.
    QTest::newRow("inside a line") << "new " << 1 << 7 << "first line\nsecond new line" << 1 << 11;
    // CR LF and CR each become one break, so the text gains two lines and the caret stands after
    // "Z", at column 1 of the last.
    QTest::newRow("line breaks of any system")
        << "X\r\nY\rZ" << 1 << 7 << "first line\nsecond X\nY\nZline" << 3 << 1;
    QTest::newRow("at the start") << "0" << 0 << 0 << "0first line\nsecond line" << 0 << 1;
}

void TestListMemo::dropGoesInAtThePoint()
{
    QFETCH(QString, dropped);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString before = QStringLiteral("first line\nsecond line");
    m_memo->SetText(before);
    QWidget* viewport = m_memo->viewport();
    QMimeData data;
    data.setText(dropped);
    const QRect character = m_memo->CharacterRect({line, column});
    // One pixel inside the left edge of the character, so that the nearest place is before it and
    // not after it.
    const QPoint point(character.left() + 1, character.center().y());
    // Enter, move and drop are sent by hand, in the order of a real drag, and each must be
    // accepted.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    // While the drag is over the memo, DropAt() tells where the text would go in; after the drop
    // it must be empty again.
    QVERIFY(m_memo->Control().DropAt() == (Position{line, column}));
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(!m_memo->Control().DropAt());
    QTEST(m_memo->Text(), "after");
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QVERIFY(m_memo->Control().Caret() == (Position{caretLine, caretColumn}));
    // A drop is one step of undo.
    m_memo->Control().Undo();
    QCOMPARE(m_memo->Text(), before);

    // What holds no text is refused, and changes nothing.
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QDragEnterEvent refused(point, Qt::CopyAction, &image, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestListMemo::inputMethodCommits_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replaceFrom");
    QTest::addColumn<int>("replaceLength");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretColumn");

    QTest::newRow("at the caret") << "ж" << 0 << 0 << "ab\ncdжef" << 3;
    // The replacement starts one character before the caret at column 2, so "d" gives way to "ё"
    // and the caret is again at 2.
    QTest::newRow("in place of the letter before") << "ё" << -1 << 1 << "ab\ncёef" << 2;
    QTest::newRow("a deletion after the caret") << "" << 0 << 1 << "ab\ncdf" << 2;
    // From column 2 the range would run from -3 to 6. Cut to the line it is 0 to 4, all of "cdef",
    // and the line above stays as it is.
    QTest::newRow("a replacement past the line stays in it") << "x" << -5 << 9 << "ab\nx" << 1;
}

void TestListMemo::inputMethodCommits()
{
    QFETCH(QString, commit);
    QFETCH(int, replaceFrom);
    QFETCH(int, replaceLength);
    m_memo->SetText(QStringLiteral("ab\ncdef"));
    m_memo->Control().SetCaret({1, 2});
    // The input method, and a context menu opened from the keyboard, find the caret where it is.
    const QRect caret =
        static_cast<QWidget*>(m_memo)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // CharacterRect() works in the viewport's coordinates and the query in the memo's, so the
    // viewport's position is added.
    QCOMPARE(caret.topLeft(), m_memo->CharacterRect({1, 2}).topLeft() + m_memo->viewport()->pos());
    QInputMethodEvent event;
    event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(m_memo, &event);
    QTEST(m_memo->Text(), "after");
    QFETCH(int, caretColumn);
    QVERIFY(m_memo->Control().Caret() == (Position{1, caretColumn}));
}

void TestListMemo::composingIsShownNotKept()
{
    m_memo->SetText(QStringLiteral("ab\ncd"));
    m_memo->Control().SetCaret({1, 2});
    // Shown with the caret hidden, so that only the text being composed can change the picture.
    m_memo->clearFocus();
    const QImage before = m_memo->viewport()->grab().toImage();
    // An event with text being composed and no commit string: the memo must show "пре" without
    // taking it into Text().
    QInputMethodEvent composing(QStringLiteral("пре"), {});
    QApplication::sendEvent(m_memo, &composing);
    QCOMPARE(m_memo->Text(), QStringLiteral("ab\ncd"));
    QVERIFY(m_memo->viewport()->grab().toImage() != before);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("при"));
    QApplication::sendEvent(m_memo, &committed);
    QCOMPARE(m_memo->Text(), QStringLiteral("ab\ncdпри"));
    // The three committed letters move the caret from column 2 to 5.
    QVERIFY(m_memo->Control().Caret() == (Position{1, 5}));
    QVERIFY(!m_memo->Control().Composing().Active());
    // A new text ends what was being composed in the old one.
    QInputMethodEvent again(QStringLiteral("пре"), {});
    QApplication::sendEvent(m_memo, &again);
    // The memo already holds this text without the "!", and setting the same text would be no
    // change. The extra character makes it a new text, which has to end the composing.
    m_memo->SetText(QStringLiteral("ab\ncdпри!"));
    QVERIFY(!m_memo->Control().Composing().Active());
    m_memo->SetText(QStringLiteral("ab\ncdпри"));
    // The picture must be that of a memo of the same size that never composed anything, so no
    // trace of "пре" may be left. Neither memo has the focus, so neither draws a caret.
    QCOMPARE(m_memo->viewport()->grab().toImage(), ([&] {
                 ListMemo fresh;
                 fresh.resize(m_memo->size());
                 fresh.SetText(QStringLiteral("ab\ncdпри"));
                 return fresh.viewport()->grab().toImage();
             }()));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestListMemo)
#include "tst_listmemo.moc"
