/*
 * Presents a ListMemo to assistive technology as one editable field of many lines, with its scroll
 * bars as children. Offsets coming in pass through PositionOf() and places going out through
 * Offset(), both answered by the memo's text, so reading, selecting and editing count alike. Edits
 * select a range in the memo and insert over it; no text or selection is kept here. A memo gets
 * this interface only once InstallMemoAccessible() has run.
 */
#include "memoaccessible.h"
#include "listmemo.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

// Offsets are those of the text with '\n' between lines, as screen readers count them.
class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    explicit MemoAccessible(ListMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a separate base with its own address, and the result is a bare
        // pointer, so the cast must pick the right base before the type is lost.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // A name given to the widget wins; this one serves a memo that has none.
        if (type == QAccessible::Name && Memo()->accessibleName().isEmpty())
            return QStringLiteral("Список паролей");
        return QAccessibleWidget::text(type);
    }

    // The viewport is where the text is painted, not a thing of its own: it is left out of the
    // tree, so that it neither claims the memo's focus nor is found under the pointer in its
    // place. The scroll bars stay.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is made anew at each call, so an index holds only while the same children are
        // visible. One out of range gives null.
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(Children().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, so each child's rectangle is moved there too. Null
        // means that no child is at the point.
        for (QWidget* child : Children())
            if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // An empty selection, or any index but 0, leaves both offsets at 0.
        const auto [from, to] = Memo()->Selection();
        if (index != 0 || from == to)
            return;
        *start = Offset(from);
        *end = Offset(to);
    }
    int selectionCount() const override { return Memo()->Caret() == Memo()->Anchor() ? 0 : 1; }
    // There is at most one selection, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        // Putting the caret where it already is, without extending, drops the selection and leaves
        // the caret in place.
        if (index == 0)
            Memo()->SetCaret(Memo()->Caret());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        // The first call sets the anchor and the second extends from it, so the caret ends up at
        // `end`. In the other order it would be at `start`.
        Memo()->SetCaret(PositionOf(start));
        Memo()->SetCaret(PositionOf(end), true);
    }
    int cursorPosition() const override { return Offset(Memo()->Caret()); }
    void setCursorPosition(int position) override { Memo()->SetCaret(PositionOf(position)); }
    QString text(int start, int end) const override
    {
        // An end before the start is read as an empty range: 5 to 2 becomes 5 to 5.
        return Memo()->Content().Between(PositionOf(start), PositionOf(std::max(start, end)));
    }
    int characterCount() const override
    {
        const MemoText& text = Memo()->Content();
        // Characters() leaves line breaks out, and each counts one here: "ab" and "cd" on two
        // lines give 4 + 2 - 1 = 5. The memo's own CharacterCount() counts two for each break.
        return static_cast<int>(text.Characters() + text.LineCount() - 1);
    }
    QRect characterRect(int offset) const override
    {
        const QRect rect = Memo()->CharacterRect(PositionOf(offset));
        return QRect(Memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Memo()->viewport()->mapFromGlobal(point);
        // A point on the frame or a scroll bar is not in the text; without this check it would get
        // the nearest place.
        if (!Memo()->viewport()->rect().contains(local))
            return -1;
        return Offset(Memo()->PositionAt(local));
    }
    // Goes by way of the caret, which moves to the start and gives up the selection; the end is
    // not used.
    void scrollToSubstring(int start, int) override { Memo()->SetCaret(PositionOf(start)); }
    QString attributes(int offset, int* start, int* end) const override
    {
        // Plain text: one run without attributes.
        *start = 0;
        *end = std::max(offset, characterCount());
        return QString();
    }

    // Editable text, each change one step of undo.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    // An insertion replaces the empty range at the offset.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        // Selects the range, so that the inserted text takes its place; an empty text just deletes
        // it.
        Memo()->SetCaret(PositionOf(start));
        Memo()->SetCaret(PositionOf(end), true);
        Memo()->InsertText(text);
    }

private:
    // The cast holds because the factory makes this interface for a ListMemo only.
    ListMemo* Memo() const { return static_cast<ListMemo*>(widget()); }
    // The memo's visible child widgets but the viewport: the scroll bars' containers.
    QList<QWidget*> Children() const
    {
        QList<QWidget*> children;
        for (QObject* object : Memo()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Hidden scroll bars are left out, and so are children that are windows of their own,
            // which are not inside the memo.
            if (child && child != Memo()->viewport() && child->isVisible() && !child->isWindow())
                children.append(child);
        }
        return children;
    }
    int Offset(MemoPosition p) const { return static_cast<int>(Memo()->Content().OffsetOf(p)); }
    MemoPosition PositionOf(int offset) const { return Memo()->Content().PositionOf(offset); }
};

} // namespace

void InstallMemoAccessible()
{
    InstallAccessible<ListMemo, MemoAccessible>();
}
