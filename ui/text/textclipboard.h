#pragma once

#include <functional>
#include <QClipboard>

class QMimeData;

// Where a field's copies and its primary selection go. A field does not know what its text is
// worth: the window that holds passwords hands in one that marks them as secrets. This one offers
// plain text.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;
    // Offers text, made when it is first asked for; returns what was offered, so that the offer
    // can be recognised later.
    virtual const QMimeData* Offer(std::function<QString()> text, QClipboard::Mode mode) const;
};
