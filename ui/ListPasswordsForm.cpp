#include "ListPasswordsForm.h"
#include "ui_ListPasswordsForm.h"

#include "cp1251.h"
#include "dialogs.h"
#include "savedialog.h"
#include "wrappedrowcounter.h"

#include <QClipboard>
#include <QGuiApplication>

QString FormatListStatus(qint64 lines, qint64 characters)
{
    return QStringLiteral("Строк: %1, символов: %2").arg(lines).arg(characters);
}

TListPasswordsF::TListPasswordsF(SaveDialog& saveDialog1, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TListPasswordsF>()), m_saveDialog1(saveDialog1), m_dialogs(dialogs)
{
    ui->setupUi(this);
    setFixedSize(size());
    m_rows = new WrappedRowCounter(ui->Memo1);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TListPasswordsF::Memo1Change);
    connect(ui->Button2, &QPushButton::clicked, this, &TListPasswordsF::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TListPasswordsF::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TListPasswordsF::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TListPasswordsF::Button5Click);
}

TListPasswordsF::~TListPasswordsF() = default;

void TListPasswordsF::SetListText(std::string_view text)
{
    QString lines = Cp1251::Decode(text);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (lines != ui->Memo1->toPlainText())
        ui->Memo1->setPlainText(lines);
}

std::string TListPasswordsF::ListBytes() const
{
    // Raw text keeps what the plain-text view would alter (no-break spaces); its paragraph
    // separators are the line breaks.
    QString text = ui->Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return Cp1251::Encode(text);
}

qint64 TListPasswordsF::LineCount() const
{
    return m_rows->Rows();
}

qint64 TListPasswordsF::CharacterCount() const
{
    // Every paragraph break is CR LF in the file, two characters.
    const QTextDocument* document = ui->Memo1->document();
    return document->characterCount() - 1 + document->blockCount() - 1;
}

void TListPasswordsF::Memo1Change()
{
    ui->Panel1->setText(FormatListStatus(LineCount(), CharacterCount()));
}

void TListPasswordsF::Button2Click()
{
    ui->Memo1->selectAll();
    QGuiApplication::clipboard()->setText(ui->Memo1->toPlainText());
}

void TListPasswordsF::Button3Click()
{
    m_dialogs.ReportFailures(this, [this] { m_saveDialog1.SaveText(this, ListBytes()); });
}

void TListPasswordsF::Button4Click()
{
    ui->Memo1->clear();
    ui->Panel1->setText(FormatListStatus(0, 0));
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
