/*
 * Exercises the password generator's main window by sending it synthetic clicks and keys, then
 * reading its child widgets back by object name. Each test that needs the window builds its own
 * Windows fixture, so settings do not carry over to the next one. Messages, save questions and
 * opened links land in the fixture's dialogs object, and the tests count and read what it
 * recorded. The clipboard and the look are shared by the whole process, the look being applied
 * once before the first test. Tests that depend on keyboard focus call ShowActive first, since Qt
 * reports no focus widget while no window is active.
 */
#include "charactersets.h"
#include "dialogs.h"
#include "linklabel.h"
#include "look.h"
#include "ownsetedit.h"
#include "platformfiles.h"
#include "presetcombobox.h"
#include "spinedit.h"
#include "typing.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>

// Qt Test finds the tests through the private slots, so a function declared elsewhere in the class
// would not run. A slot ending in _data fills the table for the slot of the same name, which then
// runs once per row; QFETCH looks columns up by name, so names and types must agree on both sides.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaultStateAtStart();
    void windowFrame();
    void captionsFitTheirBoxes();

    void generateWithDefaults();
    void noSetSelected();
    void strengthBarTellsEntropy();
    void failureLeavesThePasswordField();
    void longPasswordKeptWhole();
    void segmentation();
    void buttonsTakeClicksInTheirWholeRectangle_data();
    void buttonsTakeClicksInTheirWholeRectangle();
    void enterGenerates_data();
    void enterGenerates();
    void enterOnAPushButtonPressesIt();

    void spinFieldValue_data();
    void spinFieldValue();
    void spinFieldTyping_data();
    void spinFieldTyping();

    void presetCompletion();
    void presetBoxRefusesWhatTheFileCannotHold_data();
    void presetBoxRefusesWhatTheFileCannotHold();
    void presetBoxLeavesCommandKeys_data();
    void presetBoxLeavesCommandKeys();
    void presetListOpensFromTheArrow();

    void linkColours();
    void clickRunsBeforeRelease();
    void creditLabelColours();
    void copyAndClear();
    void openTheTwoPages();

    void errorBoxFullStop_data();
    void errorBoxFullStop();
    void errorBoxWithALongName_data();
    void errorBoxWithALongName();
};

namespace {

// The order matters: defaultStateAtStart expects the first four to be ticked and the last three
// not. CheckBox7 is the switch for the own set typed in Edit2. Tests that need nothing to draw
// from walk this whole list.
const char* const SetSwitches[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                   "CheckBox5", "CheckBox6", "CheckBox7"};

// Joins the alphabets of the sets that are on by default. A character found in two sets appears
// twice, which does no harm here because the result is used for membership checks alone.
QString Pool()
{
    QString pool;
    for (const CharacterSet& set : BuiltinSets())
        if (set.DefaultOn)
            pool += QString::fromLatin1(set.Alphabet);
    return pool;
}

} // namespace

// Where the system ships Tahoma, the window must have found it.
#define SkipWithoutTahoma(family)                                                                  \
    do {                                                                                           \
        QVERIFY2(!SystemShipsTahoma, qPrintable("the window's font is " + (family)));              \
        QSKIP("No Tahoma on this system (install fonts-wine)");                                    \
    } while (false)

// Qt Test calls this slot by its name, once, before the first test, so the look is in place before
// a window is created.
void TestMainWindow::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    // Before the fonts are found, as the program looks for them at its start.
    StartFromSystemDrive();
    ApplyClassicLook();
}

// Pins the state of a window nobody has touched. Other tests lean on these values: a length of 10,
// and 4 blocks of 4 that stay switched off.
void TestMainWindow::defaultStateAtStart()
{
    Windows w;
    QVERIFY(w.ShowActive());

    for (int i = 0; i < 7; ++i)
        QCOMPARE(w.Main<QCheckBox>(SetSwitches[i])->isChecked(), i < 4);
    QCOMPARE(w.Main<SpinEdit>("SpinEdit1")->text(), QStringLiteral("10"));
    QCOMPARE(w.Main<SpinEdit>("SpinEdit3")->text(), QStringLiteral("4"));
    QCOMPARE(w.Main<SpinEdit>("SpinEdit4")->text(), QStringLiteral("4"));
    QVERIFY(!w.Main<QCheckBox>("CheckBox8")->isChecked());
    QVERIFY(!w.Main<QCheckBox>("CheckBoxSegm")->isChecked());
    // The block fields follow CheckBoxSegm and the own set field follows CheckBox7. Both switches
    // start off, so their fields must start disabled.
    QVERIFY(!w.Main("GroupBox4")->isEnabled());
    QVERIFY(!w.Main("SpinEdit3")->isEnabled());
    QVERIFY(!w.Main("Edit2")->isEnabled());
    QCOMPARE(w.Main<PresetComboBox>("Edit2")->Text(), QString());
    // The list already holds its six presets although the text is empty. presetCompletion compares
    // with the same count to show that Enter adds none.
    QCOMPARE(w.Main<QComboBox>("Edit2")->count(), 6);
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->value(), 0);
    // The maximum is 100 until a password is made; generateWithDefaults expects 96 after the first
    // press.
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->maximum(), 100);
    QCOMPARE(QApplication::focusWidget(), w.Main("Button1"));
    QVERIFY(!w.Form1.Batch().BatchActive);
    QVERIFY(w.ListPasswordsF.isHidden());
}

