// A terminal's Ctrl+C, the session's SIGTERM or a closed terminal's SIGHUP ends the program the normal
// way, so a pending change is stored and the engine is stopped (and puts the sound back as it found it).
#pragma once

#include <functional>

// Catches SIGINT, SIGTERM and SIGHUP from now on (also when the parent started the program with them
// blocked). Call it first thing: a signal caught before onQuitSignal waits for it.
void catchQuitSignals();

// Calls quit on the event loop's thread, once, when one of those signals arrives or has arrived since
// catchQuitSignals. Needs the application object. Does nothing on platforms without these signals.
void onQuitSignal(std::function<void()> quit);
