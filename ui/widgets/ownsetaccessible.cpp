/*
 * Presents an OwnSetEdit to assistive technology as an editable text field. One object answers for
 * the widget, for its text and for its editing, and it keeps no copy of the text or the selection.
 * Queries read the widget at the moment of the call, and changes go through its SetCaret and
 * Insert. Offsets are plain indexes into the field's text, and only points and rectangles need
 * converting, between screen and widget coordinates.
 */
#include "ownsetaccessible.h"
#include "ownsetedit.h"

#include "accessiblefactory.h"

#include <algorithm>
#include <QAccessibleWidget>

namespace {

class OwnSetAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit OwnSetAccessible(OwnSetEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a void pointer and casts it to the interface it asked for, so the cast
        // to that exact base has to happen here: with several bases, their addresses within the
        // object differ.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Edit()->Text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // Both ends are already 0, so asking for a selection that does not exist yields an empty
        // range.
        if (index != 0 || !Edit()->HasSelection())
            return;
        const auto [from, to] = Edit()->Selection();
        *start = static_cast<int>(from);
        *end = static_cast<int>(to);
    }
    int selectionCount() const override { return Edit()->HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        // Setting the caret where it already stands, without keeping the anchor, drops the
        // selection and moves nothing.
        if (index == 0)
            Edit()->SetCaret(Edit()->Caret());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        // The first call places the anchor, the second moves only the caret, so the order decides
        // which end the caret is on: with start 5 and end 2 it stands at 2, before the anchor.
        Edit()->SetCaret(start);
        Edit()->SetCaret(end, true);
    }
    int cursorPosition() const override { return static_cast<int>(Edit()->Caret()); }
    void setCursorPosition(int position) override { Edit()->SetCaret(position); }
    QString text(int start, int end) const override
    {
        const QString& text = Edit()->Text();
        // `start` is clamped first because it is the lower bound for `end`. In a text of 5
        // characters (3, 1) becomes (3, 3), an empty string, and (2, 99) becomes (2, 5).
        start = std::clamp(start, 0, characterCount());
        end = std::clamp(end, start, characterCount());
        return text.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->Text().size()); }
    QRect characterRect(int offset) const override
    {
        // A null rectangle means the character is out of sight, and it is passed on without being
        // given a place on the screen.
        const QRect rect = Edit()->CharacterRect(offset);
        return rect.isNull() ? rect : QRect(Edit()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Edit()->mapFromGlobal(point);
        // Without this check a point outside the field would still get the nearest offset in
        // sight.
        if (!Edit()->rect().contains(local))
            return -1;
        return static_cast<int>(Edit()->OffsetAt(local));
    }
    void scrollToSubstring(int start, int) override { Edit()->SetCaret(start); }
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
        // deleteText arrives here with an empty text and insertText with an empty range. Insert
        // takes no position, so the range is first made the selection.
        Edit()->SetCaret(start);
        Edit()->SetCaret(end, true);
        Edit()->Insert(text);
    }

private:
    // The constructor accepts only an OwnSetEdit, which is what makes this cast valid.
    OwnSetEdit* Edit() const { return static_cast<OwnSetEdit*>(widget()); }
};

} // namespace

void InstallOwnSetAccessible()
{
    InstallAccessible<OwnSetEdit, OwnSetAccessible>();
}