// Checks the title, the fixed size and the window buttons first, so these are tested even where
// the font checks further down are skipped.
void TestMainWindow::windowFrame()
{
    Windows w;
    QCOMPARE(w.Form1.windowTitle(), QStringLiteral("Trelvix+ 1.4"));
    QCOMPARE(w.Form1.size(), QSize(335, 366));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.Form1.minimumSize(), w.Form1.maximumSize());
    const Qt::WindowFlags flags = w.Form1.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // QFontInfo describes the font that was really matched, while QFont would just repeat the
    // family that was asked for.
    const QFontInfo font(w.Form1.font());
    // The skip has to be a macro: QVERIFY2 and QSKIP work by returning from the function they
    // stand in, and from a helper they would leave the helper while the test went on. Where the
    // system ships Tahoma the test fails here, elsewhere it is skipped.
    if (font.family() != QStringLiteral("Tahoma"))
        SkipWithoutTahoma(font.family());
    QCOMPARE(font.pixelSize(), 11);
    QVERIFY(QFontInfo(w.Main("Label1")->font()).bold());
    QVERIFY(QFontInfo(w.Main("Label10")->font()).bold());
}

// Measures the caption of each label and button in the font it really uses and compares it with
// the room its style leaves for text. The sizes mean something in Tahoma alone, hence the check of
// the family first.
void TestMainWindow::captionsFitTheirBoxes()
{
    Windows w;
    const QString family = QFontInfo(w.Form1.font()).family();
    if (family != QStringLiteral("Tahoma"))
        SkipWithoutTahoma(family);
    for (QWidget* control : w.Form1.findChildren<QWidget*>()) {
        QString caption;
        QRect room;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->wordWrap()) // Label14 wraps over two lines by design
                continue;
            caption = label->text();
            room = label->contentsRect();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            caption = button->text();
            QStyleOptionButton option;
            // initFrom copies the state, rectangle and font metrics but not the caption, so the
            // text is set separately before the style is asked for the contents rectangle.
            option.initFrom(button);
            option.text = caption;
            // Check boxes and radio buttons lose part of their width to the indicator, so each
            // kind asks the style for its own contents rectangle. Using the full widget width
            // would let a clipped caption pass.
            const bool check = qobject_cast<QCheckBox*>(button);
            const bool radio = qobject_cast<QRadioButton*>(button);
            room = check   ? button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option,
                                                             button)
                   : radio ? button->style()->subElementRect(QStyle::SE_RadioButtonContents,
                                                             &option, button)
                           : button->style()->subElementRect(QStyle::SE_PushButtonContents, &option,
                                                             button);
        } else {
            continue;
        }
        // What must fit is the ink: a glyph's trailing bearing may overhang the box.
        const QFontMetrics metrics(control->font());
        // QRect::right() is the last column inside the rectangle, so one is added to get a width
        // counted from the text's origin. An empty caption has a right edge of -1 and therefore
        // needs 0.
        const int needed = metrics.boundingRect(caption).right() + 1;
        if (needed > room.width() || metrics.height() > room.height())
            QFAIL(qPrintable(QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
                                 .arg(control->objectName(), caption)
                                 .arg(needed)
                                 .arg(metrics.height())
                                 .arg(room.width())
                                 .arg(room.height())));
    }
}

// Presses Generate with untouched settings and checks length, alphabet and score, then presses
// again to see that the result changes.
void TestMainWindow::generateWithDefaults()
{
    Windows w;
    auto* edit1 = w.Main<QLineEdit>("Edit1");
    // The field starts with a text of three characters, so a press that did nothing would fail the
    // length check below.
    edit1->setText(QStringLiteral("old"));
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);

    const QString password = edit1->text();
    QCOMPARE(password.size(), 10);
    const QString pool = Pool();
    for (QChar c : password)
        QVERIFY2(pool.contains(c), qPrintable(password));
    // The press sets the scale as well as the score: the maximum moves from 100 to 96, and ten
    // characters from the four default sets score 40.
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->maximum(), 96);
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->value(), 40);
    QVERIFY(w.dialogs.Messages.empty());

    // A second press replaces the password.
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    // Both passwords have ten characters, so the length cannot tell them apart and the texts are
    // compared. With over 60 bits of choice, two equal results by chance are not a practical
    // concern.
    QCOMPARE(edit1->text().size(), 10);
    QVERIFY(edit1->text() != password);
}

// Asks for the tooltip after each change of the settings without pressing Generate, so the figure
// must come from the switches and the length field, not from a password.
void TestMainWindow::strengthBarTellsEntropy()
{
    // The tooltip follows the settings as they are when it is asked for, before any password
    // is made; the bar and its score stay as they were.
    Windows w;
    auto* bar = w.Main<QProgressBar>("ProgressBar2");
    // Sends the event Qt would send when the pointer rests on the bar. sendEvent returns after the
    // bar has handled it, so toolTip() read right afterwards holds the new text. Reading toolTip()
    // without the event could give an old figure.
    const auto tip = [bar] {
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(bar, &event);
        return bar->toolTip();
    };
    // The bar's own hint first, then the figure: 10 characters of 103 slots where digits, a and
    // A count twice give 64.5 bits.
    QCOMPARE(tip(), QStringLiteral("Сложность пароля\nЭнтропия: 64 бит"));
    // One set fewer makes the pool smaller, and the same ten characters drop from 64 to 58 bits.
    w.Main<QCheckBox>("CheckBox4")->setChecked(false);
    QCOMPARE(tip(), QStringLiteral("Сложность пароля\nЭнтропия: 58 бит"));
    // The figure grows in step with the length: 58 bits for 10 characters become 116 for 20, about
    // 5.8 bits for each.
    w.Main<SpinEdit>("SpinEdit1")->setValue(20);
    QCOMPARE(tip(), QStringLiteral("Сложность пароля\nЭнтропия: 116 бит"));
    // With an empty pool the tooltip must show 0 rather than the logarithm of zero.
    for (const char* name : SetSwitches)
        w.Main<QCheckBox>(name)->setChecked(false);
    QCOMPARE(tip(), QStringLiteral("Сложность пароля\nЭнтропия: 0 бит"));
    QCOMPARE(bar->value(), 0);
}

