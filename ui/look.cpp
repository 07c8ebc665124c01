#include "look.h"

#include "fontfiles.h"
#include "linebox.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QTextLayout>
#include <QWidget>

namespace {

// The lines of a wrapped text as Qt breaks them at this width, without the spaces at the breaks.
QStringList WrapLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines.append(part);
    }
    layout.endLayout();
    return lines;
}

// Paints a label's text in place of the label, twice, the second time a pixel to the right.
class OverstrikePainter : public QObject
{
public:
    explicit OverstrikePainter(QLabel* label) : QObject(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (event->type() != QEvent::Paint || !label)
            return false;
        QPainter painter(label);
        const int flags = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        const QRect room = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        for (int dx : {0, 1})
            label->style()->drawItemText(&painter, room.translated(dx, 0), flags, label->palette(),
                                         label->isEnabled(), label->text(),
                                         label->foregroundRole());
        return true;
    }
};

class ClassicStyle : public QProxyStyle
{
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing)
            return 3;
        // The Windows style keeps a pixel around every button that could become the default, so
        // its bevel sits inside the rectangle it was given. Only the default button itself gives
        // that pixel to its dark frame; the others fill their rectangles with the bevel.
        if (metric == PM_ButtonDefaultIndicator) {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            return button && (button->features & QStyleOptionButton::DefaultButton)
                       ? QProxyStyle::pixelMetric(metric, option, widget)
                       : 0;
        }
        // A progress bar repaints only when its value moves by a chunk; a smooth bar's chunk is a
        // pixel.
        if (metric == PM_ProgressBarChunkWidth && IsSmoothBar(widget))
            return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Windows' check boxes and radio buttons answer a click anywhere in their rectangle, not only
    // on the box and its caption.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override
    {
        if (element == SE_CheckBoxClickRect || element == SE_RadioButtonClickRect)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }

    // Wrapped text goes down in the designed line box, each line placed as a one-line text is.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override
    {
        if (!(flags & Qt::TextWordWrap) || text.isEmpty() || text.contains(u'\n'))
            return QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text,
                                             textRole);
        const QFont font = painter->font();
        const QFontMetrics metrics(font);
        const int lineHeight = DesignedLineHeight(font);
        const QStringList lines = WrapLines(text, font, rect.width());
        const int block = int(lines.size()) * lineHeight;
        // A label that sized itself, as in a message box, made room for Qt's line spacing only.
        if (block > rect.height())
            return QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text,
                                             textRole);
        int top = rect.top();
        if (flags & Qt::AlignBottom)
            top = rect.bottom() + 1 - block;
        else if (flags & Qt::AlignVCenter)
            top = rect.top() + (rect.height() - block) / 2;
        top += DesignedAscent(font) - metrics.ascent();
        const int lineFlags = (flags & ~(Qt::TextWordWrap | Qt::AlignVertical_Mask)) | Qt::AlignTop;
        for (const QString& line : lines) {
            QProxyStyle::drawItemText(painter, QRect(rect.left(), top, rect.width(), lineHeight),
                                      lineFlags, palette, enabled, line, textRole);
            top += lineHeight;
        }
    }

    // The default button's dark frame runs along the very edge of its rectangle, around the bevel.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameDefaultButton)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const QRect r = option->rect;
        const QColor frame = option->palette.color(QPalette::Shadow);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
    }

    // A progress bar marked "segmented" fills with separate blocks, the classic look of a bar
    // that counts work done; the others fill smoothly.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (element != CE_ProgressBarContents || !bar || !widget || bar->maximum <= bar->minimum)
            return QProxyStyle::drawControl(element, option, painter, widget);
        if (IsSmoothBar(widget))
            return DrawSmoothBar(*bar, painter);
        const QRect area = option->rect.adjusted(2, 2, -2, -2);
        const qint64 span = qint64(bar->maximum) - bar->minimum;
        const int filled =
            static_cast<int>(area.width() * (qint64(bar->progress) - bar->minimum) / span);
        const int block = std::max(4, area.height() * 2 / 3);
        const QBrush brush = option->palette.brush(QPalette::Highlight);
        for (int x = 0; x < filled; x += block + 2)
            painter->fillRect(
                QRect(area.left() + x, area.top(), std::min(block, filled - x), area.height()),
                brush);
    }

private:
    static bool IsSmoothBar(const QWidget* widget)
    {
        return qobject_cast<const QProgressBar*>(widget) && !widget->property("segmented").toBool();
    }

    // Proportional to the pixel, and never empty for a value above the minimum: the strength bar
    // must tell a weak password from none.
    static void DrawSmoothBar(const QStyleOptionProgressBar& bar, QPainter* painter)
    {
        const QRect area = bar.rect;
        const qint64 span = qint64(bar.maximum) - bar.minimum;
        const qint64 done = std::clamp<qint64>(qint64(bar.progress) - bar.minimum, 0, span);
        int filled = static_cast<int>((done * area.width() + span / 2) / span);
        if (done > 0)
            filled = std::max(filled, 1);
        painter->fillRect(QRect(area.left(), area.top(), filled, area.height()),
                          bar.palette.brush(QPalette::Highlight));
    }
};

void EnsureTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const QString& folder : TahomaFolders())
        if (QFontDatabase::addApplicationFont(folder + QLatin1String("/tahoma.ttf")) != -1) {
            QFontDatabase::addApplicationFont(folder + QLatin1String("/tahomabd.ttf"));
            return;
        }
}

} // namespace

void Overstrike(QLabel* label)
{
    label->installEventFilter(new OverstrikePainter(label));
}

void ApplyClassicLook()
{
    EnsureTahoma();
    QApplication::setStyle(new ClassicStyle);
    // Captions are measured by the font's own advances, as the boxes were sized for them.
    // Windows' font engine hints them to whole pixels by default, which makes Wine's Tahoma 8 pt
    // up to 7 pixels wider on a caption than its design; FreeType hints only vertically anyway.
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(font);
}
