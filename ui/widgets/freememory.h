#pragma once

// Hands the memory that freed blocks leave in the heap back to the system, so that a list that
// is gone no longer counts against the program, nor stays in its pages.
void ReleaseFreeMemory();
