#pragma once

// Ends the program when the system asks it to (SIGTERM, SIGINT or SIGHUP on POSIX systems, each
// unless it was ignored when the program started, as under nohup), but only between the handlers
// of its events: a save in progress, which runs inside one, is finished first, so that no file is
// left half written and no temporary file behind. It then ends as the signal would have. An event
// loop that does not come round within a few seconds, or a second request, does not keep the
// program alive: it ends then, once a save that is writing has finished. Needs the application
// object; one file per system.
void EndOnTerminationRequests();