// With nothing to draw from, Generate must warn, keep the password that is there and set the score
// to zero. A password is made first so that there is something to keep and a score to lose.
void TestMainWindow::noSetSelected()
{
    Windows w;
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    const QString kept = w.Main<QLineEdit>("Edit1")->text();
    for (const char* name : SetSwitches)
        w.Main<QCheckBox>(name)->setChecked(false);

    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);

    // A failed QCOMPARE returns from the test, so checking the size first also guards the access
    // to element 0 below.
    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Warning);
    QCOMPARE(w.dialogs.Messages[0].Caption, QStringLiteral("Warning"));
    QCOMPARE(
        w.dialogs.Messages[0].Text,
        QStringLiteral("Выберите символы, которые Вы хотите использовать для генерации пароля!"));
    // The password and the bar part ways here: the text stays while the score falls from 40 to 0.
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), kept);
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->value(), 0);

    // The own set ticked with no text in it draws nothing either.
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    // The recorded messages add up over the life of the fixture, so a second warning shows as a
    // count of 2.
    QCOMPARE(w.dialogs.Messages.size(), 2u);
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), kept);
}

// Names each control by its object name, which also serves as the row name in the test report. The
// first seven rows are the character sets, the other four are the remaining check boxes and the
// radio buttons.
void TestMainWindow::buttonsTakeClicksInTheirWholeRectangle_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : SetSwitches)
        QTest::newRow(name) << QString::fromLatin1(name);
    for (const char* name : {"CheckBox8", "CheckBoxSegm", "RadioButton1", "RadioButton2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Stock Qt check boxes and radio buttons answer on the indicator and caption alone, so a corner
// click would be ignored without a wider hit area. Each point is clicked in turn on the same
// control, and each click must change its state.
void TestMainWindow::buttonsTakeClicksInTheirWholeRectangle()
{
    // As Windows' buttons do: the corners of the designed rectangle, far from the box and the
    // caption, and the middle of its right edge.
    QFETCH(QString, name);
    Windows w;
    QVERIFY(w.ShowActive());
    auto* button = w.Main<QAbstractButton>(name.toLatin1().constData());
    // QRect's right and bottom are the last pixels inside, so the four corners are still within
    // the control and no offset is needed.
    const QRect r = button->rect();
    for (const QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                            QPoint(r.right(), r.center().y())}) {
        // A radio button is selected by a click; the other one of its pair takes it back.
        if (auto* radio = qobject_cast<QRadioButton*>(button); radio && radio->isChecked())
            w.Main<QRadioButton>(name == "RadioButton1" ? "RadioButton2" : "RadioButton1")
                ->setChecked(true);
        // The state is read after the radio button has been switched off. Clicking a selected
        // radio button changes nothing, so without that step the second point would fail although
        // the click arrived.
        const bool before = button->isChecked();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QVERIFY2(button->isChecked() != before,
                 qPrintable(QStringLiteral("no answer at %1, %2").arg(at.x()).arg(at.y())));
    }
}

// Asks for a password over the limit and checks that the refusal reaches the user as an error box
// while the field keeps its text.
void TestMainWindow::failureLeavesThePasswordField()
{
    Windows w;
    w.Main<QLineEdit>("Edit1")->setText(QStringLiteral("kept"));
    // The block count has an effect only in segmented mode, so the switch is ticked before the
    // huge value is set.
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    w.Main<SpinEdit>("SpinEdit3")->setValue(999999999);

    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);

    // The total is 999999999 * 4 characters plus 999999998 hyphens, which is 4999999994. That is
    // more than 32 bits can hold, so the length must be worked out in a wider type or the message
    // would show a wrapped number.
    QCOMPARE(w.dialogs.Messages.size(), 1u);
    QCOMPARE(w.dialogs.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(w.dialogs.Messages[0].Caption, QStringLiteral("Trelvix+"));
    // 999999999 blocks of 4 and their hyphens; the closing bracket takes no full stop.
    QCOMPARE(w.dialogs.Messages[0].Text,
             QStringLiteral("Слишком длинный пароль: 4999999994 символа (не больше 1000000)"));
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QStringLiteral("kept"));
}

