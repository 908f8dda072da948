// The playback endpoints of Windows as the panel sees them: every render endpoint that is there now or
// unplugged (headphones not plugged in: listed, so that a profile can be bound to them beforehand), its
// id string as the output's id, its friendly name as the description, and the default playback
// endpoint (eConsole) as the current output.
//
// A thread of its own, in COM's multithreaded apartment, lists them at start and again whenever Windows
// tells of a change (IMMNotificationClient: default endpoint, state, endpoint added or removed), a few
// milliseconds later so that a burst is listed once, and publishes the list to KnownOutputs from that
// thread. stop() unregisters and releases everything before it returns.
#pragma once

#include <windows.h>

#include <thread>

class KnownOutputs;

class PlaybackEndpoints
{
public:
    explicit PlaybackEndpoints(KnownOutputs& known);
    ~PlaybackEndpoints();
    PlaybackEndpoints(const PlaybackEndpoints&) = delete;
    PlaybackEndpoints& operator=(const PlaybackEndpoints&) = delete;

    void start();
    void stop();

private:
    void run();

    KnownOutputs& known_;
    HANDLE stop_ = nullptr; // manual reset: set by stop()
    std::thread thread_;
};
