/*
 * Drives a one-line text field with simulated keys, clicks, drags, drops and input-method events,
 * then checks its text, caret, selection and first shown character. A test builds a fresh Field,
 * so no text, scroll position or undo history passes from one test or data row to the next. Where
 * a function has a partner ending in _data, the rows give the starting state, the input and the
 * expected outcome. Caret and anchor are indexes between characters, 0 standing before the first.
 * Horizontal mouse positions are worked out from CharacterRect or the field's width, so the tests
 * don't hold glyph widths of their own.
 */
#include "cp1251.h"
#include "ownsetedit.h"
#include "typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

// The own set's field: editing keys, undo, and a long text scrolled so that the caret is in sight.
class TestOwnSetEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs functions by name: keys_data() runs first and keys() then runs once for each
    // of its rows. A data function renamed without its partner would leave the test without rows.
    void keys_data();
    void keys();
    void undoKeys_data();
    void undoKeys();
    void undoStepsAndComposition();
    void caretStaysInSight_data();
    void caretStaysInSight();
    void clickPlacesTheCaret();
    void wordsAndAllByClicks_data();
    void wordsAndAllByClicks();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void composingIsShownNotKept();
    void droppedTextGoesInAtThePoint();
    void completionKeepsWhatWasTypedInSight();
    void claimsOnlyItsOwnKeys_data();
    void claimsOnlyItsOwnKeys();
    void dragPastTheEdgeScrollsFasterFarther();
};

namespace {

// A field of the own set's width, shown and focused, holding `text` with the caret at its end.
struct Field
{
    // Declared before edit because members are initialised in order and edit's initialiser takes
    // this window's address.
    QWidget window;
    // A child of window, which deletes it; Field must not delete it as well.
    OwnSetEdit* edit = new OwnSetEdit(&window);

    // The filter is set before SetText, so the starting text passes through it too. Focus is given
    // for real, because a later test takes it away and looks at what the field does then.
    explicit Field(const QString& text = {})
    {
        // As the window hands it in: what can be a password character.
        edit->SetCharacterFilter(&Cp1251::KeepPasswordCharacters);
        window.resize(200, 40);
        edit->setGeometry(3, 3, 121, 15);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        edit->SetText(text);
    }
};

// True when the caret's place is on the field, with the character before it.
bool CaretInSight(const OwnSetEdit* edit)
{
    // A null rectangle counts as out of sight. The left edge must lie in 0 to width - 1: in a
    // field 121 pixels wide, a caret at 120 passes and one at 121 does not.
    const QRect caret = edit->CharacterRect(edit->Caret());
    if (caret.isNull() || caret.left() < 0 || caret.left() >= edit->width())
        return false;
    // At position 0 there is no character before the caret, and asking for index -1 would make no
    // sense.
    if (edit->Caret() == 0)
        return true;
    const QRect before = edit->CharacterRect(edit->Caret() - 1);
    return !before.isNull() && before.left() >= 0;
}

} // namespace

