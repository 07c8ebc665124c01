/*
 * Asks Qt's accessibility layer what it would tell a screen reader about the controls of the main
 * window and the list window, and compares names, roles, states, values, actions and text with
 * fixed expectations. Each check builds its own pair of windows, so nothing carries over from one
 * to the next. Interface turns a window and an object name into the accessible interface that the
 * check then questions; where a state has to change first, simulated clicks and keys or the
 * widgets' setters bring it about. The fake dialogs stand between the windows and the user,
 * recording opened pages and closing modal windows.
 */
#include "linklabel.h"
#include "listmemo.h"
#include "look.h"
#include "ownsetedit.h"
#include "presetcombobox.h"
#include "spinedit.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// What a screen reader is told about each control: its name and what kind of control it is.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs the
    // latter once for each row. Renaming one means renaming both.
    void namesAndRoles_data();
    void namesAndRoles();
    void everyControlHasAName();
    void ownSetKeepsItsName_data();
    void ownSetKeepsItsName();
    void ownSetOpensItsPresets();
    void defaultButtons();
    void listWindowIsModalWhileShown();
    void strengthBarValue_data();
    void strengthBarValue();
    void linksPressLikeTheMouse();
    void statusLineFollowsTheList();
    void passwordReadsToItsEnd_data();
    void passwordReadsToItsEnd();
    void textFieldsReadAsText_data();
    void textFieldsReadAsText();
};

namespace {

// Which window a control is looked up in. The table of namesAndRoles carries it as an int, and the
// test casts it back.
enum Window
{
    Main,
    List
};

// Finds a control by object name and returns its accessible interface, which Qt's cache owns, so
// callers must not delete it. A name equal to the window's own yields the window itself. The
// window has to be given because names repeat: Button4 is "Начать" in the main window and
// "Очистить список" in the list.
QAccessibleInterface* Interface(Windows& w, Window window, const char* name)
{
    // The cast gives both branches of the conditional a common type, as the two windows are of
    // different classes.
    QWidget* form = window == Main ? static_cast<QWidget*>(&w.Form1) : &w.ListPasswordsF;
    QWidget* control = form->objectName() == QLatin1String(name) ? form
                       : window == Main                          ? w.Main(name)
                                                                 : w.List(name);
    return QAccessible::queryAccessibleInterface(control);
}

} // namespace

// Qt Test calls this once before the first test function, so the name and the look are in place
// when any windows are built.
void TestAccessibility::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Trelvix+"));
    ApplyClassicLook();
}

