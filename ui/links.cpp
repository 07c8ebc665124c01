/*
 * Puts fixed page paths after the site's address while compiling.
 */
#include "links.h"

QString HomePageUrl()
{
    return QStringLiteral(TRELVIX_SITE_URL "/");
}

QString UpdatePageUrl()
{
    return QStringLiteral(TRELVIX_SITE_URL "/products/6-trelvix-12.html");
}
