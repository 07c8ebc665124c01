#pragma once

#include <QString>
#include <QStringList>

// The rules a site publishes for its passwords, from the list built into trelvix-gen. A domain's
// rule covers its subdomains: login.example.com takes example.com's when it has none of its own.
// Raises Failure (SiteUnknown) for a domain the list does not hold.
QString SiteRules(const QString& domain);
// Every domain of the list.
QStringList SiteDomains();
