#pragma once

#include "savefilechoice.h"

#include <functional>
#include <memory>
#include <optional>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QProgressDialog;
class QUrl;
class QWidget;

// Everything through which the windows wait on the user or hand work to the desktop: message
// boxes, the save dialog, modal windows and the web browser. Tests put a subclass in its place
// that answers at once and records what was asked.
class Dialogs
{
public:
    Dialogs();
    virtual ~Dialogs();

    // While the program is closing (its main window was closed during a batch run), boxes and
    // modal windows return at once unseen; the save dialog still opens, so nothing is lost.
    void SetClosing(bool closing) { m_closing = closing; }
    bool Closing() const { return m_closing; }

    void Message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                 const QString& text);
    // The toolkit's error box: error icon, the application title, and the message with a full
    // stop added where it ends in a letter, a digit or the like.
    void Error(QWidget* parent, const QString& message);
    void ShowModal(QDialog* dialog);
    // Runs a handler's action; a failure it raises ends it and is shown in the error box.
    void ReportFailures(QWidget* parent, const std::function<void()>& action);

    virtual std::optional<SaveFileChoice> AskSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                      const QStringList& filters);
    virtual void OpenUrl(const QUrl& url);

    // While a save waits for another program to finish writing its file: shows `text` with a
    // button to cancel, keeps the windows answering, and says whether to go on waiting. Called
    // about ten times a second until the wait ends, then EndWaiting.
    virtual bool KeepWaiting(QWidget* parent, const QString& text);
    virtual void EndWaiting();

protected:
    virtual void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text);
    virtual void ExecModal(QDialog* dialog);

private:
    bool m_closing = false;
    std::unique_ptr<QProgressDialog> m_waiting;
};

QString ErrorBoxText(const QString& message);
// Words of the text wider than `width` pixels, cut in their middle with an ellipsis.
QString ElideLongWords(const QString& text, const QFontMetrics& metrics, int width);
// The box Dialogs shows for a message, before it is shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& caption, const QString& text);
// The application title: the caption of the program's message and error boxes.
QString ApplicationTitle();