// The rows start from a text with an anchor and a caret, apply one key or some typed text, and
// give all three afterwards. An anchor greater than the caret is a selection made backwards, so
// both directions are covered.
void TestOwnSetEdit::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("caretAfter");

    const QString text = QStringLiteral("abc def");
    // An empty sequence marks the rows that type text instead of pressing a key; keys() branches
    // on it.
    const QKeySequence none;
    QTest::newRow("Left leaves a selection at its start")
        << text << 1 << 4 << QKeySequence(Qt::Key_Left) << "" << text << 1 << 1;
    QTest::newRow("Right leaves a selection at its end")
        << text << 4 << 1 << QKeySequence(Qt::Key_Right) << "" << text << 4 << 4;
    // Only the caret moves: the anchor stays at 4 while the caret goes from 2 to 1, so the
    // selection grows from two characters to three.
    QTest::newRow("Shift+Left widens it")
        << text << 4 << 2 << QKeySequence(Qt::SHIFT | Qt::Key_Left) << "" << text << 4 << 1;
    QTest::newRow("Shift+Home selects to the start")
        << text << 3 << 3 << QKeySequence(Qt::SHIFT | Qt::Key_Home) << "" << text << 3 << 0;
    QTest::newRow("End") << text << 2 << 2 << QKeySequence(Qt::Key_End) << "" << text << 7 << 7;
    QTest::newRow("Ctrl+A") << text << 2 << 2 << QKeySequence(QKeySequence::SelectAll) << "" << text
                            << 0 << 7;
    // Positions 1 to 4 hold "bc ", so x goes between "a" and "def", and the caret ends after it at
    // 2 with nothing selected.
    QTest::newRow("typing replaces the selection")
        << text << 1 << 4 << none << "x" << QStringLiteral("axdef") << 2 << 2;
    // The selection runs backwards from 5 to 2 and holds "c d". Removing it leaves "abef", with
    // the caret at the lower end whichever way the selection was made.
    QTest::newRow("Backspace takes the selection")
        << text << 5 << 2 << QKeySequence(Qt::Key_Backspace) << "" << QStringLiteral("abef") << 2
        << 2;
    QTest::newRow("Backspace takes the character before")
        << text << 3 << 3 << QKeySequence(Qt::Key_Backspace) << "" << QStringLiteral("ab def") << 2
        << 2;
    QTest::newRow("Shift+Backspace takes the character before, as in Windows' fields")
        << text << 3 << 3 << QKeySequence(Qt::SHIFT | Qt::Key_Backspace) << ""
        << QStringLiteral("ab def") << 2 << 2;
    QTest::newRow("Delete takes the character after")
        << text << 3 << 3 << QKeySequence(Qt::Key_Delete) << "" << QStringLiteral("abcdef") << 3
        << 3;
    QTest::newRow("Delete at the end does nothing")
        << text << 7 << 7 << QKeySequence(Qt::Key_Delete) << "" << text << 7 << 7;
    // From position 7 the word "def" goes but the space before it stays, which leaves four
    // characters and the caret at 4.
    QTest::newRow("Ctrl+Backspace takes the word before")
        << text << 7 << 7 << QKeySequence(QKeySequence::DeleteStartOfWord) << ""
        << QStringLiteral("abc ") << 4 << 4;
    QTest::newRow("a Cyrillic letter is typed")
        << text << 3 << 3 << none << "ж" << QStringLiteral("abcж def") << 4 << 4;
    QTest::newRow("a letter beyond Windows-1251 is dropped")
        << text << 3 << 3 << none << "λ" << text << 3 << 3;
    // The filter has to act before the selection is removed. If the selection went first, a
    // refused letter would still delete "bc " and leave the user with "adef".
    QTest::newRow("nor does it take a selection's place")
        << text << 1 << 4 << none << "λ" << text << 1 << 4;
}

// Places the anchor first and then extends to the caret, since SetCaret without its second
// argument moves both ends together. Done the other way round, the selection would be reversed.
void TestOwnSetEdit::keys()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QKeySequence, key);
    QFETCH(QString, typed);
    Field field(text);
    field.edit->SetCaret(anchor);
    field.edit->SetCaret(caret, true);
    if (key.isEmpty())
        TypeText(field.edit, typed);
    else
        QTest::keySequence(field.edit, key);
    QTEST(field.edit->Text(), "after");
    // QTEST needs the same type as the column, which was added as int, hence the casts here and
    // below.
    QTEST(int(field.edit->Anchor()), "anchorAfter");
    QTEST(int(field.edit->Caret()), "caretAfter");
}

void TestOwnSetEdit::undoKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("after");

    // The platform's own keys, and Windows' edit controls' beside them on every system.
    QTest::newRow("Ctrl+Z undoes") << QKeySequence(QKeySequence::Undo) << QStringLiteral("abc");
    QTest::newRow("Alt+Backspace undoes")
        << QKeySequence(Qt::ALT | Qt::Key_Backspace) << QStringLiteral("abc");
    // A key sequence can hold several combinations, and they are pressed in turn. The first
    // combination of Undo and the first of Redo are joined here, so the text goes from "abcx" to
    // "abc" and back within one row.
    QTest::newRow("the platform's Redo redoes")
        << QKeySequence(QKeySequence(QKeySequence::Undo)[0], QKeySequence(QKeySequence::Redo)[0])
        << QStringLiteral("abcx");
    QTest::newRow("Ctrl+Y redoes")
        << QKeySequence(Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y) << QStringLiteral("abcx");
    QTest::newRow("Ctrl+Shift+Z redoes")
        << QKeySequence(Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z)
        << QStringLiteral("abcx");
}

