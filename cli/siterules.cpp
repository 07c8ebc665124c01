#include "siterules.h"

#include "failure.h"

#include <QJsonDocument>
#include <QJsonObject>

extern const char SiteRulesText[];
extern const std::size_t SiteRulesSize;

namespace {

// Read on first use only: a run that makes no password by a site's rules pays nothing for it.
const QJsonObject& List()
{
    static const QJsonObject list =
        QJsonDocument::fromJson(
            QByteArray::fromRawData(SiteRulesText, static_cast<qsizetype>(SiteRulesSize)))
            .object();
    return list;
}

} // namespace

QString SiteRules(const QString& domain)
{
    // As a browser's address bar writes a name: without regard to case or a final dot.
    QString name = domain.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    for (QString tried = name; !tried.isEmpty();) {
        const QJsonValue entry = List().value(tried);
        if (entry.isObject())
            return entry.toObject().value(QStringLiteral("password-rules")).toString();
        const qsizetype dot = tried.indexOf(QLatin1Char('.'));
        tried = dot < 0 ? QString() : tried.mid(dot + 1);
    }
    throw Failure(FailureKind::SiteUnknown, {domain});
}

QStringList SiteDomains()
{
    return List().keys();
}
