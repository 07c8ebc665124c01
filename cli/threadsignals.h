#pragma once

// Makes the calling thread one that the stop signals (SIGINT, SIGTERM, SIGHUP) are never
// delivered to, so that they reach the thread that writes and can interrupt its write.
void KeepStopSignalsAway();