// All rows start from "abc" with one typed x. That is a single undo step, so an undo must give
// back "abc" exactly, and an undo with a redo "abcx".
void TestOwnSetEdit::undoKeys()
{
    QFETCH(QKeySequence, keys);
    Field field(QStringLiteral("abc"));
    field.edit->SetCaret(3);
    TypeText(field.edit, QStringLiteral("x"));
    QCOMPARE(field.edit->Text(), QStringLiteral("abcx"));
    QTest::keySequence(field.edit, keys);
    QTEST(field.edit->Text(), "after");
}

// Follows the grouping of edits into undo steps. Typing "abc", moving Left and typing "d" makes
// two steps, so the first undo takes back only the d and the second all of "abc" at once.
void TestOwnSetEdit::undoStepsAndComposition()
{
    Field field;
    OwnSetEdit* edit = field.edit;
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("d"));
    QCOMPARE(edit->Text(), QStringLiteral("abdc"));
    // Characters typed in a row are one step; a move starts the next.
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->Text(), QStringLiteral("abc"));
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->Text(), QString());
    QTest::keySequence(edit, QKeySequence::Redo);
    QCOMPARE(edit->Text(), QStringLiteral("abc"));
    // The caret returns to the end of the redone typing, at 3, and not to 2, where Left had put
    // it.
    QCOMPARE(edit->Caret(), 3);
    // So are Backspaces in a row.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->Text(), QStringLiteral("a"));
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->Text(), QStringLiteral("abc"));

    // A combining mark after a letter makes one letter with it, even in an edit of its own.
    edit->SetText(QStringLiteral("е"));
    // The mark U+0308 joins the Cyrillic е already in the field to make ё, and x follows it: two
    // characters in all, with the caret at 2. The insert therefore changes a character before the
    // caret, and the undo below must bring the plain е back.
    edit->Insert(QStringLiteral("\u0308x"));
    QCOMPARE(edit->Text(), QStringLiteral("ёx"));
    QCOMPARE(edit->Caret(), 2);
    QTest::keySequence(edit, QKeySequence::Undo);
    QCOMPARE(edit->Text(), QStringLiteral("е"));
    // Nothing to make one with: the mark alone cannot be written.
    edit->SetText(QStringLiteral("x"));
    edit->Insert(QStringLiteral("\u0308"));
    QCOMPARE(edit->Text(), QStringLiteral("x"));
}

// The rows with a million characters also show whether a key is handled in reasonable time, as the
// loop and the layout run over the whole length. The row of 30 covers a text that overflows the
// field by a little, where the scroll range is short.
void TestOwnSetEdit::caretStaysInSight_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("caret");

    QTest::newRow("a text that fits") << 10 << QKeySequence() << 10;
    QTest::newRow("a long text, at its end") << 1'000'000 << QKeySequence() << 1'000'000;
    QTest::newRow("Home") << 1'000'000 << QKeySequence(Qt::Key_Home) << 0;
    QTest::newRow("End in a text a little wider than the field")
        << 30 << QKeySequence(Qt::Key_End) << 30;
    QTest::newRow("End after Home") << 1'000'000 << QKeySequence(Qt::Key_End) << 1'000'000;
    QTest::newRow("Backspace at the end")
        << 1'000'000 << QKeySequence(Qt::Key_Backspace) << 999'999;
    QTest::newRow("Select All after Home, as a line edit shows it")
        << 1'000'000 << QKeySequence(QKeySequence::SelectAll) << 1'000'000;
}