// Stays just below the limit of 1000000 characters yet far above the 32767 at which a QLineEdit
// cuts its text by default. It fails if the field is left with that default.
void TestMainWindow::longPasswordKeptWhole()
{
    Windows w;
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
    w.Main<SpinEdit>("SpinEdit3")->setValue(30000);
    w.Main<SpinEdit>("SpinEdit4")->setValue(32);
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    // Each of the 30000 blocks takes 32 characters and a hyphen, except the last, which has no
    // hyphen: 30000 * 33 - 1 = 989999.
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text().size(), 30000 * 33 - 1);
    // The score stops at the maximum of the bar, 96, however long the password gets.
    QCOMPARE(w.Main<QProgressBar>("ProgressBar2")->value(), 96);
}

// Follows the switch on and off again: the block fields are enabled and used, then disabled with
// their values kept but ignored.
void TestMainWindow::segmentation()
{
    Windows w;
    auto* segm = w.Main<QCheckBox>("CheckBoxSegm");
    QTest::mouseClick(segm, Qt::LeftButton);
    QVERIFY(w.Main("GroupBox4")->isEnabled());
    QVERIFY(w.Main("SpinEdit3")->isEnabled());
    QVERIFY(w.Main("SpinEdit4")->isEnabled());

    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    const QString password = w.Main<QLineEdit>("Edit1")->text();
    // Four blocks of 4 and three hyphens make 19 characters, with the hyphens at 4, 9 and 14.
    QCOMPARE(password.size(), 19);
    for (int i : {4, 9, 14})
        QCOMPARE(password.at(i), u'-');

    // Values other than the defaults, set while the fields are enabled, show whether unticking
    // resets them.
    w.Main<SpinEdit>("SpinEdit3")->setValue(6);
    w.Main<SpinEdit>("SpinEdit4")->setValue(3);
    QTest::mouseClick(segm, Qt::LeftButton);
    QVERIFY(!w.Main("GroupBox4")->isEnabled());
    QVERIFY(!w.Main("SpinEdit3")->isEnabled());
    QCOMPARE(w.Main<SpinEdit>("SpinEdit3")->text(), QStringLiteral("6"));
    QCOMPARE(w.Main<SpinEdit>("SpinEdit4")->text(), QStringLiteral("3"));
    // Disabled, the block fields are drawn as enabled ones.
    const QPalette palette = w.Main("SpinEdit3")->palette();
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text),
             palette.color(QPalette::Active, QPalette::Text));

    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    // Back to the plain length of 10. Had the hidden block settings still counted, 6 blocks of 3
    // with 5 hyphens would have given 23.
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text().size(), 10);
}

// The length column is what the password must measure after Enter, which differs from the typed
// number where that is below 1 or missing. An empty typed column means an emptied field for the
// number fields and no typing at all for the other controls.
void TestMainWindow::enterGenerates_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("segmented");
    QTest::addColumn<int>("length");

    // Too large a number is used as typed, even though the field's range ends at 32. Too small a
    // number, or none, counts as 1, as the rows below show.
    QTest::newRow("length typed above range") << "SpinEdit1"
                                              << "40" << false << 40;
    QTest::newRow("length typed in range") << "SpinEdit1"
                                           << "7" << false << 7;
    QTest::newRow("length typed below range") << "SpinEdit1"
                                              << "0" << false << 1;
    QTest::newRow("length field emptied") << "SpinEdit1"
                                          << "" << false << 1;
    // A single block has no hyphen, so one block of 4 gives 4 characters.
    QTest::newRow("one block typed") << "SpinEdit3"
                                     << "1" << true << 4;
    QTest::newRow("block length above range") << "SpinEdit4"
                                              << "40" << true << 4 * 40 + 3;
    QTest::newRow("from the password field") << "Edit1"
                                             << "" << false << 10;
    QTest::newRow("from a check box") << "CheckBox5"
                                      << "" << false << 10;
    QTest::newRow("from the own set") << "Edit2"
                                      << "" << false << 10;
    QTest::newRow("from Generate") << "Button1"
                                   << "" << false << 10;
}

