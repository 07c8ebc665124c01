#include "dialogs.h"

#include "savefiledialog.h"

#include <new>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QUrl>

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

QString ErrorBoxText(const QString& message)
{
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
        action();
    } catch (const std::bad_alloc&) {
        Error(parent, QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception& failure) {
        Error(parent, QString::fromUtf8(failure.what()));
    }
}

void Dialogs::ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                          const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void Dialogs::ExecModal(QDialog* dialog)
{
    dialog->exec();
}

std::optional<SaveFileChoice> Dialogs::AskSaveFile(QWidget* parent, const SaveFileChoice& start,
                                                   const QStringList& filters)
{
    SaveFileDialog dialog(parent, filters);
    dialog.StartAt(start.FileName, start.FilterIndex);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveFileChoice{dialog.selectedFiles().constFirst(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void Dialogs::OpenUrl(const QUrl& url)
{
    // Whether a browser opens or not, nothing is reported.
    QDesktopServices::openUrl(url);
}
