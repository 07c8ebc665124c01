#pragma once

// What the process sets up with the system before anything else runs; one file per system.
// `argv` is main's: the process may start itself again with it.
void PrepareProcess(char** argv);