// One row for each control, tagged with its object name. Button4 and Button5 appear as tags twice,
// once for each window, and the window column tells them apart.
void TestAccessibility::namesAndRoles_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    // The values must be streamed in the order and with the exact types of the columns above,
    // hence the conversions to int and QString.
    const auto row = [](Window window, const char* control, QAccessible::Role role,
                        const QString& name) {
        QTest::newRow(control) << int(window) << QString::fromLatin1(control) << int(role) << name;
    };
    // A main window is a frame to assistive technology, not a filler inside one.
    row(Main, "TForm1", QAccessible::Window, QStringLiteral("Trelvix+ 1.4"));
    row(Main, "Edit1", QAccessible::EditableText, QStringLiteral("Пароль"));
    row(Main, "Label15", QAccessible::Link, QStringLiteral("Скопировать в буфер"));
    row(Main, "Label11", QAccessible::Link, QStringLiteral("Очистить"));
    row(Main, "GroupBox1", QAccessible::Grouping, QStringLiteral("Содержимое"));
    row(Main, "CheckBox1", QAccessible::CheckBox, QStringLiteral("Цифры 0..9"));
    row(Main, "CheckBox2", QAccessible::CheckBox, QStringLiteral("Строчные a..z"));
    row(Main, "CheckBox3", QAccessible::CheckBox, QStringLiteral("Прописные A..Z"));
    row(Main, "CheckBox4", QAccessible::CheckBox, QStringLiteral("Символы !?;-"));
    row(Main, "CheckBox5", QAccessible::CheckBox, QStringLiteral("Строчные а..я"));
    row(Main, "CheckBox6", QAccessible::CheckBox, QStringLiteral("Прописные А..Я"));
    row(Main, "CheckBox7", QAccessible::CheckBox, QStringLiteral("Свой набор"));
    row(Main, "Edit2", QAccessible::ComboBox, QStringLiteral("Символы своего набора"));
    row(Main, "GroupBox3", QAccessible::Grouping, QStringLiteral("Параметры"));
    row(Main, "SpinEdit1", QAccessible::SpinBox, QStringLiteral("Длина пароля"));
    row(Main, "CheckBox8", QAccessible::CheckBox, QStringLiteral("Удалять дубликаты"));
    // This box and GroupBox4 below share one name, so a listener tells them apart by role alone.
    row(Main, "CheckBoxSegm", QAccessible::CheckBox, QStringLiteral("Сегментирование"));
    row(Main, "GroupBox4", QAccessible::Grouping, QStringLiteral("Сегментирование"));
    row(Main, "SpinEdit3", QAccessible::SpinBox, QStringLiteral("Кол-во блоков"));
    row(Main, "SpinEdit4", QAccessible::SpinBox, QStringLiteral("Длина блока"));
    row(Main, "Button1", QAccessible::Button, QStringLiteral("Генерировать"));
    row(Main, "ProgressBar2", QAccessible::ProgressBar, QStringLiteral("Сложность пароля"));
    row(Main, "GroupBox2", QAccessible::Grouping, QStringLiteral("Экспорт в файл/список паролей"));
    row(Main, "SpinEdit2", QAccessible::SpinBox, QStringLiteral("Количество паролей"));
    row(Main, "Label14", QAccessible::Link, QStringLiteral("Скопировать файл в буфер"));
    row(Main, "Button4", QAccessible::Button, QStringLiteral("Начать"));
    row(Main, "Button5", QAccessible::Button, QStringLiteral("Стоп"));
    row(Main, "ProgressBar1", QAccessible::ProgressBar, QStringLiteral("Ход генерации паролей"));
    row(Main, "RadioButton1", QAccessible::RadioButton, QStringLiteral("Сохранение в файл"));
    row(Main, "RadioButton2", QAccessible::RadioButton, QStringLiteral("Генерация списка"));
    row(Main, "Label17", QAccessible::Link, QStringLiteral("Обновить"));
    row(Main, "Label10", QAccessible::Link, QStringLiteral("© Trelvix+, 2009–2026"));
    row(Main, "Label16", QAccessible::Link, QStringLiteral("Выйти"));
    row(List, "TListPasswordsF", QAccessible::Dialog, QStringLiteral("Список паролей"));
    // The name is the status text itself, here that of an empty list; statusLineFollowsTheList
    // checks it for a filled one.
    row(List, "Panel1", QAccessible::StatusBar, QStringLiteral("Количество символов: 0"));
    // A plain frame is a top-level frame to AT-SPI; the buttons' box is a panel in the window.
    row(List, "Panel2", QAccessible::Pane, QStringLiteral("Действия со списком"));
    row(List, "Button2", QAccessible::Button, QStringLiteral("Копировать весь текст"));
    row(List, "Button3", QAccessible::Button, QStringLiteral("Сохранить в файл..."));
    row(List, "Button4", QAccessible::Button, QStringLiteral("Очистить список"));
    row(List, "Button5", QAccessible::Button, QStringLiteral("Закрыть"));
}

