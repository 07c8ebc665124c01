#pragma once

#include "dialogs.h"

#include <deque>
#include <functional>
#include <QDialog>
#include <QUrl>
#include <vector>

struct ShownMessage
{
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
};

// Answers every question at once and records what the windows asked: no test waits on a user.
class FakeDialogs : public Dialogs
{
public:
    std::vector<ShownMessage> Messages;
    // Runs as each message is shown.
    std::function<void(const ShownMessage&)> OnMessage;
    std::vector<QUrl> OpenedUrls;

    // The save dialog: each question takes the next answer (nothing left: cancel).
    struct SaveAnswer
    {
        bool Confirmed = false;
        QString FileName;
        int FilterIndex = 0;
    };
    std::deque<SaveAnswer> SaveAnswers;
    void AnswerSave(const QString& fileName, int filterIndex = 0)
    {
        SaveAnswers.push_back({true, fileName, filterIndex});
    }
    void AnswerCancel() { SaveAnswers.push_back({}); }
    std::vector<SaveFileChoice> SaveStarts;
    QStringList SaveFilters;

    // Runs inside a real modal showing of a window; the window is closed after it if the
    // action leaves it open.
    std::function<void(QDialog*)> WhileModal;
    int ModalShowings = 0;

    std::optional<SaveFileChoice> AskSaveFile(QWidget*, const SaveFileChoice& start,
                                              const QStringList& filters) override
    {
        SaveStarts.push_back(start);
        SaveFilters = filters;
        if (SaveAnswers.empty())
            return std::nullopt;
        const SaveAnswer answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        if (!answer.Confirmed)
            return std::nullopt;
        return SaveFileChoice{answer.FileName, answer.FilterIndex};
    }

    void OpenUrl(const QUrl& url) override { OpenedUrls.push_back(url); }

protected:
    void ShowMessage(QWidget*, QMessageBox::Icon icon, const QString& caption,
                     const QString& text) override
    {
        Messages.push_back({icon, caption, text});
        if (OnMessage)
            OnMessage(Messages.back());
    }

    void ExecModal(QDialog* dialog) override
    {
        ++ModalShowings;
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog] {
                if (WhileModal)
                    WhileModal(dialog);
                if (dialog->isVisible())
                    dialog->reject();
            },
            Qt::QueuedConnection);
        Dialogs::ExecModal(dialog);
    }
};