// Puts the focus on one control, types if it is a number field, and presses Enter where the focus
// is. The password must appear without a button being clicked.
void TestMainWindow::enterGenerates()
{
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QFETCH(bool, segmented);
    QFETCH(int, length);

    Windows w;
    QVERIFY(w.ShowActive());
    // Both switches come before setFocus because a disabled widget cannot take the focus:
    // SpinEdit3 and SpinEdit4 need the first one, Edit2 the second. The own set stays empty, so
    // the four default sets still supply the characters.
    w.Main<QCheckBox>("CheckBoxSegm")->setChecked(segmented);
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    QWidget* field = w.Main(qPrintable(focus));
    field->setFocus();
    // A compound control may hand its focus to an inner field, in which case Qt reports the proxy
    // and not the control itself.
    QCOMPARE(QApplication::focusWidget(), field->focusProxy() ? field->focusProxy() : field);
    if (auto* spin = qobject_cast<SpinEdit*>(field)) {
        // The field is emptied with the Delete key, so the row with nothing typed really leaves it
        // empty and does not keep the default.
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(w.Main<QLineEdit>("Edit1")->text().size(), length);
    QVERIFY(w.dialogs.Messages.empty());
    // Enter does not pull the typed text into range; leaving the field does.
    if (auto* spin = qobject_cast<SpinEdit*>(field))
        QCOMPARE(spin->text(), typed);
}

// Complements enterGenerates: on a push button other than Generate, Enter must press that button.
// Key_Enter is the keypad key, where the other test sends Key_Return.
void TestMainWindow::enterOnAPushButtonPressesIt()
{
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<SpinEdit>("SpinEdit2")->setValue(1);
    w.Main("Button4")->setFocus();

    QTest::keyClick(w.Main("Button4"), Qt::Key_Enter);

    QCOMPARE(w.dialogs.SaveStarts.size(), 1u); // Start ran and asked where to save
    // The password field is still empty, so the key was not also taken as a request to generate.
    QCOMPARE(w.Main<QLineEdit>("Edit1")->text(), QString());
}

// Sets a text, optionally performs one action, and states the number the field reports along with
// the text it then shows. The two can differ, because Value() interprets the text while the text
// itself may stay as written.
void TestMainWindow::spinFieldValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("textAfter");

    // SpinEdit1: 1 to 32.
    QTest::newRow("as typed") << "40"
                              << "" << 40 << "40";
    // Without an action 40 is reported as it stands; leaving the field pulls both the number and
    // the text down to 32.
    QTest::newRow("focus loss clamps high") << "40"
                                            << "focus" << 32 << "32";
    QTest::newRow("focus loss clamps low") << "-5"
                                           << "focus" << 1 << "1";
    // Leaving the field rewrites only a number out of range; one in range stays as written.
    QTest::newRow("focus loss keeps dollar hex") << "$14"
                                                 << "focus" << 20 << "$14";
    QTest::newRow("focus loss keeps 0x hex") << "0x1A"
                                             << "focus" << 26 << "0x1A";
    QTest::newRow("focus loss keeps a plus") << "+7"
                                             << "focus" << 7 << "+7";
    QTest::newRow("focus loss keeps a leading space") << " 12"
                                                      << "focus" << 12 << " 12";
    QTest::newRow("focus loss keeps leading zeros") << " +07"
                                                    << "focus" << 7 << " +07";
    // $FF is 255 and so out of range. The rewritten text is the decimal 32, not a hexadecimal
    // form.
    QTest::newRow("focus loss clamps hex") << "$FF"
                                           << "focus" << 32 << "32";
    // A step reads $14 as 20, adds one and writes 21, so the notation is lost even though the old
    // value was in range.
    QTest::newRow("a step rewrites hex") << "$14"
                                         << "up" << 21 << "21";
    QTest::newRow("step up") << "10"
                             << "up" << 11 << "11";
    QTest::newRow("step down") << "10"
                               << "down" << 9 << "9";
    QTest::newRow("step up at the top") << "32"
                                        << "up" << 32 << "32";
    QTest::newRow("step down at the bottom") << "1"
                                             << "down" << 1 << "1";
    // A step from 40 does not go to 41 but lands on the upper bound.
    QTest::newRow("step from out of range") << "40"
                                            << "up" << 32 << "32";
    QTest::newRow("page keys do not step") << "40"
                                           << "pageup" << 40 << "40";
    QTest::newRow("the wheel does not step") << "40"
                                             << "wheel" << 40 << "40";
    QTest::newRow("hex with dollar") << "$1F"
                                     << "" << 31 << "$1F";
    QTest::newRow("hex with 0x") << "0x10"
                                 << "" << 16 << "0x10";
    QTest::newRow("not a number") << "abc"
                                  << "" << 1 << "abc";
    // A text that is no number counts as 1 but is not replaced, neither on leaving the field nor
    // on a step, so the user can still see and correct it.
    QTest::newRow("not a number kept on focus loss") << "abc"
                                                     << "focus" << 1 << "abc";
    QTest::newRow("not a number kept on a step") << "abc"
                                                 << "up" << 1 << "abc";
    QTest::newRow("empty") << ""
                           << "focus" << 1 << "";
    // 99999999999 does not fit a 32-bit integer. It is treated like a text that is no number: the
    // value is 1 and the text stays, unlike 40, which is clamped to 32.
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "focus" << 1 << "99999999999";
}

// Runs one row against SpinEdit1. The focus action moves to Edit1, and that needs an active window
// to deliver the loss of focus.
void TestMainWindow::spinFieldValue()
{
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(int, value);
    QFETCH(QString, textAfter);

    Windows w;
    QVERIFY(w.ShowActive());
    auto* spin = w.Main<SpinEdit>("SpinEdit1");
    spin->setFocus();
    // Setting the text on the inner line edit goes round the filter on typed keys, which is how
    // texts such as $14 or abc get in at all. spinFieldTyping covers that filter.
    spin->findChild<QLineEdit*>()->setText(text); // as pasted: any text goes in
    if (action == QLatin1String("focus"))
        w.Main("Edit1")->setFocus();
    else if (action == QLatin1String("up"))
        QTest::keyClick(spin, Qt::Key_Up);
    else if (action == QLatin1String("down"))
        QTest::keyClick(spin, Qt::Key_Down);
    else if (action == QLatin1String("pageup"))
        QTest::keyClick(spin, Qt::Key_PageUp);
    else if (action == QLatin1String("wheel")) {
        // An angle delta of 120 is one notch of an ordinary wheel, turned in the direction that
        // would normally step a spin box up.
        QWheelEvent wheel(QPointF(5, 5), spin->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &wheel);
    }

    QCOMPARE(spin->Value(), value);
    QCOMPARE(spin->text(), textAfter);
}

