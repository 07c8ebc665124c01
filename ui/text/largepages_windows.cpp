#include "largepages.h"

// Windows gives large pages only to accounts that hold the right to lock pages in memory, which
// users do not: small pages it is.
void AskForLargePages(const void*, std::size_t) {}

QString LargeText(qsizetype size)
{
    return QString(size, Qt::Uninitialized);
}
