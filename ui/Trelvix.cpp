#include "Trelvix.h"
#include "ui_Trelvix.h"

#include "accessibility.h"
#include "announcer.h"
#include "charactersets.h"
#include "clipboard.h"
#include "cp1251.h"
#include "dialogs.h"
#include "entropytip.h"
#include "failuretext.h"
#include "filedrop.h"
#include "generationsettings.h"
#include "links.h"
#include "ListPasswordsForm.h"
#include "listtext.h"
#include "look.h"
#include "ownsetedit.h"
#include "passwordgenerator.h"
#include "randomsource.h"
#include "savedialog.h"
#include "windowtext.h"

#include <algorithm>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QUrl>

namespace {

constexpr int StrengthBarMaximum = 96;

const QColor LinkColour = Qt::blue;
const QColor PressedColour = Qt::red;
const QColor HoverColour = QColor(0, 128, 0);

// Start and Stop take turns. Disabling the focused one would send the focus on down the tab
// chain, into the count field, where the next keystrokes would land; the button taking over gets
// the focus instead, so Enter and Space stay on the button the user is at.
void HandOver(QWidget* from, QWidget* to)
{
    to->setEnabled(true);
    if (from->window()->focusWidget() == from)
        to->setFocus();
    from->setEnabled(false);
}

// Restores the export buttons when a run ends, however it ends.
class IdleButtons
{
public:
    IdleButtons(QWidget* start, QWidget* stop) : m_start(start), m_stop(stop) {}
    ~IdleButtons() { HandOver(m_stop, m_start); }
    IdleButtons(const IdleButtons&) = delete;
    IdleButtons& operator=(const IdleButtons&) = delete;

private:
    QWidget* m_start;
    QWidget* m_stop;
};

} // namespace

TForm1::TForm1(Dialogs& dialogs, std::unique_ptr<RandomSource> random, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()), m_dialogs(dialogs),
      m_random(random ? std::move(random) : std::make_unique<SystemRandom>()),
      m_saveDialog1(std::make_unique<SaveDialog>(dialogs))
{
    InstallAccessibility();
    ui->setupUi(this);
    setFixedSize(size());
    SetupCharacterSets();
    SetupSegmentGroup();
    SetupLinkLabels();
    ConnectHandlers();
    MarkSelectionSecret(ui->Edit1);
    ui->Button1->setFocus();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetupCharacterSets()
{
    // The sets' boxes and the hints beside them, in the sets' order.
    const std::array<QCheckBox*, BuiltinSetCount> boxes = {
        ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4, ui->CheckBox5, ui->CheckBox6};
    const std::array<QLabel*, BuiltinSetCount> hints = {ui->Label1, ui->Label2, ui->Label3,
                                                        ui->Label4, ui->Label5, ui->Label6};
    for (int i = 0; i < BuiltinSetCount; ++i) {
        const CharacterSet& set = BuiltinSets()[i];
        QCheckBox* box = boxes[i];
        box->setText(QString::fromUtf8(set.Caption));
        box->setChecked(set.DefaultOn);
        QLabel* hint = hints[i];
        hint->setText(QString::fromUtf8(set.Hint));
        // Two boxes read "Строчные" and two "Прописные"; only the hint beside them, which a
        // screen reader does not tie to the box, tells the alphabets apart.
        box->setAccessibleName(box->text() + u' ' + hint->text());
        Overstrike(hint);
        // The hints are sized to their bold captions; where this system's Tahoma runs a pixel
        // wider, the label grows rather than cut the last glyph.
        hint->resize(std::max(hint->width(), hint->sizeHint().width()), hint->height());
    }
    // The own set holds only what can be drawn into a password.
    ui->Edit2->Editor()->SetCharacterFilter(&Cp1251::KeepPasswordCharacters);
    for (const char* preset : CustomPresets())
        ui->Edit2->addItem(QString::fromUtf8(preset));
    ui->Edit2->setCurrentIndex(-1);
}

void TForm1::SetupSegmentGroup()
{
    // Disabled, the block fields take no input but keep their normal look.
    QPalette palette = ui->GroupBox4->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    ui->GroupBox4->setPalette(palette);
}

void TForm1::SetupLinkLabels()
{
    for (LinkLabel* label : {ui->Label11, ui->Label14, ui->Label15, ui->Label16, ui->Label17}) {
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
        label->SetFontColour(LinkColour);
        connect(label, &LinkLabel::mouseDown, this, &TForm1::Label14MouseDown);
        connect(label, &LinkLabel::mouseMove, this, &TForm1::Label11MouseMove);
        connect(label, &LinkLabel::mouseUp, this, &TForm1::Label14MouseUp);
        connect(label, &LinkLabel::mouseLeave, this, &TForm1::Label11MouseLeave);
    }
    Overstrike(ui->Label10);
    connect(ui->Label10, &LinkLabel::mouseMove, this, &TForm1::Label10MouseMove);
    connect(ui->Label10, &LinkLabel::mouseLeave, this, &TForm1::Label10MouseLeave);
}

void TForm1::ConnectHandlers()
{
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ui->CheckBox7, &QCheckBox::toggled, this, &TForm1::CheckBox7Click);
    connect(ui->CheckBoxSegm, &QCheckBox::toggled, this, &TForm1::CheckBoxSegmClick);
    connect(ui->Label10, &LinkLabel::clicked, this, &TForm1::Label9Click);
    connect(ui->Label11, &LinkLabel::clicked, this, &TForm1::Label11Click);
    connect(ui->Label14, &LinkLabel::clicked, this, &TForm1::Label14Click);
    connect(ui->Label15, &LinkLabel::clicked, this, &TForm1::Label15Click);
    connect(ui->Label16, &LinkLabel::clicked, this, &TForm1::Label16Click);
    connect(ui->Label17, &LinkLabel::clicked, this, &TForm1::Label17Click);
    EntropyTip::Install(ui->ProgressBar2, [this] { return ReadSettings(); });
    m_strengthTold = new Announcer(ui->ProgressBar2, ui->ProgressBar2->accessibleName());
}