// Typed keys pass a filter on single characters, not on the text as a whole. That is why "+-5" is
// accepted although it is no number, while $ and x are refused even though hexadecimal text is
// understood when pasted.
void TestMainWindow::spinFieldTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits") << "1234"
                            << "1234";
    QTest::newRow("signs") << "+-5"
                           << "+-5";
    QTest::newRow("letters refused") << "1a2b"
                                     << "12";
    QTest::newRow("dollar and x refused") << "$x1"
                                          << "1";
    QTest::newRow("space refused") << "1 2"
                                   << "12";
    // The separator is taken from the current locale on both sides, so the row holds whether that
    // is a point or a comma.
    QTest::newRow("decimal separator") << "1" + QLocale().decimalPoint() + "5"
                                       << "1" + QLocale().decimalPoint() + "5";
}

void TestMainWindow::spinFieldTyping()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);

    Windows w;
    QVERIFY(w.ShowActive());
    auto* spin = w.Main<SpinEdit>("SpinEdit1");
    spin->setFocus();
    spin->findChild<QLineEdit*>()->clear();
    QTest::keyClicks(spin, keys);
    QCOMPARE(spin->text(), text);

    // Backspace and the clipboard shortcuts still work.
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClick(spin, Qt::Key_9);
    // Backspace removes the last accepted character and 9 takes its place: "1234" becomes "1239",
    // and "$x1", of which just "1" was accepted, becomes "9".
    QCOMPARE(spin->text(), text.chopped(1) + u'9');
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text.chopped(1) + u'9');
}

// Types into the own set field and follows the completion: the first matching preset fills in the
// rest as selected text, so the next key replaces it. The steps share one window and clear the
// field in between.
void TestMainWindow::presetCompletion()
{
    Windows w;
    QVERIFY(w.ShowActive());
    QTest::mouseClick(w.Main("CheckBox7"), Qt::LeftButton);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    QVERIFY(edit2->isEnabled());
    edit2->setFocus();

    QTest::keyClicks(edit2, QStringLiteral("a"));
    QCOMPARE(edit2->Text(), QStringLiteral("abcdefghijklmnopqastuvwxyz"));
    // The typed letter is outside the selection and the completed tail is inside it, so typing on
    // overwrites the tail but never the letter itself.
    QCOMPARE(edit2->Editor()->SelectedText(), QStringLiteral("bcdefghijklmnopqastuvwxyz"));

    edit2->SetText({});
    QTest::keyClicks(edit2, QStringLiteral("A"));
    // Matching ignores case and keeps what was typed: the capital A stays and the tail comes from
    // the lower-case preset.
    QCOMPARE(edit2->Text(), QStringLiteral("Abcdefghijklmnopqastuvwxyz"));
    // Backspace deletes the selected tail and must not trigger a new completion, or the user could
    // never shorten the text to "A".
    QTest::keyClick(edit2, Qt::Key_Backspace);
    QCOMPARE(edit2->Text(), QStringLiteral("A"));
    // A character the box cannot hold changes nothing and brings no completion back.
    TypeText(edit2, QStringLiteral("λ"));
    QCOMPARE(edit2->Text(), QStringLiteral("A"));

    // Typing on replaces the completion; text that no preset starts with stays as typed.
    QTest::keyClicks(edit2, QStringLiteral("Bq"));
    QCOMPARE(edit2->Text(), QStringLiteral("ABq"));
    edit2->SetText({});
    QTest::keyClicks(edit2, QStringLiteral("!@#"));
    QCOMPARE(edit2->Text(), QStringLiteral("!@#$%^&*()_+|\\=-<>.,/?''; :\"][}{"));
    edit2->SetText({});
    TypeText(edit2, QStringLiteral("ж"));
    QCOMPARE(edit2->Text(), QStringLiteral("ж"));

    // Enter generates from the text and adds nothing to the list.
    edit2->SetText({});
    QTest::keyClicks(edit2, QStringLiteral("12"));
    // "12" was completed, so Backspace removes the tail and leaves both typed characters. Without
    // a completion it would have left "1".
    QTest::keyClick(edit2, Qt::Key_Backspace);
    QCOMPARE(edit2->Text(), QStringLiteral("12"));
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
        w.Main<QCheckBox>(name)->setChecked(false);
    QTest::keyClick(edit2, Qt::Key_Return);
    // An editable QComboBox adds the entered text to its list on Return by default, so the count
    // must still be 6.
    QCOMPARE(edit2->count(), 6);
    // The four default sets were unticked, so ten characters made of 1 and 2 alone prove that the
    // password was drawn from the typed text.
    QVERIFY(QRegularExpression(QStringLiteral("^[12]{10}$"))
                .match(w.Main<QLineEdit>("Edit1")->text())
                .hasMatch());
}

// Gives a pasted text and what must be left of it. Refused characters are dropped one by one and
// the rest of the paste is kept.
void TestMainWindow::presetBoxRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    // The euro sign and the numero sign exist in Windows-1251 and stay. The emoji takes two
    // QChars, and both halves must go.
    QTest::newRow("beyond Windows-1251") << QStringLiteral("xā€yλ№😀") << QStringLiteral("x€y№");
    QTest::newRow("line breaks") << QStringLiteral("ab\r\ncd\n") << QStringLiteral("abcd");
    QTest::newRow("control characters")
        << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\x1B d\x7F")
        << QStringLiteral("abc d");
    // The letter and its combining diaeresis have to be joined before the check. Checked
    // separately, the mark has no place in Windows-1251 and would be lost, leaving a plain е.
    QTest::newRow("decomposed yo") << QStringLiteral("е\u0308Е\u0308") << QStringLiteral("ёЁ");
    QTest::newRow("longer than a line edit's default")
        << QString(40000, u'z') << QString(40000, u'z');
}