void TestAccessibility::namesAndRoles()
{
    QFETCH(int, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);

    Windows w;
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole lookup.
    QAccessibleInterface* iface = Interface(w, Window(window), control.toLatin1().constData());
    // A failed QVERIFY returns from the test, so the lines below never use a null interface.
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void TestAccessibility::everyControlHasAName()
{
    // A control added later without a name is read out as nothing at all.
    Windows w;
    for (QWidget* window :
         {static_cast<QWidget*>(&w.Form1), static_cast<QWidget*>(&w.ListPasswordsF)}) {
        // Goes through descendants at every depth but not the window itself, whose name
        // namesAndRoles checks.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Qt's own parts (a spin field's editor, scroll bars) are read through their owner.
            if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_"))
                continue;
            // Link labels stay in the check although they are labels too; inherits goes by the
            // class name in the meta-object.
            if (qobject_cast<QLabel*>(control) && !control->inherits("LinkLabel"))
                continue; // plain labels are read by their text, which is what they show
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
            // The object name goes into the failure message, since the loop would otherwise not
            // say which control failed.
            QVERIFY2(iface, qPrintable(control->objectName()));
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }
}

// In the last row the typed capital is kept and the preset supplies the rest: "A" becomes a
// 26-character value that starts with "A" and goes on in small letters.
void TestAccessibility::ownSetKeepsItsName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("typed") << QStringLiteral("xyz") << QStringLiteral("xyz");
    // Completed from the first preset that matches, the Latin small letters.
    QTest::newRow("completed from a preset")
        << QStringLiteral("A") << QStringLiteral("Abcdefghijklmnopqastuvwxyz");
}

void TestAccessibility::ownSetKeepsItsName()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    Windows w;
    // Edit2 is disabled until this box is ticked, and a disabled widget takes no keys, so this
    // comes before the typing.
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    QTest::keyClicks(edit2, typed);
    QCOMPARE(edit2->Text(), value);

    QAccessibleInterface* box = Interface(w, Main, "Edit2");
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Символы своего набора"));
    QCOMPARE(box->text(QAccessible::Value), value);
    QVERIFY(box->state().editable);
    // Its parts stay reachable: the drop-down list first, then the text field with the text.
    QCOMPARE(box->childCount(), 2);
    QCOMPARE(box->child(0)->object(), edit2->view());
    QCOMPARE(box->child(1)->object(), edit2->Editor());
    // Navigation has to agree in both directions: the child's index leads back to 1, and its
    // parent back to the combo box.
    QCOMPARE(box->indexOfChild(box->child(1)), 1);
    QCOMPARE(box->child(1)->parent()->object(), edit2);
    QCOMPARE(box->child(1)->textInterface()->text(0, int(value.size())), value);
}

// The same menu action works as a toggle: the first call opens the list, the second closes it, and
// the collapsed and expanded states follow.
void TestAccessibility::ownSetOpensItsPresets()
{
    Windows w;
    QVERIFY(w.ShowActive());
    w.Main<QCheckBox>("CheckBox7")->setChecked(true);
    auto* edit2 = w.Main<PresetComboBox>("Edit2");
    QAccessibleInterface* box = Interface(w, Main, "Edit2");
    QVERIFY(box->state().collapsed);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // Polls while events are processed, because the list need not be visible the moment the action
    // returns.
    QTRY_VERIFY(edit2->view()->isVisible());
    QVERIFY(box->state().expanded);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(!edit2->view()->isVisible());

    // Disabled, as it is until "Свой набор" is ticked, it opens nothing.
    w.Main<QCheckBox>("CheckBox7")->setChecked(false);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // Gives a late opening time to happen. A polling check would pass at once here, since the list
    // is hidden to begin with.
    QTest::qWait(50);
    QVERIFY(!edit2->view()->isVisible());
}

void TestAccessibility::defaultButtons()
{
    // A screen reader says which button Enter presses.
    Windows w;
    // Each window is checked with a button that is the default and one that is not, so an
    // interface marking every button would fail.
    QVERIFY(Interface(w, Main, "Button1")->state().defaultButton);
    QVERIFY(!Interface(w, Main, "Button4")->state().defaultButton);
    QVERIFY(Interface(w, List, "Button5")->state().defaultButton);
    QVERIFY(!Interface(w, List, "Button2")->state().defaultButton);
}

