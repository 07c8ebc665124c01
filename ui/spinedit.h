#pragma once

#include <QAbstractSpinBox>

// An integer field whose text may hold anything: typing is limited to what a number needs, but
// pasted text goes in as it is. The text is pulled into range only when the field loses the focus
// or is stepped, and only when it reads as a number; leaving the field rewrites only a number out
// of range. Until then Value() is the text as typed, range or not, and an unreadable text reads as
// the minimum.
class SpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ Minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ Maximum WRITE setMaximum)
    Q_PROPERTY(int value READ Value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    void setMinimum(int minimum) { m_minimum = minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }

    int Value() const;
    void setValue(int value);

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsTypable(const QString& text) const;
    void ClampText(qint64 delta);

    int m_minimum = 0;
    int m_maximum = 100;
};
