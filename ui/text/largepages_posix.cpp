#include "largepages.h"

#include <cstdint>
#include <sys/mman.h>

void AskForLargePages(const void* data, std::size_t bytes)
{
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t page = LargePage;
    const std::uintptr_t start = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    // Linux gives them to whoever asks unless transparent huge pages are off; a refusal (or an
    // older kernel) leaves the small pages, which only cost time.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

QString LargeText(qsizetype size)
{
    QString text;
    text.reserve(size);
    AskForLargePages(text.constData(), static_cast<std::size_t>(size) * sizeof(char16_t));
    text.resize(size);
    return text;
}
