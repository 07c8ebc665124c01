/*
 * Implements an integer field that edits free text and keeps no separate number. Value() parses
 * the line edit's text on each call, while steps and loss of focus both go through ClampText,
 * which rewrites the text only when needed. Key presses are filtered before the base class sees
 * them.
 */
#include "spinedit.h"

#include "numberfield.h"

#include <algorithm>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

int SpinEdit::Value() const
{
    return ReadNumberField(lineEdit()->text(), m_minimum);
}

void SpinEdit::setValue(int value)
{
    // std::clamp requires m_minimum <= m_maximum, so the range must be in order before this call.
    lineEdit()->setText(QString::number(std::clamp(value, m_minimum, m_maximum)));
}

QValidator::State SpinEdit::validate(QString&, int&) const
{
    // Accepting everything keeps the base class from refusing or correcting pasted text.
    return QValidator::Acceptable;
}

void SpinEdit::stepBy(int steps)
{
    ClampText(steps);
    selectAll();
}

void SpinEdit::ClampText(qint64 delta)
{
    const std::optional<std::int32_t> value = ParseNumberField(lineEdit()->text());
    if (!value)
        return;
    // Leaving the field keeps a number in range as it was written ("$14", " 12"); only a step
    // or a number out of range writes it anew.
    if (delta == 0 && *value >= m_minimum && *value <= m_maximum)
        return;
    // The sum is 64-bit, so a step from 2147483647 is clamped instead of overflowing int.
    const qint64 next = std::clamp<qint64>(*value + delta, m_minimum, m_maximum);
    const QString text = QString::number(next);
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
}

bool SpinEdit::IsTypable(const QString& text) const
{
    const QString separator = locale().decimalPoint();
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        return c.isDigit() || c == u'+' || c == u'-' || separator.contains(c);
    });
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The field steps by one, on Up and Down and its arrow buttons only.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Backspace and similar keys carry control characters or no text, so they pass on to the base
    // class.
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (printable && !shortcut && !IsTypable(text)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    ClampText(0);
    QAbstractSpinBox::focusOutEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    // Left to the parent, so that scrolling over the field does not change its number.
    event->ignore();
}
