#include "presetcombobox.h"

#include "cp1251.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

// Drops what Windows-1251 cannot hold, typed or pasted, instead of refusing the whole edit.
class Cp1251Validator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const QString kept = Cp1251::KeepEncodable(input);
        if (kept.size() != input.size()) {
            pos -= static_cast<int>(input.first(pos).size() -
                                    Cp1251::KeepEncodable(input.first(pos)).size());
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
    lineEdit()->setValidator(new Cp1251Validator(this));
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