// A character is inserted first so that the paste lands behind existing text, which must survive
// it.
void TestMainWindow::presetBoxRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    Windows w;
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    edit2->Editor()->Insert(QStringLiteral("<"));
    edit2->Editor()->Insert(pasted); // as pasted
    QCOMPARE(edit2->Text(), "<" + kept);
    // The caret must count what was kept, not what was pasted: for "x€y№" that is 4 characters
    // plus the leading one, so 5. A caret moved by the pasted length would end up past the text.
    QCOMPARE(edit2->Editor()->Caret(), kept.size() + 1);
}

// The events carry a text as well as a modifier, so a field that looked at the text alone would
// insert it.
void TestMainWindow::presetBoxLeavesCommandKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");

    // Each would pick the preset that starts with its character, as a box without a text field
    // searches its list by typed letters.
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "1";
    QTest::newRow("Ctrl+Shift+1") << int(Qt::Key_Exclam)
                                  << int(Qt::ControlModifier | Qt::ShiftModifier) << "!";
    QTest::newRow("Ctrl+а") << int(Qt::Key_F) << int(Qt::ControlModifier) << "а";
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << " ";
}

// Sends a Ctrl combination to a field that already holds text and checks that it neither changes
// the text, selects a preset nor opens the list.
void TestMainWindow::presetBoxLeavesCommandKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    edit2->setFocus();
    QTest::keyClicks(edit2, QStringLiteral("qwe"));
    // Sent where the window sends keys: to the field that has the focus.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit2->Text(), QStringLiteral("qwe"));
    QVERIFY(!edit2->view()->isVisible());
}

// Clicks the one-pixel frame first and the arrow second, in the same window, so the first click
// must have left the list closed.
void TestMainWindow::presetListOpensFromTheArrow()
{
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    // The frame around the field opens nothing; the arrow opens the list.
    QTest::mouseClick(edit2, Qt::LeftButton, {}, QPoint(edit2->width() / 2, 1));
    // A list that opened with a delay would be missed by an immediate check, so the event loop
    // gets 50 ms before it is declared closed.
    QTest::qWait(50);
    QVERIFY(!edit2->view()->isVisible());
    QTest::mouseClick(edit2, Qt::LeftButton, {}, QPoint(edit2->width() - 5, edit2->height() / 2));
    QTRY_VERIFY(edit2->view()->isVisible());
}

// Takes each link through rest, hover, press, release and leave: blue, green, red, blue, blue.
// PointerIsReal serves as both the condition and the skip message, so the test runs where it is
// null.
void TestMainWindow::linkColours()
{
    if (PointerIsReal)
        QSKIP(PointerIsReal);
    Windows w;
    QVERIFY(w.ShowActive());
    for (const char* name : {"Label11", "Label15", "Label16", "Label17", "Label14"}) {
        auto* label = w.Main<LinkLabel>(name);
        // Qt delivers no mouse events to a disabled widget, so each label is enabled whatever
        // state the window starts it in.
        label->setEnabled(true);
        QVERIFY(label->font().underline());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label->FontColour(), QColor(Qt::blue));
        QTest::mouseMove(label);
        QCOMPARE(label->FontColour(), QColor(0, 128, 0));
        // The right button is enough to turn the label red, while a click needs the left one, so
        // the colours are checked without setting off the link.
        QTest::mousePress(label, Qt::RightButton);
        QCOMPARE(label->FontColour(), QColor(Qt::red));
        QTest::mouseRelease(label, Qt::RightButton);
        // Release returns to blue, not to the green of hovering, even though the pointer is still
        // over the label. The move below precedes the leave event so that leaving is tested from a
        // hovered state.
        QCOMPARE(label->FontColour(), QColor(Qt::blue));
        QTest::mouseMove(label);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(label->FontColour(), QColor(Qt::blue));
    }
}

// The handler of clicked must run while the label still has its pressed colour, and the label
// turns blue after the handler returns. Emitting the signal after the colour reset would break
// this order.
void TestMainWindow::clickRunsBeforeRelease()
{
    Windows w;
    auto* label = w.Main<LinkLabel>("Label17");
    std::vector<QColor> seen;
    // The colour is noted inside the handler because by the time mouseRelease returns it has
    // already changed.
    connect(label, &LinkLabel::clicked, label, [&] { seen.push_back(label->FontColour()); });

    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);

    QCOMPARE(seen.size(), 1u);
    QCOMPARE(seen[0], QColor(Qt::red));
    QCOMPARE(label->FontColour(), QColor(Qt::blue));
    QCOMPARE(w.dialogs.OpenedUrls.size(), 1u);

    // Released away from the label, or with another button: no click.
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(label, Qt::RightButton);
    // Still one link: neither the release outside the label nor the right button added another.
    QCOMPARE(w.dialogs.OpenedUrls.size(), 1u);
}

