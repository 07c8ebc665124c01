#pragma once

#include <memory>
#include <QDialog>
#include <string_view>

namespace Ui {
class TListPasswordsF;
}
class Announcer;
class Dialogs;
class SaveDialog;

// "Строк: N, символов: M"
QString FormatListStatus(qint64 lines, qint64 characters);

// The password list window: a batch made in list mode as editable text, with a status line of
// its rows and characters.
class TListPasswordsF : public QDialog
{
    Q_OBJECT

public:
    TListPasswordsF(SaveDialog& saveDialog1, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TListPasswordsF() override;

    // Puts a list's text (Windows-1251, CR LF after every line) into the memo, when it differs.
    void SetListText(std::string_view text);
    // The memo's text as the file holds it: Windows-1251 with CR LF line breaks. Raises Failure
    // for a character Windows-1251 cannot hold.
    std::string ListBytes() const;

    qint64 LineCount() const;
    qint64 CharacterCount() const;

    void Memo1Change();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The status line's new text, for the screen reader as well.
    void ShowStatus(qint64 lines, qint64 characters, bool byTheUser);

    std::unique_ptr<Ui::TListPasswordsF> ui;
    Announcer* m_announcer;
    bool m_listPutIn = false; // while the program puts a new list in
    SaveDialog& m_saveDialog1;
    Dialogs& m_dialogs;
};
