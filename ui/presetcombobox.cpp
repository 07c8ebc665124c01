#include "presetcombobox.h"

#include "cp1251.h"

#include <limits>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

// What can be a password character: composed, within Windows-1251, and no control character.
QString PasswordCharacters(QStringView text)
{
    QString kept = Cp1251::KeepEncodable(Cp1251::Composed(text));
    kept.removeIf(Cp1251::IsControl);
    return kept;
}

// Drops what cannot be a password character, typed or pasted, instead of refusing the whole edit.
class PasswordCharacterValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const QString kept = PasswordCharacters(input);
        if (kept != input) {
            pos = static_cast<int>(PasswordCharacters(QStringView(input).first(pos)).size());
            input = kept;
        }
        return Acceptable;
    }
};

// Qt's editable combo box takes its accessible name from the text it holds, so a screen reader
// would announce "ABC…XYZ editable combo box" for the own set; this one keeps its name and gives
// the text as its value. Its parts are Qt's: the drop-down list and the text field.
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
            return Box()->currentText();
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
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child->object() == Box()->view())
            return 0;
        if (child->object() == Box()->lineEdit())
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

QAccessibleInterface* PresetComboBoxAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("PresetComboBox") && object && object->isWidgetType())
        return new PresetComboBoxAccessible(static_cast<PresetComboBox*>(object));
    return nullptr;
}

} // namespace

PresetComboBox::PresetComboBox(QWidget* parent) : QComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PresetComboBoxAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(6);
    lineEdit()->setValidator(new PasswordCharacterValidator(this));
    // An own set may be long; a line edit would silently cut it at 32767 characters.
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
}

void PresetComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    QComboBox::keyPressEvent(event);
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!typed.isEmpty() && typed.at(0).isPrint() && !shortcut)
        Complete();
}

void PresetComboBox::Complete()
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    for (int i = 0; i < count(); ++i) {
        const QString preset = itemText(i);
        if (!preset.startsWith(text, Qt::CaseInsensitive))
            continue;
        if (preset.size() > text.size()) {
            edit->setText(text + preset.mid(text.size()));
            edit->setSelection(static_cast<int>(text.size()),
                               static_cast<int>(preset.size() - text.size()));
        }
        return;
    }
}