// Label10 uses the same class as the links but other settings: no underline, blue under the
// pointer, no change on a press, and black once the pointer leaves.
void TestMainWindow::creditLabelColours()
{
    if (PointerIsReal)
        QSKIP(PointerIsReal);
    Windows w;
    QVERIFY(w.ShowActive());
    auto* label = w.Main<LinkLabel>("Label10");
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!label->font().underline());
    QTest::mouseMove(label);
    QCOMPARE(label->FontColour(), QColor(Qt::blue));
    QTest::mousePress(label, Qt::LeftButton);
    QCOMPARE(label->FontColour(), QColor(Qt::blue)); // no pressed colour
    QTest::mouseRelease(label, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    QCOMPARE(label->FontColour(), QColor(Qt::black));
}

// Uses the label links in the order a user might: copy, clear, copy again, close. The clipboard is
// checked after the clear as well, since it must outlive the text in the field.
void TestMainWindow::copyAndClear()
{
    Windows w;
    QVERIFY(w.ShowActive());
    auto* edit1 = w.Main<QLineEdit>("Edit1");
    edit1->setText(QStringLiteral("пароль \"1\""));
    QTest::mouseClick(w.Main("Label15"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("пароль \"1\""));
    // Copying also leaves the whole password selected in the field.
    QCOMPARE(edit1->selectedText(), edit1->text());

    QTest::mouseClick(w.Main("Label11"), Qt::LeftButton);
    QCOMPARE(edit1->text(), QString());

    // Copying an empty field leaves the clipboard as it was.
    QTest::mouseClick(w.Main("Label15"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("пароль \"1\""));

    QTest::mouseClick(w.Main("Label16"), Qt::LeftButton);
    QVERIFY(!w.Form1.isVisible());
}

// The links are recorded in the order of the clicks, Label17 first and Label10 second, so the
// indices below depend on that order. Nothing is opened in a browser.
void TestMainWindow::openTheTwoPages()
{
    Windows w;
    QTest::mouseClick(w.Main("Label17"), Qt::LeftButton);
    QTest::mouseClick(w.Main("Label10"), Qt::LeftButton);

    QCOMPARE(w.dialogs.OpenedUrls.size(), 2u);
    const QUrl update = w.dialogs.OpenedUrls[0];
    const QUrl home = w.dialogs.OpenedUrls[1];
    QVERIFY(update.isValid() && home.isValid());
    QCOMPARE(update.path(), QStringLiteral("/products/6-trelvix-12.html"));
    QCOMPARE(home.path(), QStringLiteral("/"));
    // The two hosts are compared with each other rather than with a fixed name, so both pages have
    // to move together.
    QCOMPARE(update.host(), home.host());
    // The prefix check accepts both http and https.
    QVERIFY(update.scheme().startsWith(QLatin1String("http")));
}

// A full stop is added after a letter, a digit or a slash. A message that already ends in a full
// stop, exclamation mark, quote, hyphen or closing bracket stays as it is, and so does an empty
// one.
void TestMainWindow::errorBoxFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("digit") << "Слишком длинный пароль: 5"
                           << "Слишком длинный пароль: 5.";
    QTest::newRow("cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("closing quote") << "file \"a\""
                                   << "file \"a\"";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    QTest::newRow("slash") << "path/"
                           << "path/.";
    QTest::newRow("closing bracket") << "(x)"
                                     << "(x)";
    QTest::newRow("empty") << ""
                           << "";
}

// Works on the fake dialogs directly, without a window, because the full stop is added on the way
// to the recorded message.
void TestMainWindow::errorBoxFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    FakeDialogs dialogs;
    dialogs.Error(nullptr, message);
    QCOMPARE(dialogs.Messages.size(), 1u);
    QCOMPARE(dialogs.Messages[0].Text, shown);
    QCOMPARE(dialogs.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(dialogs.Messages[0].Caption, QStringLiteral("Trelvix+"));
}

// Two names are too long to show whole, one as a single word without a break and one as a path
// with many. The short one checks that nothing is cut needlessly.
void TestMainWindow::errorBoxWithALongName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("300 Cyrillic letters") << QString(300, u'д') + ".txt";
    QTest::newRow("deep folders") << QString("папка/").repeated(60) + "list.txt";
    QTest::newRow("short") << QStringLiteral("list.txt");
}

// The real box, shown without waiting on it: it stays a box, not a strip across the screen, and
// the name keeps its start and its end.
void TestMainWindow::errorBoxWithALongName()
{
    QFETCH(QString, name);
    const QString path = "/home/user/" + name;
    const QString message =
        QStringLiteral("Cannot create file \"%1\". File name too long.").arg(path);
    // The box is shown with show() and not run with exec(), which would block the test until
    // someone closed it.
    const auto box = MakeMessageBox(nullptr, QMessageBox::Critical, "Trelvix+", message);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QVERIFY2(box->width() <= 520, qPrintable(QString::number(box->width())));
    const QString shown = box->text();
    // The start of the path and its last four characters, ".txt", must both survive, together with
    // the words around the name, so the cut has to fall inside the path.
    QVERIFY(shown.startsWith("Cannot create file \"/home/user/"));
    QVERIFY(shown.endsWith(path.right(4) + "\". File name too long."));
    // "list.txt" has 8 characters and must come out unchanged. The other names have 304 and 368
    // characters and must show an ellipsis, U+2026, where the middle was taken out.
    if (name.size() < 20)
        QCOMPARE(shown, message); // nothing cut that fits
    else
        QVERIFY(shown.contains(QChar(0x2026)));
}

// Supplies main() with the application object the widgets need. The class is declared in a source
// file rather than a header, so the moc output has to be included after it for its slots to be
// found.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
