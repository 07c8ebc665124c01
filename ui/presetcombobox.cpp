#include "presetcombobox.h"

#include "accessiblefactory.h"
#include "ownsetedit.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Qt's combo box takes its accessible name from the text it shows, so a screen reader would
// announce "ABC…XYZ combo box" for the own set; this one keeps its name, is editable, and gives
// the field's text as its value. Its parts are the drop-down list and the text field.
class PresetComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit PresetComboBoxAccessible(PresetComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->Text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override { return 2; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1)
            return QAccessible::queryAccessibleInterface(Box()->Editor());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child->object() == Box()->view())
            return 0;
        if (child->object() == Box()->Editor())
            return 1;
        return -1;
    }

    // The box is the focus proxy of its text field; the field is where the caret is.
    QAccessibleInterface* focusChild() const override
    {
        return Box()->hasFocus() ? child(1) : nullptr;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction())
            return QAccessibleWidget::doAction(actionName);
        if (!Box()->isEnabled())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

private:
    PresetComboBox* Box() const { return static_cast<PresetComboBox*>(widget()); }
};

} // namespace

void InstallPresetComboBoxAccessible()
{
    InstallAccessible<PresetComboBox, PresetComboBoxAccessible>();
}

PresetComboBox::PresetComboBox(QWidget* parent) : QComboBox(parent), m_edit(new OwnSetEdit(this))
{
    setMaxVisibleItems(6);
    setFocusProxy(m_edit);
    PlaceEditor();
    connect(this, &QComboBox::activated, this, &PresetComboBox::Picked);
    connect(m_edit, &OwnSetEdit::typed, this, &PresetComboBox::Complete);
}

const QString& PresetComboBox::Text() const
{
    return m_edit->Text();
}

void PresetComboBox::SetText(const QString& text)
{
    m_edit->SetText(text);
}

QStyleOptionComboBox PresetComboBox::EditableOption() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.editable = true;
    option.currentText.clear();
    option.currentIcon = QIcon();
    return option;
}

void PresetComboBox::PlaceEditor()
{
    const QStyleOptionComboBox option = EditableOption();
    m_edit->setGeometry(
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void PresetComboBox::paintEvent(QPaintEvent*)
{
    // The frame and the arrow of an editable box; the field paints the text.
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ComboBox, EditableOption());
}

void PresetComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    PlaceEditor();
}

void PresetComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        PlaceEditor();
}

void PresetComboBox::keyPressEvent(QKeyEvent* event)
{
    // Keys sent to the box itself are its field's first, as they are in an editable box; called
    // directly, so that a key the field leaves does not come back here.
    static_cast<QObject*>(m_edit)->event(event);
    if (event->isAccepted())
        return;
    // Of what the field leaves, the box takes only stepping through its presets and opening the
    // list. A box without a field would also pick the preset that starts with a letter typed
    // with Ctrl; here that would replace the own set behind the user's back.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
        QComboBox::keyPressEvent(event);
        break;
    default:
        event->ignore();
    }
}

void PresetComboBox::mousePressEvent(QMouseEvent* event)
{
    // Only the arrow opens the list, as in an editable box; the frame around the field does not.
    const QStyleOptionComboBox option = EditableOption();
    if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, event->position().toPoint(),
                                       this) == QStyle::SC_ComboBoxArrow)
        QComboBox::mousePressEvent(event);
    else
        event->accept();
}

void PresetComboBox::Picked(int index)
{
    // As in Windows' own boxes, the picked preset stands selected, to be typed over.
    m_edit->SetText(itemText(index));
    m_edit->SelectAllToTypeOver();
}

void PresetComboBox::Complete()
{
    const QString& text = m_edit->Text();
    if (text.isEmpty())
        return;
    for (int i = 0; i < count(); ++i) {
        const QString preset = itemText(i);
        if (!preset.startsWith(text, Qt::CaseInsensitive))
            continue;
        if (preset.size() > text.size())
            m_edit->AppendSelected(preset.mid(text.size()));
        return;
    }
}
