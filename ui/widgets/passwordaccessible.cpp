#include "passwordaccessible.h"
#include "passwordfield.h"

#include "accessiblefactory.h"
#include "editabletextaccessible.h"

#include <algorithm>
#include <QFontMetrics>

namespace {

class PasswordAccessible : public EditableTextAccessible
{
public:
    explicit PasswordAccessible(PasswordField* field) : EditableTextAccessible(field) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Shown();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Field()->isReadOnly();
        state.readOnly = Field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !Field()->hasSelectedText())
            return;
        *start = Field()->selectionStart();
        *end = *start + Field()->selectionLength();
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            Field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            Field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        start = std::clamp(start, 0, characterCount());
        end = std::clamp(end, start, characterCount());
        return Shown().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(Field()->font());
        const QRect area = TextArea();
        // The field scrolls by pixels and keeps where to itself; a click turns from one
        // position to the next at the middle of a character, which tells where one near the left
        // edge lies, and the rest follows by advances.
        const int near =
            std::min(Field()->cursorPositionAt(area.topLeft()), static_cast<int>(shown.size()) - 1);
        int low = area.left() - 2 * metrics.maxWidth();
        int high = area.right() + 1;
        while (low < high) {
            const int x = low + (high - low) / 2;
            if (Field()->cursorPositionAt(QPoint(x, area.center().y())) > near)
                high = x;
            else
                low = x + 1;
        }
        const int nearLeft = low - metrics.horizontalAdvance(shown.mid(near, 1)) / 2;
        const int left =
            offset >= near ? nearLeft + metrics.horizontalAdvance(shown.mid(near, offset - near))
                           : nearLeft - metrics.horizontalAdvance(shown.mid(offset, near - offset));
        const QRect rect(left, area.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                         area.height());
        return QRect(Field()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Field()->mapFromGlobal(point);
        if (!Field()->rect().contains(local))
            return -1;
        // A click goes to the nearest boundary; the character under the point is the one after
        // it or, on the right half of a character, the one before.
        const int boundary = Field()->cursorPositionAt(local);
        if (boundary > 0 && point.x() < characterRect(boundary).left())
            return boundary - 1;
        return std::min(boundary, characterCount() - 1);
    }
    void scrollToSubstring(int start, int) override { Field()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override
    {
        // Plain text: one run without attributes, which holds the end too.
        *start = 0;
        *end = std::max(offset, characterCount());
        return QString();
    }

    // Editable text, as the user's own edits: each one a step of undo.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        if (Field()->isReadOnly())
            return;
        Field()->setSelection(start, end - start);
        Field()->insert(text);
    }

private:
    PasswordField* Field() const { return static_cast<PasswordField*>(widget()); }
    // What the field shows, so that a field that hides its text never tells it.
    QString Shown() const { return Field()->displayText(); }
    QRect TextArea() const
    {
        const QMargins margins = Field()->textMargins();
        return Field()->contentsRect().marginsRemoved(margins).adjusted(2, 1, -2, -1);
    }
};

} // namespace

void InstallPasswordAccessible()
{
    InstallAccessible<PasswordField, PasswordAccessible>();
}