void TestOwnSetEdit::caretStaysInSight()
{
    QFETCH(int, length);
    QFETCH(QKeySequence, key);
    QString text;
    // Mixes wide and narrow characters with a space at every fifth place: the text begins "WiЖ.
    // iЖ.W Ж". A scroll position worked out from one average width would therefore miss.
    for (int i = 0; i < length; ++i)
        text += i % 5 == 4 ? u' ' : QChar(u"WiЖ."[i % 4]);
    Field field(text);
    OwnSetEdit* edit = field.edit;
    // Field leaves the caret at the end, where End or Select All would have nothing to scroll.
    // Home first takes the view to the start, so the key under test has to bring the end into
    // sight itself.
    if (key == QKeySequence(Qt::Key_End) || key == QKeySequence(QKeySequence::SelectAll))
        QTest::keyClick(edit, Qt::Key_Home);
    if (!key.isEmpty())
        QTest::keySequence(edit, key);
    QTEST(int(edit->Caret()), "caret");
    QVERIFY(CaretInSight(edit));
    // The text is shown from its start whenever it fits.
    if (length < 20)
        QCOMPARE(edit->FirstShown(), 0);
}

// Checks that a click finds the same character that CharacterRect reports, both in a scrolled view
// and at the start of a text far longer than the field.
void TestOwnSetEdit::clickPlacesTheCaret()
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QChar(u"WiЖ.m"[i % 5]);
    Field field(text);
    OwnSetEdit* edit = field.edit;
    // At the end, then back at the start: a click on a character's left half puts the caret
    // before it, on its right half after it.
    for (qsizetype caret : {text.size(), qsizetype(0)}) {
        edit->SetCaret(caret);
        // Read after SetCaret, which may scroll. The loop then takes up to twelve characters from
        // here.
        const qsizetype first = edit->FirstShown();
        for (qsizetype i = first; i < first + 12 && i < text.size(); ++i) {
            const QRect rect = edit->CharacterRect(i);
            // Stops at the first character that reaches past the right edge, as a click on its
            // right half could fall outside the field.
            if (rect.right() >= edit->width())
                break;
            // A quarter of the width lies in the left half and three quarters in the right. For a
            // character at 10 and 8 wide the clicks fall on 12 and 16; for one only 3 wide the
            // offsets are 0 and 2, still on different halves.
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(rect.left() + rect.width() / 4, 5));
            QCOMPARE(edit->Caret(), i);
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(rect.left() + rect.width() * 3 / 4, 5));
            QCOMPARE(edit->Caret(), i + 1);
        }
    }
    // Shift extends the selection to where the pointer is.
    edit->SetCaret(0);
    // Index 3 is the fourth character. One pixel inside it is its left half, so the caret goes
    // before it and the selection from 0 holds exactly three characters.
    const QRect third = edit->CharacterRect(3);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(third.left() + 1, 5));
    QCOMPARE(edit->SelectedText(), text.first(3));

    // Cut leaves the text shown from its start once what is left fits.
    QTest::keySequence(edit, QKeySequence::SelectAll);
    // The first key replaces all 5000 characters, and the next two go after it. Select All had put
    // the caret at the far end, so the view must come back from there.
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->Text(), QStringLiteral("abc"));
    QCOMPARE(edit->FirstShown(), 0);
}

void TestOwnSetEdit::wordsAndAllByClicks_data()
{
    // The index of the character to click: in that text the a is 0, the middle exclamation mark 3
    // and the e 8.
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("word");

    // In "ab!!!cd efg": a run of symbols is a word too, and the space after a word stays out.
    QTest::newRow("letters") << 0 << QStringLiteral("ab");
    QTest::newRow("symbols") << 3 << QStringLiteral("!!!");
    QTest::newRow("before a space") << 8 << QStringLiteral("efg");
}

void TestOwnSetEdit::wordsAndAllByClicks()
{
    QFETCH(int, at);
    Field field(QStringLiteral("ab!!!cd efg"));
    OwnSetEdit* edit = field.edit;
    const QRect rect = edit->CharacterRect(at);
    // Worked out once and used for both clicks, because a third click counts as one only where the
    // double click was.
    const QPoint point(rect.left() + rect.width() / 2, 5);
    QTest::mouseDClick(edit, Qt::LeftButton, {}, point);
    QTEST(edit->SelectedText(), "word");
    // A third click selects the whole text.
    QTest::mouseClick(edit, Qt::LeftButton, {}, point);
    QCOMPARE(edit->SelectedText(), edit->Text());
}

