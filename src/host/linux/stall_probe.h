#pragma once

#include <QString>

namespace trovaleza::host {

// A measuring aid for benchmarks of the whole program, off unless the environment variable
// TROVALEZA_STALL_LOG names a file. A watcher thread then posts a heartbeat to the UI thread
// every few milliseconds and appends one line to that file for every heartbeat the UI thread
// answered late (the window could not answer for that long), plus the resident memory:
//   stall <epoch ms when it began> <ms>      (TROVALEZA_STALL_MIN_MS, default 20 ms)
//   rss <epoch ms> <MiB now> <MiB peak>      (every 250 ms)
//   mark <epoch ms> <name>                   (markStall)
//   frame <epoch ms, to the microsecond>      (each repaint of a window begins; only with
//                                             TROVALEZA_STALL_FRAMES=1)
// Lines are written as they happen, so a killed program leaves what it measured.
void startStallProbe();

// Notes a named moment (the first frame, say) in the probe's log; nothing when it is off.
void markStall(const QString& name);

} // namespace trovaleza::host
