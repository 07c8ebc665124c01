#pragma once

#include <QComboBox>

// An editable box of presets that completes typed text from them: once the text is the start of
// a preset (letter case aside), the rest of the first such preset follows the typed characters,
// selected, so that typing on replaces it. It takes only printable characters that Windows-1251 can
// hold.
class PresetComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PresetComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Complete();
};
