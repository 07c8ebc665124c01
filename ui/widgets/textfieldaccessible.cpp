/*
 * Presents ListMemo and OwnSetEdit to Qt's accessibility layer as editable texts. A shared base
 * class turns the offsets a screen reader passes into the model's positions, acts on the field's
 * TextControl, and turns positions back into offsets for its answers. The derived classes supply
 * the control and replace the widget's default name or value where needed. No text, caret or child
 * list is stored here: queries read the widget afresh, and edits go through the same control.
 */
#include "textfieldaccessible.h"

#include "accessiblefactory.h"
#include "editabletextaccessible.h"
#include "listmemo.h"
#include "ownsetedit.h"
#include "windowtext.h"

#include <algorithm>
#include <QScrollBar>

namespace {

// A field edited through a TextControl. Offsets are those of the text with '\n' between lines, as
// screen readers count them.
class TextFieldAccessible : public EditableTextAccessible
{
public:
    explicit TextFieldAccessible(QWidget* field) : EditableTextAccessible(field) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = View().MultiLine();
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // There is at most one selection, at index 0. For another index, or when nothing is
        // selected, both outputs keep the 0 set above.
        const auto [from, to] = Control().Selection();
        if (index != 0 || from == to)
            return;
        *start = Offset(from);
        *end = Offset(to);
    }
    int selectionCount() const override { return Control().HasSelection() ? 1 : 0; }
    // With only one selection to hold, adding one replaces whatever was selected before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        // Setting the caret where it already stands drops the selection without moving the caret.
        if (index == 0)
            Control().SetCaret(Control().Caret());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        // The first call fixes one end of the selection, the second stretches it to the other, so
        // the caret finishes at `end`. Swapped, they would leave it at `start`.
        Control().SetCaret(PositionOf(start));
        Control().SetCaret(PositionOf(end), true);
    }
    int cursorPosition() const override { return Offset(Control().Caret()); }
    void setCursorPosition(int position) override { Control().SetCaret(PositionOf(position)); }
    QString text(int start, int end) const override
    {
        // A reversed range becomes an empty one: text(5, 2) asks for what lies between 5 and 5.
        return Model().Between(PositionOf(start), PositionOf(std::max(start, end)));
    }
    // The end position's offset is the length, line breaks included: lines "ab" and "cd" give 5.
    int characterCount() const override { return Offset(Model().End()); }
    QRect characterRect(int offset) const override
    {
        // The view answers in the surface's coordinates, while Qt wants the screen's. A null
        // rectangle is passed on unmapped, since mapping would give it a position that looks real.
        const QRect rect = View().CharacterRect(PositionOf(offset));
        return rect.isNull() ? rect
                             : QRect(View().Surface()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View().Surface()->mapFromGlobal(point);
        // Tested before PositionAt is asked, so a point outside the surface gives -1 and not some
        // position in the text.
        if (!View().Surface()->rect().contains(local))
            return -1;
        return Offset(View().PositionAt(local));
    }
    // This works by moving the caret to `start`, so a selection is given up; the substring's end
    // plays no part.
    void scrollToSubstring(int start, int) override { Control().SetCaret(PositionOf(start)); }
    QString attributes(int offset, int* start, int* end) const override
    {
        // Plain text: one run without attributes.
        *start = 0;
        *end = std::max(offset, characterCount());
        return QString();
    }

    // Editable text, each change one step of undo.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        // Selecting the range first makes Insert put the text in its place. With start equal to
        // end nothing is selected and the text goes in at the caret, which is how insertText uses
        // it; deleteText passes an empty text instead.
        Control().SetCaret(PositionOf(start));
        Control().SetCaret(PositionOf(end), true);
        Control().Insert(text);
    }

protected:
    virtual TextControl& Control() const = 0;
    const TextModel& Model() const { return Control().Model(); }
    const TextView& View() const { return Control().View(); }
    int Offset(TextPosition p) const { return static_cast<int>(Model().OffsetOf(p)); }
    TextPosition PositionOf(int offset) const { return Model().PositionOf(offset); }
};

class MemoAccessible : public TextFieldAccessible
{
public:
    explicit MemoAccessible(ListMemo* memo) : TextFieldAccessible(memo) {}

    QString text(QAccessible::Text type) const override
    {
        // A name set on the widget wins; the built-in one only fills in for an empty name.
        if (type == QAccessible::Name && Memo()->accessibleName().isEmpty())
            return Words(WindowText::PasswordList);
        return QAccessibleWidget::text(type);
    }
    using TextFieldAccessible::text;

    // The viewport is where the text is painted, not a thing of its own: it is left out of the
    // tree, so that it neither claims the memo's focus nor is found under the pointer in its
    // place. The scroll bars stay.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // Taken once, so that the bounds check and the lookup see the same list.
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
        // x and y are screen coordinates, so each child's rectangle is mapped to the screen first.
        // Over the text itself no child matches, and null leaves the memo as the thing found.
        for (QWidget* child : Children())
            if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

private:
    ListMemo* Memo() const { return static_cast<ListMemo*>(widget()); }
    TextControl& Control() const override { return Memo()->Control(); }
    // The memo's visible child widgets but the viewport: the scroll bars' containers.
    QList<QWidget*> Children() const
    {
        QList<QWidget*> children;
        for (QObject* object : Memo()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Hidden scroll bars drop out, so indices and the count can change as they come and
            // go. Child windows such as popups are not part of the memo's area.
            if (child && child != Memo()->viewport() && child->isVisible() && !child->isWindow())
                children.append(child);
        }
        return children;
    }
};

class OwnSetAccessible : public TextFieldAccessible
{
public:
    explicit OwnSetAccessible(OwnSetEdit* edit) : TextFieldAccessible(edit) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Edit()->Text();
        return QAccessibleWidget::text(type);
    }
    using TextFieldAccessible::text;

private:
    OwnSetEdit* Edit() const { return static_cast<OwnSetEdit*>(widget()); }
    TextControl& Control() const override { return Edit()->Control(); }
};

} // namespace

void InstallTextFieldAccessibles()
{
    InstallAccessible<ListMemo, MemoAccessible>();
    InstallAccessible<OwnSetEdit, OwnSetAccessible>();
}
