#include "cp1251.h"
#include "listmemo.h"
#include "look.h"
#include "ownsetedit.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

// Both text fields are the program's own, for speed at millions of characters; where they have no
// reason to differ, they behave as Qt's own fields do. The same random keys are played into each
// field and into a QLineEdit or a QPlainTextEdit beside it, and text, caret and selection are
// compared after every step. Qt binds the keys offscreen as Windows does, the habits the windows
// were designed for.
class TestAgainstQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listAsAPlainTextEdit_data();
    void listAsAPlainTextEdit();
    void ownSetAsALineEdit_data();
    void ownSetAsALineEdit();
};

namespace {

// A step: a key with its modifiers, or typed text.
struct Step
{
    QString Name;
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
};

// Where the program's fields differ from Qt's on purpose, and so are not played.
// - The own set holds only what can be a password character (Windows-1251, no control
//   characters): only such characters are typed into it.
// - Up, Down and Enter in the own set are its box's (the presets' list, the window's button).
// - Word moves and word deletions follow Windows' edit controls (a word and the spaces after
//   it), not Qt's boundaries, and so are left out.
// - Undo and redo are compared as one step back and forth: how much one step takes back differs
//   (Qt's fields merge typed text their own way), what a redo gives back may not. Only in the
//   list: QLineEdit's redo after typing over a selection does not give back what its undo took,
//   and can leave its cursor at -1.
// - Left and Right with a selection end it at its edge in both fields, as Windows' edit controls
//   and QPlainTextEdit do; QLineEdit moves a character on from its cursor. In the own set they
//   are played only without a selection.
// - Up and Down on the first or last line leave the caret where it is, as in Windows' edit
//   controls; Qt's field goes to the start or end of its text. They are played only where there
//   is a line to go to, and only in text of the first plane, where one monospaced font draws both
//   fields alike.
// - A paste with nothing on the clipboard changes nothing, as in Windows' edit controls; Qt's
//   field takes the selection away. It is played only with something on the clipboard.
const QStringList Typed = {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("5"),
                           QStringLiteral(" "), QStringLiteral("ж"), QStringLiteral("Ё"),
                           QStringLiteral("-")};
const QStringList TypedBeyondWindows1251 = {QStringLiteral("😀"), QStringLiteral("🔑"),
                                            QStringLiteral("λ")};

QList<Step> Steps(bool multiLine)
{
    QList<Step> steps;
    for (const QString& text : Typed)
        steps.append({QStringLiteral("type ") + text, Qt::Key_unknown, {}, text});
    if (multiLine)
        for (const QString& text : TypedBeyondWindows1251)
            steps.append({QStringLiteral("type ") + text, Qt::Key_unknown, {}, text});
    const struct
    {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool MultiLineOnly;
    } keys[] = {
        {"Left", Qt::Key_Left, {}, false},
        {"Right", Qt::Key_Right, {}, false},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, false},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, false},
        {"Home", Qt::Key_Home, {}, false},
        {"End", Qt::Key_End, {}, false},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, false},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier, false},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, true},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true},
        {"Backspace", Qt::Key_Backspace, {}, false},
        {"Delete", Qt::Key_Delete, {}, false},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, false},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, false},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, false},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, false},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, false},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, false},
        {"Enter", Qt::Key_Return, {}, true},
        {"Up", Qt::Key_Up, {}, true},
        {"Down", Qt::Key_Down, {}, true},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, true},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, true},
    };
    for (const auto& key : keys)
        if (multiLine || !key.MultiLineOnly)
            steps.append({QString::fromLatin1(key.Name), key.Key, key.Modifiers, {}});
    return steps;
}