GenerationSettings TForm1::ReadSettings() const
{
    GenerationSettings s;
    s.UseDigits = ui->CheckBox1->isChecked();
    s.UseLatinLower = ui->CheckBox2->isChecked();
    s.UseLatinUpper = ui->CheckBox3->isChecked();
    s.UseSymbols = ui->CheckBox4->isChecked();
    s.UseCyrillicLower = ui->CheckBox5->isChecked();
    s.UseCyrillicUpper = ui->CheckBox6->isChecked();
    s.UseCustom = ui->CheckBox7->isChecked();
    s.CustomText = Cp1251::Encode(ui->Edit2->Text());
    s.Length = ui->SpinEdit1->Value();
    s.Segmented = ui->CheckBoxSegm->isChecked();
    s.BlockCount = ui->SpinEdit3->Value();
    s.BlockLength = ui->SpinEdit4->Value();
    return s;
}

void TForm1::FormCreate()
{
    m_batch.BatchActive = false;
}

bool TForm1::Generate()
{
    const GenerationResult result = GeneratePassword(ReadSettings(), *m_random);
    if (result.NoSetSelected)
        m_dialogs.Message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          FailureText(FailureKind::NothingToDraw));
    else if (m_batch.BatchActive)
        m_batch.LastBatchPassword = result.Password;
    else
        ui->Edit1->setText(Cp1251::Decode(result.Password));
    ui->ProgressBar2->setMaximum(StrengthBarMaximum);
    ui->ProgressBar2->setValue(std::min(result.Score, StrengthBarMaximum));
    return !result.NoSetSelected;
}

void TForm1::Button1Click()
{
    m_dialogs.ReportFailures(this, [this] {
        // A screen reader says a progress bar's change as a bare percentage: the bar's name and
        // its own words give it a meaning.
        if (Generate())
            m_strengthTold->Announce(
                Words(WindowText::StrengthTold, {ui->ProgressBar2->accessibleName(),
                                                 QString::number(ui->ProgressBar2->value()),
                                                 QString::number(ui->ProgressBar2->maximum())}));
    });
}

void TForm1::Button4Click()
{
    // Stop gives Start back at once, but a stopped run finishes its current event pump first;
    // a Start pressed within it waits for nothing and starts nothing.
    if (m_batch.BatchActive)
        return;
    m_dialogs.ReportFailures(this, [this] { Start(); });
    if (m_closeRequested)
        close();
}

void TForm1::Start()
{
    RefuseListTooLarge();
    const BatchScope batch(m_batch);
    const IdleButtons idle(ui->Button4, ui->Button5);
    HandOver(ui->Button4, ui->Button5);
    const BatchHooks hooks{[this] { return Generate(); },
                           [this](int maximum) { ui->ProgressBar1->setMaximum(maximum); },
                           [this](int position) { ui->ProgressBar1->SetPosition(position); },
                           [] {
                               QCoreApplication::processEvents();
                           }};
    const int count = ui->SpinEdit2->Value();
    const BatchOutcome outcome = [&] {
        // However the run ends, assistive technology hears where the bar stopped before it
        // hears the list window or the save dialog.
        const auto settle = qScopeGuard([this] { ui->ProgressBar1->Settle(); });
        return BatchRun(m_batch, count, ui->CheckBox8->isChecked(), hooks);
    }();
    ReportCutShort(outcome, count);
    if (outcome.RemovedDuplicates > 0)
        m_dialogs.Message(
            this, QMessageBox::NoIcon, ApplicationTitle(),
            Words(WindowText::DuplicatesRemoved, {QString::number(outcome.RemovedDuplicates)}));
    HandOver(ui->Button5, ui->Button4);
    Output(outcome);
}

