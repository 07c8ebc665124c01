#pragma once

#include "batchrun.h"
#include "randomsource.h"

#include <memory>
#include <QWidget>

namespace Ui {
class TForm1;
}
class Dialogs;
class LinkLabel;
class SaveDialog;
class Announcer;
class TListPasswordsF;
struct GenerationSettings;

// The main window: one password at a time, and the export panel that makes batches of them.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The random source defaults to the operating system's; tests pass a seeded one.
    explicit TForm1(Dialogs& dialogs, std::unique_ptr<RandomSource> random = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    void SetListWindow(TListPasswordsF* listWindow) { m_listWindow = listWindow; }
    SaveDialog& SaveDialog1() { return *m_saveDialog1; }
    const BatchState& Batch() const { return m_batch; }

    GenerationSettings ReadSettings() const;

    void FormCreate();
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void CheckBox7Click();
    void CheckBoxSegmClick();
    void Label9Click();
    void Label11Click();
    void Label14Click();
    void Label15Click();
    void Label16Click();
    void Label17Click();
    void Label14MouseDown(LinkLabel* sender);
    void Label11MouseMove(LinkLabel* sender);
    void Label14MouseUp(LinkLabel* sender);
    void Label11MouseLeave(LinkLabel* sender);
    void Label10MouseMove();
    void Label10MouseLeave();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetupCharacterSets();
    void SetupSegmentGroup();
    void SetupLinkLabels();
    void ConnectHandlers();

    // The Generate action; false when there was nothing to draw from.
    bool Generate();
    void Start();
    // Raises Failure when the count and the length ask for more than a list can hold.
    void RefuseListTooLarge() const;
    // Tells the user why a run ended before its count, and what it kept.
    void ReportCutShort(const BatchOutcome& outcome, int count);
    void Output(const BatchOutcome& outcome);
    bool ShowInListWindow(const PasswordList& list);
    void SaveList(const PasswordList& list);

    std::unique_ptr<Ui::TForm1> ui;
    Dialogs& m_dialogs;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<SaveDialog> m_saveDialog1;
    TListPasswordsF* m_listWindow = nullptr;
    BatchState m_batch;
    bool m_closeRequested = false;
    Announcer* m_strengthTold;
};
