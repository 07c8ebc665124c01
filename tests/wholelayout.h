#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <vector>

// The row starts of Qt's layout of the whole line: what the memo's rows must match.
inline std::vector<int> WholeLayoutStarts(const QString& line, const QFont& font, qreal width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        starts.push_back(row.textStart());
    }
    layout.endLayout();
    return starts;
}