void TestOwnSetEdit::inputMethodCommits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commit");
    // Counted from the caret, as Qt defines a commit's replacement: with the caret at 3 in "abc",
    // -2 and a length of 1 take out the b at index 1.
    QTest::addColumn<int>("replaceFrom");
    QTest::addColumn<int>("replaceLength");
    QTest::addColumn<QString>("after");

    QTest::newRow("at the caret") << "ab"
                                  << "ж" << 0 << 0 << "abж";
    QTest::newRow("in place of the letter before") << "abе"
                                                   << "ё" << -1 << 1 << "abё";
    QTest::newRow("a deletion before the caret") << "abc"
                                                 << "" << -2 << 1 << "ac";
    QTest::newRow("beyond Windows-1251, dropped") << "ab"
                                                  << "λ" << 0 << 0 << "ab";
}

// Sends the event straight to the field, so no input method has to be installed. Field leaves the
// caret at the end, which the rows' negative offsets count from.
void TestOwnSetEdit::inputMethodCommits()
{
    QFETCH(QString, text);
    QFETCH(QString, commit);
    QFETCH(int, replaceFrom);
    QFETCH(int, replaceLength);
    Field field(text);
    QInputMethodEvent event;
    event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(field.edit, &event);
    QTEST(field.edit->Text(), "after");
}

void TestOwnSetEdit::composingIsShownNotKept()
{
    Field field(QStringLiteral("ab"));
    OwnSetEdit* edit = field.edit;
    // Asked as an input method asks.
    auto cursorRectangle = [edit] {
        QInputMethodQueryEvent query(Qt::ImCursorRectangle);
        QApplication::sendEvent(edit, &query);
        return query.value(Qt::ImCursorRectangle).toRect();
    };
    const QRect before = cursorRectangle();
    // Only preedit text, with no commit string: it may be drawn but must not enter Text().
    QInputMethodEvent composing(QStringLiteral("пре"), {});
    QApplication::sendEvent(edit, &composing);
    QCOMPARE(edit->Text(), QStringLiteral("ab"));
    // The caret stands after what is being composed, and the field is painted with it.
    QVERIFY(cursorRectangle().left() > before.left() + 5);
    // Grabbing renders the widget, so the painting code runs while a composition is in progress.
    QVERIFY(!edit->grab().isNull());
    QInputMethodEvent committed;
    // The commit takes the place of the composed text and is not added to it: the result is
    // "abпри", with the caret at 2 + 3 = 5.
    committed.setCommitString(QStringLiteral("при"));
    QApplication::sendEvent(edit, &committed);
    QCOMPARE(edit->Text(), QStringLiteral("abпри"));
    QCOMPARE(edit->Caret(), 5);
}