void TForm1::RefuseListTooLarge() const
{
    // A run that could only end at the list's limit is not started: say so before the wait.
    const qint64 count = ui->SpinEdit2->Value();
    const qint64 length = std::max<qint64>(TargetLength(ReadSettings()), 1);
    if (!PasswordList::Fits(count, length))
        throw Failure(FailureKind::ListWouldNotFit,
                      {QString::number(count), QString::number(length)});
}

void TForm1::ReportCutShort(const BatchOutcome& outcome, int count)
{
    if (outcome.CutShort != BatchOutcome::Cut::None) {
        const QString why = Words(outcome.CutShort == BatchOutcome::Cut::ListFull
                                      ? WindowText::ListLimitReached
                                      : WindowText::NoMemoryForNextPassword);
        m_dialogs.Message(
            this, QMessageBox::Warning, ApplicationTitle(),
            Words(WindowText::BatchStopped,
                  {why, QString::number(outcome.List.Count()), QString::number(count)}));
    }
    if (outcome.DuplicatesKept)
        m_dialogs.Message(this, QMessageBox::Warning, ApplicationTitle(),
                          Words(WindowText::DuplicatesKept));
}

void TForm1::Output(const BatchOutcome& outcome)
{
    if (ui->RadioButton1->isChecked()) {
        SaveList(outcome.List);
    } else if (m_listWindow) {
        if (ShowInListWindow(outcome.List)) {
            m_dialogs.ShowModal(m_listWindow);
        } else {
            // What was made is never thrown away unasked.
            m_dialogs.Message(
                this, QMessageBox::Warning, ApplicationTitle(),
                Words(WindowText::ListTooBigForWindow, {QString::number(outcome.List.Count())}));
            SaveList(outcome.List);
        }
    }
}

void TForm1::SaveList(const PasswordList& list)
{
    const auto listText = [&](const TextSink& sink) {
        WriteListText(list, sink);
    };
    if (m_saveDialog1->SaveText(this, listText))
        ui->Label14->setEnabled(true);
}

// The list window holds its text as the screen's characters, two bytes each where the list has
// one, so a list the run could keep may not fit there.
bool TForm1::ShowInListWindow(const PasswordList& list)
{
    try {
        m_listWindow->SetListText(ListText(list));
        return true;
    } catch (const std::bad_alloc&) {
        // Whatever part of it got in goes, and its memory with it.
        m_listWindow->Button4Click();
        return false;
    }
}

void TForm1::Button5Click()
{
    m_batch.StopRequested = true;
    HandOver(ui->Button5, ui->Button4);
}

void TForm1::CheckBox7Click()
{
    ui->Edit2->setEnabled(ui->CheckBox7->isChecked());
}

void TForm1::CheckBoxSegmClick()
{
    ui->GroupBox4->setEnabled(ui->CheckBoxSegm->isChecked());
}

void TForm1::Label9Click()
{
    m_dialogs.OpenUrl(QUrl(HomePageUrl()));
}

void TForm1::Label11Click()
{
    ui->Edit1->clear();
}

void TForm1::Label14Click()
{
    const QString fileName = m_saveDialog1->FileName();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        m_dialogs.ReportFailures(this, [&] { CopyFileToClipboard(fileName, winId()); });
}

void TForm1::Label15Click()
{
    ui->Edit1->selectAll();
    // As in any edit field, copying nothing leaves the clipboard as it was.
    if (!ui->Edit1->text().isEmpty())
        CopySecretText(ui->Edit1->text());
}

void TForm1::Label16Click()
{
    close();
}

void TForm1::Label17Click()
{
    m_dialogs.OpenUrl(QUrl(UpdatePageUrl()));
}

void TForm1::Label14MouseDown(LinkLabel* sender)
{
    sender->SetFontColour(PressedColour);
}

void TForm1::Label11MouseMove(LinkLabel* sender)
{
    sender->SetFontColour(HoverColour);
}

void TForm1::Label14MouseUp(LinkLabel* sender)
{
    sender->SetFontColour(LinkColour);
}

void TForm1::Label11MouseLeave(LinkLabel* sender)
{
    sender->SetFontColour(LinkColour);
}

void TForm1::Label10MouseMove()
{
    ui->Label10->SetFontColour(LinkColour);
}

void TForm1::Label10MouseLeave()
{
    ui->Label10->SetFontColour(Qt::black);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the push button that has the focus, and otherwise the default button,
    // wherever the focus is. Qt's default buttons work only inside dialogs.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused ? focused : ui->Button1)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A run in progress goes on to its end and its output step; the program closes after it.
    if (m_batch.BatchActive) {
        m_closeRequested = true;
        m_dialogs.SetClosing(true);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
