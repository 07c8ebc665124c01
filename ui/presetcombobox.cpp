#include "presetcombobox.h"

#include "cp1251.h"

#include <limits>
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

} // namespace

PresetComboBox::PresetComboBox(QWidget* parent) : QComboBox(parent)
{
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
