#pragma once

#include <functional>
#include <QString>

class QMimeData;

// The X11 primary selection: what is selected is offered there, and a middle click pastes it.
// Reached through this class so that platforms without one can stand in for one.
class PrimarySelection
{
public:
    virtual ~PrimarySelection() = default;
    virtual bool Supported() const;
    virtual QString Text() const;
    // Offers text, marked as a secret where `secret` says so, and takes the offer back while it
    // is still there.
    virtual void Offer(const std::function<QString()>& text, bool secret);
    virtual void Withdraw();

private:
    const QMimeData* m_offered = nullptr;
};

// Puts text on the clipboard, or on the primary selection, made when it is first asked for and
// marked as a secret where `secret` says so. Returns what was offered.
const QMimeData* OfferText(const std::function<QString()>& text, bool secret, bool selection);
