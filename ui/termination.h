#pragma once

// Ends the program when the system asks it to (SIGTERM, SIGINT or SIGHUP on POSIX systems), but
// only between the handlers of its events: a save in progress, which runs inside one, is finished
// first, so that no file is left half written and no temporary file behind. It then ends as the
// signal would have. Needs the application object; one file per system.
void EndOnTerminationRequests();
