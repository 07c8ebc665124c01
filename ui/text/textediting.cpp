/*
 * Finds cursor places in long lines, filters what a key types, runs the caret's blink and builds
 * the edit menu. Both cursor searches lay out a slice of the line and add the slice's start back
 * to the answer. Only the blink holds state, a timer and a shown flag; its owner passes timer ids
 * to Toggled and repaints when that returns true.
 */
#include "textediting.h"
#include "windowtext.h"

#include <algorithm>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimerEvent>

namespace {

// Characters of context either side of the place that a move looks at first.
constexpr qsizetype Reach = 1024;

} // namespace

qsizetype PreviousCursorPlace(QStringView line, qsizetype p, bool word)
{
    if (p == 0)
        return 0;
    // A word longer than the look widens it.
    const qsizetype end = std::min(line.size(), p + 16);
    for (qsizetype reach = Reach;; reach *= 4) {
        const qsizetype start = std::max<qsizetype>(0, p - reach);
        QTextLayout layout(line.sliced(start, end - start).toString());
        const qsizetype to =
            start + layout.previousCursorPosition(static_cast<int>(p - start),
                                                  word ? QTextLayout::SkipWords
                                                       : QTextLayout::SkipCharacters);
        // An answer at the slice's start may be only the cut, so it counts only where the line
        // itself starts there. With p at 5000 the first slice starts at 3976; an answer of 3976
        // widens the reach to 4096 and moves the start to 904.
        if (to > start || start == 0)
            return to;
    }
}

qsizetype NextCursorPlace(QStringView line, qsizetype p, bool word)
{
    if (p >= line.size())
        return line.size();
    const qsizetype start = std::max<qsizetype>(0, p - 16);
    for (qsizetype reach = Reach;; reach *= 4) {
        const qsizetype end = std::min(line.size(), p + reach);
        QTextLayout layout(line.sliced(start, end - start).toString());
        const qsizetype to = start + layout.nextCursorPosition(static_cast<int>(p - start),
                                                               word ? QTextLayout::SkipWords
                                                                    : QTextLayout::SkipCharacters);
        // Likewise an answer at the slice's end counts only at the line's own end.
        if (to < end || end == line.size())
            return to;
    }
}

QString TypedText(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    const QString text = event->text();
    // By whole characters: an emoji comes as two UTF-16 units, neither printable alone.
    const QList<uint> characters = text.toUcs4();
    // One unprintable character rejects the whole text, so Backspace and Enter give nothing.
    if (command || !std::all_of(characters.begin(), characters.end(),
                                [](uint c) { return QChar::isPrint(char32_t(c)); }))
        return QString();
    return text;
}

void CaretBlink::Restart(QObject* owner, bool focused)
{
    if (!focused)
        return;
    m_shown = true;
    // The flash time covers on and off together: 1000 ms toggles every 500. At zero or less the
    // timer stops and the caret stays shown.
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (period > 0)
        m_timer.start(period, owner);
    else
        m_timer.stop();
}

void CaretBlink::Stop()
{
    m_timer.stop();
    m_shown = false;
}

bool CaretBlink::Toggled(int timerId)
{
    // False leaves another timer's event to the caller.
    if (timerId != m_timer.timerId())
        return false;
    m_shown = !m_shown;
    return true;
}

QMenu* CreateEditMenu(QWidget* parent, const EditMenuActions& actions)
{
    auto* menu = new QMenu(parent);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled,
                   const std::function<void()>& action) {
        // The item keeps its own copy of the function, so `actions` may be gone when it is picked;
        // what the function captures must still exist.
        QAction* item = menu->addAction(text, action);
        item->setShortcut(key);
        item->setEnabled(enabled);
    };
    // Read once, so Paste does not follow later clipboard changes while the menu is open.
    const bool pasteable = !QGuiApplication::clipboard()->text().isEmpty();
    add(Words(WindowText::Undo), QKeySequence::Undo, actions.CanUndo, actions.Undo);
    add(Words(WindowText::Redo), QKeySequence::Redo, actions.CanRedo, actions.Redo);
    menu->addSeparator();
    add(Words(WindowText::Cut), QKeySequence::Cut, actions.HasSelection, actions.Cut);
    add(Words(WindowText::Copy), QKeySequence::Copy, actions.HasSelection, actions.Copy);
    add(Words(WindowText::Paste), QKeySequence::Paste, pasteable, actions.Paste);
    add(Words(WindowText::Delete), QKeySequence::Delete, actions.HasSelection, actions.Delete);
    menu->addSeparator();
    add(Words(WindowText::SelectAll), QKeySequence::SelectAll, actions.HasText, actions.SelectAll);
    return menu;
}
