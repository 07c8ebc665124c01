#pragma once

#include "textclipboard.h"

#include <functional>
#include <QString>

// The X11 primary selection: what is selected is offered there, and a middle click pastes it.
// Reached through this class so that platforms without one can stand in for one.
class PrimarySelection
{
public:
    virtual ~PrimarySelection() = default;
    virtual bool Supported() const;
    virtual QString Text() const;
    // Offers text through `clipboard`, and takes the offer back while it is still there.
    virtual void Offer(const std::function<QString()>& text, const TextClipboard& clipboard);
    virtual void Withdraw();

private:
    const QMimeData* m_offered = nullptr;
};
