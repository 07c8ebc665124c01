#pragma once

#include <QString>

// The pages the window links to, on the maker's site (a build setting).
QString HomePageUrl();
QString UpdatePageUrl();
