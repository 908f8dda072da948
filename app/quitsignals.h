// A terminal's Ctrl+C or the session's SIGTERM ends the program the normal way, so a pending change
// is stored and the engine is stopped (and puts the sound back as it found it).
#pragma once

#include <functional>

// Calls quit on the event loop's thread when SIGINT, SIGTERM or SIGHUP arrives. Does nothing on
// platforms without these signals.
void onQuitSignal(std::function<void()> quit);
