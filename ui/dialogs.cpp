/*
 * Shows message boxes, modal dialogs, the save dialog and a cancellable wait window, and opens web
 * addresses. Message and ShowModal check the closing flag, then hand over to the virtual
 * ShowMessage and ExecModal, so a subclass replaces the display and keeps the check. Exceptions
 * caught by ReportFailures reach the user through Error and Message, and so obey the same flag.
 * KeepWaiting creates its window on the first call and holds it until EndWaiting.
 */
#include "dialogs.h"

#include "failuretext.h"
#include "systemsavedialog.h"
#include "windowtext.h"

#include <memory>
#include <new>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QUrl>

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

QString ErrorBoxText(const QString& message)
{
    // Compares character codes: "file 7" becomes "file 7.", while a text ending in "." or "!"
    // stays unchanged. The empty check comes first because back() needs a character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Dialogs::Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                      const QString& text)
{
    if (!m_closing)
        ShowMessage(parent, icon, caption, text);
}

void Dialogs::Error(QWidget* parent, const QString& message)
{
    Message(parent, QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message));
}

void Dialogs::ShowModal(QDialog* dialog)
{
    if (!m_closing)
        ExecModal(dialog);
}

void Dialogs::ReportFailures(QWidget* parent, const std::function<void()>& action)
{
    try {
        // bad_alloc is itself a std::exception, so its handler must precede the general one to
        // give the program's own text.
        action();
    } catch (const std::bad_alloc&) {
        Error(parent, FailureText(FailureKind::OutOfMemory));
    } catch (const Failure& failure) {
        Error(parent, FailureText(failure));
    } catch (const std::exception& failure) {
        Error(parent, QString::fromUtf8(failure.what()));
    }
}

QString ElideLongWords(const QString& text, const QFontMetrics& metrics, int width)
{
    // Empty parts are kept, so runs of spaces survive the join.
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > width)
            word = metrics.elidedText(word, Qt::ElideMiddle, width);
    }
    return words.join(u' ');
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& caption, const QString& text)
{
    // Built without text first, because the cutting below needs the box's own font metrics.
    auto box = std::make_unique<QMessageBox>(icon, caption, QString(), QMessageBox::Ok, parent);
    // A box wraps its text between words only; a long file name would stretch it across the
    // screen. Such a word keeps its start and its end: the folder it is in and the file's name.
    constexpr int LongestWord = 360;
    box->setText(ElideLongWords(text, box->fontMetrics(), LongestWord));
    return box;
}

void Dialogs::ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                          const QString& text)
{
    MakeMessageBox(parent, icon, caption, text)->exec();
}

void Dialogs::ExecModal(QDialog* dialog)
{
    dialog->exec();
}

std::optional<SaveFileChoice> Dialogs::AskSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                   const QStringList& filters)
{
    return AskSystemSaveFile(parent, start, filters);
}

bool Dialogs::KeepWaiting(QWidget* parent, const QString& text)
{
    if (!m_waiting) {
        // Not exec(): the wait goes on in the save's own loop, which pumps the events.
        m_waiting =
            std::make_unique<QProgressDialog>(text, Words(WindowText::Cancel), 0, 0, parent);
        m_waiting->setWindowTitle(ApplicationTitle());
        m_waiting->setWindowModality(Qt::WindowModal);
        m_waiting->setMinimumDuration(0);
        m_waiting->show();
    }
    // Delivers a click on the cancel button before the check below reads it.
    QCoreApplication::processEvents();
    return !m_waiting->wasCanceled();
}

void Dialogs::EndWaiting()
{
    // Drops a cancelled state too, so the next wait starts with a new window.
    m_waiting.reset();
}

// Defined here, where QProgressDialog is a complete type, as deleting m_waiting requires.
Dialogs::Dialogs() = default;
Dialogs::~Dialogs() = default;

void Dialogs::OpenUrl(const QUrl& url)
{
    // Whether a browser opens or not, nothing is reported.
    QDesktopServices::openUrl(url);
}
