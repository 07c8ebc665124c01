/*
 * Moves a password list between Windows-1251 bytes and an editable memo. SetListText decodes bytes
 * into the memo, and ListBytes encodes whatever the memo holds at that moment, so the user's edits
 * are part of what gets saved. Memo changes arrive at Memo1Change, which refreshes the status
 * line. m_listPutIn is shared between SetListText and Memo1Change and tells a list put in by the
 * program from the user's typing.
 */
#include "ListPasswordsForm.h"
#include "ui_ListPasswordsForm.h"

#include "accessibility.h"
#include "announcer.h"
#include "clipboard.h"
#include "cp1251.h"
#include "dialogs.h"
#include "failure.h"
#include "largepages.h"
#include "listmemo.h"
#include "savedialog.h"
#include "windowtext.h"

QString FormatListStatus(qint64 lines, qint64 characters)
{
    return Words(WindowText::ListStatus, {QString::number(lines), QString::number(characters)});
}

TListPasswordsF::TListPasswordsF(SaveDialog& saveDialog1, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TListPasswordsF>()), m_saveDialog1(saveDialog1), m_dialogs(dialogs)
{
    InstallAccessibility();
    // Creates the widgets that everything below uses, so it comes first; size() then gives the
    // form's laid-out size to fix.
    ui->setupUi(this);
    ui->Memo1->Control().SetClipboard(&SecretClipboard());
    setFixedSize(size());
    m_announcer = new Announcer(ui->Panel1, ui->Panel1->text());
    connect(ui->Memo1, &ListMemo::textChanged, this, &TListPasswordsF::Memo1Change);
    connect(ui->Button2, &QPushButton::clicked, this, &TListPasswordsF::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TListPasswordsF::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TListPasswordsF::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TListPasswordsF::Button5Click);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TListPasswordsF::~TListPasswordsF() = default;

void TListPasswordsF::SetListText(std::string_view text)
{
    m_listPutIn = true;
    // Windows-1251 has one byte per character, so the string gets one UTF-16 unit per byte and
    // Decode fills it in place.
    QString decoded = LargeText(static_cast<qsizetype>(text.size()));
    Cp1251::Decode(text, reinterpret_cast<char16_t*>(decoded.data()));
    ui->Memo1->SetText(std::move(decoded));
    m_listPutIn = false;
}

std::string TListPasswordsF::ListBytes() const
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(ui->Memo1->CharacterCount()));
    qint64 linesBefore = 0;
    ui->Memo1->ForEachPiece([&](QStringView piece) {
        std::string encoded;
        try {
            encoded = Cp1251::Encode(piece);
        } catch (const Failure&) {
            // Say where it is in terms the user sees: the line of the list.
            const auto bad = std::find_if(piece.begin(), piece.end(),
                                          [](QChar c) { return !Cp1251::CanEncode(c); });
            // Counts from 1 across pieces: with 3 breaks in earlier pieces and 2 before the bad
            // character in this one, the line is 3 + 2 + 1 = 6.
            const qint64 line = linesBefore + QStringView(piece.begin(), bad).count(u'\n') + 1;
            throw Failure(FailureKind::NotWindows1251InLine,
                          {Cp1251::Describe(piece, bad - piece.begin()), QString::number(line)});
        }
        linesBefore += piece.count(u'\n');
        for (char c : encoded) {
            // The memo's breaks are single LFs, so "a\nb" leaves as four bytes, with CR before the
            // LF.
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
    });
    return bytes;
}

qint64 TListPasswordsF::LineCount() const
{
    return ui->Memo1->Rows();
}

qint64 TListPasswordsF::CharacterCount() const
{
    return ui->Memo1->CharacterCount();
}

void TListPasswordsF::Memo1Change()
{
    ShowStatus(LineCount(), CharacterCount(), !m_listPutIn);
}

void TListPasswordsF::ShowStatus(qint64 lines, qint64 characters, bool byTheUser)
{
    const QString status = FormatListStatus(lines, characters);
    ui->Panel1->setText(status);
    if (byTheUser)
        m_announcer->AnnounceAfterPause(status);
    else
        m_announcer->Announce(status);
}

void TListPasswordsF::Button2Click()
{
    // An empty list leaves what the clipboard holds alone, as the main window's copy does.
    if (ui->Memo1->IsEmpty())
        return;
    ui->Memo1->Control().SelectAll();
    ui->Memo1->Control().Copy();
}

void TListPasswordsF::Button3Click()
{
    // ListBytes runs inside the callback and before SaveText is entered, so a character that
    // cannot be encoded is reported with nothing saved.
    m_dialogs.ReportFailures(this, [this] { m_saveDialog1.SaveText(this, ListBytes()); });
}

void TListPasswordsF::Button4Click()
{
    ui->Memo1->Clear();
    // The main window also calls this handler when a list runs out of memory on its way in.
    ShowStatus(0, 0, false);
}

void TListPasswordsF::Button5Click()
{
    close();
}

void TListPasswordsF::hideEvent(QHideEvent* event)
{
    // Pinning the position makes the next showing open where this one was left instead of
    // centring again.
    move(pos());
    QDialog::hideEvent(event);
}