// Qt passes a drop to the widget that accepted the drag's enter event, so an enter event goes
// before each drop here.
void TestOwnSetEdit::droppedTextGoesInAtThePoint()
{
    Field field(QStringLiteral("abcd"));
    OwnSetEdit* edit = field.edit;
    QMimeData data;
    data.setText(QStringLiteral("Xλ\tY"));
    // Index 2 is the c. One pixel inside its left edge means the drop goes in before it.
    const QRect third = edit->CharacterRect(2);
    const QPoint point(third.left() + 1, 5);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
    QVERIFY(drop.isAccepted());
    // What the field cannot hold is left out, as from a paste.
    QCOMPARE(edit->Text(), QStringLiteral("abXYcd"));
    QCOMPARE(edit->Caret(), 4);

    // A drop it can hold nothing of is refused, so that a program moving it out keeps it.
    data.setText(QStringLiteral("λ"));
    QDragEnterEvent again(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &again);
    QDropEvent refused(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(edit->Text(), QStringLiteral("abXYcd"));

    // One it keeps only part of is taken as a copy, so that a program moving it out keeps it all.
    data.setText(QStringLiteral("Zλ"));
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent partEnter(point, both, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &partEnter);
    QDropEvent part(point, both, &data, Qt::LeftButton, Qt::ShiftModifier);
    // A check on the setup: with Shift held, Qt proposes a move. If it proposed a copy, the copy
    // found afterwards would prove nothing about the field's own choice.
    QCOMPARE(part.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(edit, &part);
    QVERIFY(part.isAccepted());
    QCOMPARE(part.dropAction(), Qt::CopyAction);
    // The point still falls on the left half of index 2, which is now the X of the first drop, so
    // Z goes in before it.
    QCOMPARE(edit->Text(), QStringLiteral("abZXYcd"));
}

void TestOwnSetEdit::completionKeepsWhatWasTypedInSight()
{
    Field field(QStringLiteral("Ab"));
    OwnSetEdit* edit = field.edit;
    // Two hundred characters can't fit in 121 pixels, so following the caret to the end would push
    // "Ab" out of sight.
    const QString rest = QString(200, u'x');
    edit->AppendSelected(rest);
    QCOMPARE(edit->Text(), QStringLiteral("Ab") + rest);
    QCOMPARE(edit->SelectedText(), rest);
    QCOMPARE(edit->FirstShown(), 0);
    // Index 1 is the b, the last character typed before the completion was added.
    QVERIFY(!edit->CharacterRect(1).isNull());
    // Leaving the field drops the selection where it is, without scrolling.
    edit->clearFocus();
    QVERIFY(!edit->HasSelection());
    QCOMPARE(edit->FirstShown(), 0);

    // A new text it can hold nothing of leaves it empty.
    edit->SetText(QStringLiteral("λ"));
    QCOMPARE(edit->Text(), QString());
}

// Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it keeps the key
// for the field, and leaving it lets the window's shortcuts have it, so claiming too much would
// break those.
void TestOwnSetEdit::claimsOnlyItsOwnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("claimed");

    QTest::newRow("a letter") << int(Qt::Key_F) << 0 << "f" << true;
    QTest::newRow("a shifted letter") << int(Qt::Key_F) << int(Qt::ShiftModifier) << "F" << true;
    // AltGr can arrive as Ctrl and Alt together, so the modifiers alone can't rule a key out: the
    // printable text it carries makes it typing.
    QTest::newRow("AltGr's letter")
        << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "€" << true;
    QTest::newRow("Ctrl+C, its own")
        << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << true;
    QTest::newRow("Alt+F, a mnemonic's") << int(Qt::Key_F) << int(Qt::AltModifier) << "f" << false;
    QTest::newRow("Enter, the window's") << int(Qt::Key_Return) << 0 << "\r" << false;
    QTest::newRow("Escape, the window's") << int(Qt::Key_Escape) << 0 << "\x1b" << false;
    QTest::newRow("Down, the box's") << int(Qt::Key_Down) << 0 << "" << false;
}

void TestOwnSetEdit::claimsOnlyItsOwnKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    Field field;
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers), text);
    // Starts as not accepted, so that a claim seen afterwards was made while the event was
    // handled.
    shortcut.ignore();
    QApplication::sendEvent(field.edit, &shortcut);
    QTEST(shortcut.isAccepted(), "claimed");
}

// Makes the same drag twice, ending 1 pixel and then 300 pixels past the right edge, and compares
// how far the caret got. A new Field for each pass keeps the first scroll out of the second.
void TestOwnSetEdit::dragPastTheEdgeScrollsFasterFarther()
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QChar(u"WiЖ.m"[i % 5]);
    qsizetype reached[2] = {};
    for (int far = 0; far < 2; ++far) {
        Field field(text);
        OwnSetEdit* edit = field.edit;
        edit->SetCaret(0);
        const QPoint start(edit->CharacterRect(1).left() + 1, 5);
        QTest::mousePress(edit, Qt::LeftButton, {}, start);
        QTest::mouseMove(edit, QPoint(edit->width() + (far ? 300 : 1), 5));
        // Read right after the single move, with no waiting, so it measures the step of that one
        // event.
        reached[far] = edit->Caret();
        QTest::mouseRelease(edit, Qt::LeftButton, {}, start);
    }
    QVERIFY2(reached[1] > reached[0] + 10,
             qPrintable(QStringLiteral("%1 and %2").arg(reached[0]).arg(reached[1])));
}

QTEST_MAIN(TestOwnSetEdit)
#include "tst_ownsetedit.moc"
