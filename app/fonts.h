#pragma once

// The windows are laid out for Tahoma. Where the system has none, the metric-compatible one that
// Wine ships is loaded for the program.
void EnsureTahoma();
