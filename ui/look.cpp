#include "look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QWidget>

namespace {

class ClassicStyle : public QProxyStyle
{
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // A progress bar marked "segmented" fills with separate blocks, the classic look of a bar
    // that counts work done; the others fill smoothly.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (element != CE_ProgressBarContents || !bar || !widget ||
            !widget->property("segmented").toBool() || bar->maximum <= bar->minimum)
            return QProxyStyle::drawControl(element, option, painter, widget);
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
};

// Debian has no Tahoma for fontconfig, but Wine's fonts package carries a metric-compatible one.
void EnsureTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") +
                                          QLatin1String(file));
}

} // namespace

void ApplyClassicLook()
{
    EnsureTahoma();
    QApplication::setStyle(new ClassicStyle);
}
