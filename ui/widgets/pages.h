#pragma once

#include <cstddef>

// Zeroed memory in whole pages straight from the system, for large tables that come and go as a
// whole; one file per system.
void* MapPages(std::size_t bytes); // null when the system has none to give
void UnmapPages(void* pages, std::size_t bytes);
// Asks for large pages where the system gives them on request; a hint, nothing more.
void AdviseHugePages(void* pages, std::size_t bytes);