// Generates three passwords into the list, which shows the list window modally, and reads its
// modal state before and during that showing.
void TestAccessibility::listWindowIsModalWhileShown()
{
    Windows w;
    w.Main<SpinEdit>("SpinEdit2")->setValue(3);
    w.Main<QRadioButton>("RadioButton2")->setChecked(true);
    bool modalWhileShown = false;
    // Runs inside the dialog's own event loop, the only time the state can be seen as modal. The
    // fake then rejects the dialog if it is still visible, which lets the click below return.
    w.dialogs.WhileModal = [&](QDialog* dialog) {
        modalWhileShown = QAccessible::queryAccessibleInterface(dialog)->state().modal;
    };
    QVERIFY(!Interface(w, List, "TListPasswordsF")->state().modal);
    QTest::mouseClick(w.Main("Button4"), Qt::LeftButton);
    QCOMPARE(w.dialogs.ModalShowings, 1);
    QVERIFY(modalWhileShown);
    QVERIFY(!Interface(w, Main, "TForm1")->state().modal);
}

void TestAccessibility::strengthBarValue_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    // The score is sets times length: 4 sets of 10 characters make 40, under the bar's maximum of
    // 96.
    QTest::newRow("the defaults") << 10 << 40 << QStringLiteral("40 из 96");
    // 4 sets of 32 characters score 128: the bar is full and reads so.
    QTest::newRow("over a full bar") << 32 << 96 << QStringLiteral("96 из 96");
}

void TestAccessibility::strengthBarValue()
{
    QFETCH(int, length);
    QFETCH(int, current);
    QFETCH(QString, text);
    Windows w;
    // Taken before the password is generated, so the value read later has to come from the bar's
    // current state, not from when the interface was made.
    QAccessibleInterface* bar = Interface(w, Main, "ProgressBar2");
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Сложность пароля"));
    w.Main<SpinEdit>("SpinEdit1")->setValue(length);
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    QAccessibleValueInterface* value = bar->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), current);
    QCOMPARE(value->maximumValue().toInt(), 96);
    // Read as the score it is, not as a percentage of the bar.
    QCOMPARE(bar->text(QAccessible::Value), text);
}

void TestAccessibility::linksPressLikeTheMouse()
{
    Windows w;
    auto* edit1 = w.Main<QLineEdit>("Edit1");
    edit1->setText(QStringLiteral("abc"));
    QAccessibleInterface* clear = Interface(w, Main, "Label11");
    QAccessibleActionInterface* actions = clear->actionInterface();
    QVERIFY(actions);
    // Press has to be the one action on offer; an extra one would fail the comparison.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(edit1->text(), QString());

    // The update link opens its page; the disabled file link stays inert as it does to the mouse.
    Interface(w, Main, "Label17")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The fake dialogs record the address instead of opening a browser.
    QCOMPARE(w.dialogs.OpenedUrls.size(), 1u);
    QAccessibleInterface* fileLink = Interface(w, Main, "Label14");
    QVERIFY(fileLink->state().disabled);
    QVERIFY(fileLink->state().linked);
    // The slot runs directly within the signal, so a click sent by the action would show here as
    // soon as doAction returns, with no waiting.
    bool copied = false;
    connect(static_cast<LinkLabel*>(w.Main("Label14")), &LinkLabel::clicked, this,
            [&] { copied = true; });
    fileLink->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!copied);
}

// Each line break counts as two characters, so 3 + 2 + 3 + 2 makes 10, and the break at the end
// starts no third line. The changing text is the name, while the description stays fixed.
void TestAccessibility::statusLineFollowsTheList()
{
    Windows w;
    w.ListPasswordsF.SetListText("one\r\ntwo\r\n");
    QCOMPARE(Interface(w, List, "Panel1")->text(QAccessible::Name),
             QStringLiteral("Строк: 2, символов: 10"));
    QCOMPARE(Interface(w, List, "Panel1")->text(QAccessible::Description),
             QStringLiteral("Строка состояния"));
}

void TestAccessibility::passwordReadsToItsEnd_data()
{
    QTest::addColumn<int>("blocks"); // 0: not segmented
    QTest::addColumn<int>("length");
    QTest::newRow("the default password") << 0 << 10;
    // 40 blocks of 4 characters with 39 single separators between them make 160 + 39 = 199. The
    // test leaves the block length alone, so this rests on the value the window starts with.
    QTest::newRow("wider than the field, scrolled to its end") << 40 << 40 * 5 - 1;
}