// One step back and forth, by each of the keys that undo and redo.
const QList<QList<Step>> UndoRedo = {
    {{"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, {}},
     {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, {}}},
    {{"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, {}},
     {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}}},
};

void Play(QWidget* widget, const Step& step)
{
    if (!step.Text.isEmpty())
        QTest::sendKeyEvent(QTest::Click, widget, step.Key, step.Text, step.Modifiers);
    else
        QTest::keyClick(widget, step.Key, step.Modifiers);
}

// What a field shows: its text, caret and the other end of its selection, as offsets.
struct State
{
    QString Text;
    qint64 Caret;
    qint64 Anchor;
    friend bool operator==(const State&, const State&) = default;
};

QString Describe(const State& s)
{
    return QStringLiteral("%1 caret %2 anchor %3").arg(s.Text).arg(s.Caret).arg(s.Anchor);
}

State Of(const QPlainTextEdit* edit)
{
    const QTextCursor cursor = edit->textCursor();
    return {edit->toPlainText(), cursor.position(), cursor.anchor()};
}

State Of(const QLineEdit* edit)
{
    const qint64 caret = edit->cursorPosition();
    qint64 anchor = caret;
    if (edit->selectionStart() >= 0 && edit->selectionLength() > 0)
        anchor = caret == edit->selectionStart() ? edit->selectionEnd() : edit->selectionStart();
    return {edit->text(), caret, anchor};
}

State Of(const ListMemo* memo)
{
    const TextControl& control = memo->Control();
    return {memo->Text(), control.Model().OffsetOf(control.Caret()),
            control.Model().OffsetOf(control.Anchor())};
}

State Of(const OwnSetEdit* edit)
{
    return {edit->Text(), edit->Caret(), edit->Anchor()};
}

// Plays `count` random steps into both fields, each step into one and then the other, and fails
// at the first step after which they differ, naming the steps that led there.
template <typename Ours, typename Theirs>
void Compare(Ours* ours, Theirs* theirs, bool multiLine, quint32 seed, int count)
{
    QRandomGenerator random(seed);
    const QList<Step> steps = Steps(multiLine);
    QStringList played;
    auto play = [&](const Step& step, bool compare = true) {
        played << step.Name;
        Play(ours, step);
        Play(theirs, step);
        if (!compare)
            return;
        const State a = Of(ours);
        const State b = Of(theirs);
        QVERIFY2(a == b,
                 qPrintable(played.join(QStringLiteral(", ")) + QStringLiteral("\n   ours:  ") +
                            Describe(a) + QStringLiteral("\n   Qt's:  ") + Describe(b)));
    };
    for (int i = 0; i < count; ++i) {
        if (multiLine && random.bounded(8) == 0) {
            const QList<Step>& pair = UndoRedo[random.bounded(UndoRedo.size())];
            play(pair[0], false);
            play(pair[1]);
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        const Step& step = steps[random.bounded(steps.size())];
        const bool paste = (step.Key == Qt::Key_V && step.Modifiers == Qt::ControlModifier) ||
                           (step.Key == Qt::Key_Insert && step.Modifiers == Qt::ShiftModifier);
        if (paste && QApplication::clipboard()->text().isEmpty())
            continue;
        const State now = Of(ours);
        if (!multiLine && step.Modifiers == Qt::NoModifier &&
            (step.Key == Qt::Key_Left || step.Key == Qt::Key_Right) && now.Caret != now.Anchor)
            continue;
        if (step.Key == Qt::Key_Up || step.Key == Qt::Key_Down) {
            const State now = Of(theirs);
            const bool firstLine = !now.Text.first(now.Caret).contains(u'\n');
            const bool lastLine = !now.Text.sliced(now.Caret).contains(u'\n');
            const bool wide = std::any_of(now.Text.begin(), now.Text.end(),
                                          [](QChar c) { return c.isSurrogate(); });
            if (wide || (step.Key == Qt::Key_Up ? firstLine : lastLine))
                continue;
        }
        play(step);
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace

void TestAgainstQt::initTestCase()
{
    ApplyClassicLook();
}

void TestAgainstQt::listAsAPlainTextEdit_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestAgainstQt::listAsAPlainTextEdit()
{
    QFETCH(quint32, seed);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* memo = new ListMemo;
    auto* edit = new QPlainTextEdit;
    // One monospaced font, wide enough that no line wraps: a move between lines keeps to the
    // same column in both.
    const QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
    memo->setFont(mono);
    edit->setFont(mono);
    layout->addWidget(memo);
    layout->addWidget(edit);
    window.resize(3000, 300);
    window.show();
    QApplication::clipboard()->clear();
    Compare(memo, edit, true, seed, 120);
}

void TestAgainstQt::ownSetAsALineEdit_data()
{
    listAsAPlainTextEdit_data();
}

void TestAgainstQt::ownSetAsALineEdit()
{
    QFETCH(quint32, seed);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new OwnSetEdit;
    field->SetCharacterFilter(&Cp1251::KeepPasswordCharacters);
    auto* edit = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(edit);
    window.resize(400, 40);
    window.show();
    QApplication::clipboard()->clear();
    Compare(field, edit, false, seed, 120);
}

QTEST_MAIN(TestAgainstQt)
#include "tst_againstqt.moc"
