#pragma once

#include <QComboBox>

class OwnSetEdit;

// The own set's box: a text field (OwnSetEdit) with a drop-down list of presets. Typed text is
// completed from the presets: once the text is the start of a preset (letter case aside), the
// rest of the first such preset follows the typed characters, selected, so that typing on
// replaces it. Picking a preset puts it in whole.
//
// Qt's editable combo box would do, but for its QLineEdit, which lays out a whole pasted text of
// a million characters on every key; so the box is a plain combo box drawn as an editable one,
// with the field laid over its edit area.
// Lets screen readers know the box by its own name, whatever it holds (called by
// InstallAccessibility).
void InstallPresetComboBoxAccessible();

class PresetComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PresetComboBox(QWidget* parent = nullptr);

    // The field's text, whatever it holds: typed, pasted or picked.
    const QString& Text() const;
    void SetText(const QString& text);
    OwnSetEdit* Editor() const { return m_edit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStyleOptionComboBox EditableOption() const;
    void PlaceEditor();
    void Picked(int index);
    void Complete();

    OwnSetEdit* m_edit;
};
