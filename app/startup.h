#pragma once

// What the process sets up with the system before anything else runs; one file per system.
void PrepareProcess();