void TestAccessibility::passwordReadsToItsEnd()
{
    // A screen reader reads as far as the attribute runs go, and finds a character by its
    // rectangle: one run over the whole text at every offset, the end included, and each
    // character in sight found again at the middle of its rectangle.
    QFETCH(int, blocks);
    QFETCH(int, length);
    Windows w;
    QVERIFY(w.ShowActive());
    if (blocks > 0) {
        w.Main<QCheckBox>("CheckBoxSegm")->setChecked(true);
        w.Main<SpinEdit>("SpinEdit3")->setValue(blocks);
    }
    QTest::mouseClick(w.Main("Button1"), Qt::LeftButton);
    auto* edit1 = w.Main<QLineEdit>("Edit1");
    edit1->setFocus();
    // Moves the cursor to the end without selecting, which scrolls a long password so that its
    // tail is in sight.
    edit1->end(false);
    QAccessibleTextInterface* text = Interface(w, Main, "Edit1")->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), length);
    QCOMPARE(text->text(0, length), edit1->text());
    for (int offset = 0; offset <= length; ++offset) {
        // Reset for each offset, so that a call which leaves them unset fails instead of passing
        // on the previous result.
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        QVERIFY2(
            start == 0 && end == length,
            qPrintable(QStringLiteral("offset %1: run %2..%3").arg(offset).arg(start).arg(end)));
    }
    // Character rectangles are in screen coordinates, so the field's own rectangle is mapped to
    // them before the two are compared.
    const QRect field(edit1->mapToGlobal(QPoint(0, 0)), edit1->size());
    int inSight = 0;
    for (int offset = 0; offset < length; ++offset) {
        const QRect rect = text->characterRect(offset);
        // Characters scrolled out of the field or cut by its edge are passed over, as their middle
        // may not be on view.
        if (!field.contains(rect))
            continue;
        ++inSight;
        QCOMPARE(text->offsetAtPoint(rect.center()), offset);
    }
    // Keeps the loop from passing by skipping everything: the default password needs all 10 of its
    // characters in sight, the one of 199 at least 10.
    QVERIFY(inSight >= std::min(length, 10));
}

void TestAccessibility::textFieldsReadAsText_data()
{
    QTest::addColumn<QString>("field");
    // Qt Test turns a plain string literal into a QString for a column of that type.
    QTest::newRow("the list") << "Memo1";
    QTest::newRow("the own set's field") << "OwnSetEdit";
    QTest::newRow("the password") << "Edit1";
}

void TestAccessibility::textFieldsReadAsText()
{
    // The program's own text fields are Qt's widgets to Qt's own guess, with no text to read:
    // the windows give each its interface.
    QFETCH(QString, field);
    Windows w;
    QVERIFY(w.ShowActive());
    // The last letter lies outside Latin-1, so text that went through an 8-bit Latin conversion on
    // the way would not compare equal.
    const QString text = QStringLiteral("abc\u0439");
    QWidget* widget = nullptr;
    if (field == QLatin1String("Memo1")) {
        auto* memo = w.List<ListMemo>("Memo1");
        memo->SetText(text);
        widget = memo;
    } else if (field == QLatin1String("OwnSetEdit")) {
        // Found by its type inside the combo box; "OwnSetEdit" in the table only selects this
        // branch.
        auto* edit = w.Main("Edit2")->findChild<OwnSetEdit*>();
        edit->SetText(text);
        widget = edit;
    } else {
        auto* edit = w.Main<QLineEdit>("Edit1");
        edit->setText(text);
        widget = edit;
    }
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(read);
    QCOMPARE(read->role(), QAccessible::EditableText);
    QVERIFY(read->textInterface());
    // Being readable is not enough: the role promises an editable field, so the interface for
    // editing must be there too.
    QVERIFY(read->editableTextInterface());
    QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), text);
}

// Supplies main, which creates the application object and runs the slots. The moc include after it
// is needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
