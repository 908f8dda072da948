// Decides what the engine puts into the PipeWire graph, and keeps it that way as the graph changes.
//
//   application stream ──► StreamFilter (its own profile, the device's volume) ──► real output
//                                                                          └─────► "KVOR Sound Equalizer"
//
// - The sink "KVOR Sound Equalizer" (MainSink) is made the default output, so the session manager
//   links every new application stream to it. The output that was the default is remembered; the
//   filters play into it, and it becomes the default again when the engine stops. While that output
//   is gone, the filters play on the output the session manager would choose next. The sink itself
//   plays nowhere: the filters feed it too, so its monitor carries what is heard.
// - For every stream the session manager links to the sink, the Router links the stream straight to
//   the output at once (so it is heard from its first cycles) and creates a StreamFilter for the
//   stream's executable. Once the stream → filter → output and filter → sink links all carry sound,
//   the filter is heard instead: the direct link and the session manager's link into the sink go.
//   The session manager still counts the stream as linked to our sink, so it leaves our links alone;
//   when the sink goes, it relinks the stream to the new default as it does for any removed output.
//   A stream whose filter cannot be made keeps its direct link.
// - No node that follows another's clock stands between a stream and the output: the output, which
//   drives the graph, plays what is ready in each cycle, and a program that has just joined (and may
//   not run for its first cycle or two) holds up only itself and the sink's monitor.
// - A stream the user moves to another output (its session manager link now ends at another sink)
//   loses its filter. A filter whose stream is gone is removed.
// - Picking another default output while the engine runs makes the engine play on that output and
//   take the default back.
//
// Everything runs on the backend's main-loop thread; graph changes are handled in one pass once the
// loop is idle (reconcile), which makes the order of PipeWire's events irrelevant.
#pragma once

#include "graph.h"

#include <pipewire/pipewire.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

class EngineState;
class MainSink;
class StreamFilter;

// The default output as it was before the engine took it; outlives one connection to PipeWire.
struct PreviousOutput {
    bool known = false;                    // configured has been read
    std::optional<std::string> configured; // the user's choice (none: never chosen)
    std::string playback;                  // node.name of the output the engine plays on
};

class Router
{
public:
    Router(pw_core* core, EngineState& state, PreviousOutput& previous);
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // Stopping, in steps: giveBack() gives the default output back; the session manager moves the
    // streams there, and each stream it moves loses its filter after a fade out (streamsMoved() once
    // none is left). fadeOut() then fades out the filters of the streams that did not move, and
    // shutdown() removes everything we created. The caller waits for the server to process
    // this, then calls forgetStandInChoice(), and waits again before disconnecting.
    void giveBack();
    bool streamsMoved();
    void fadeOut();
    bool fadedOut() const;
    void shutdown();
    // Takes back the output named as the default in giveBack() when the user had chosen none.
    void forgetStandInChoice();

private:
    struct Link;

    void schedule();
    static void onSchedule(void* data, uint64_t count);
    void reconcile();
    void createSink();
    void claimDefault();
    void takeDefault();
    // The latest choice of another output (or of none) made since we last looked, ours left out; none
    // when every change since was our own.
    std::optional<std::optional<std::string>> newPick();
    // Plays on that output from now on if it is an output device (not ours).
    void playOn(const std::optional<std::string>& output);
    // The output the sink plays on: the chosen one, else the one of the highest priority.
    uint32_t playbackDevice() const;
    using Ports = std::set<std::pair<uint32_t, uint32_t>>; // (output port, input port)
    // Links the ports to the input ports of node to (channel to channel, else in turn) and adds them to
    // wanted; true once all those links are active.
    bool connect(uint32_t from, const std::map<std::string, uint32_t>& sources, uint32_t to, bool passive,
                 Ports& wanted);
    // Drops our links into output devices that are not wanted (any more).
    void dropLinksIntoOutputs(const Ports& wanted);
    void dropStaleFilters();
    void ensureFilter(uint32_t stream);
    void wire(uint32_t stream, StreamFilter& filter, uint32_t sink, uint32_t output, Ports& wanted);
    bool movedAway(uint32_t stream) const;
    bool ours(uint32_t node) const;
    void link(uint32_t outNode, uint32_t outPort, uint32_t inNode, uint32_t inPort, bool passive = false);
    void unlink(const std::pair<uint32_t, uint32_t>& ports);
    void dropLinks(bool onlyDead);

    pw_core* core_;
    EngineState& state_;
    PreviousOutput& previous_;
    pw_loop* loop_;
    spa_source* event_ = nullptr;
    std::unique_ptr<Graph> graph_;
    std::unique_ptr<MainSink> sink_;
    std::map<uint32_t, std::unique_ptr<StreamFilter>> filters_; // by stream node
    std::set<uint32_t> refused_;                                // serials of the streams whose filter failed
    std::map<std::pair<uint32_t, uint32_t>, Link*> links_;      // ours, by (output port, input port)
    std::map<std::pair<uint32_t, uint32_t>, int> linkFailures_;
    Ports unlinked_;                      // links of ours that we removed and the daemon may still report
    uint32_t ownClient_ = SPA_ID_INVALID; // the client id of our connection
    bool stopped_ = false;                // shut down: nothing is to be created any more
    bool leaving_ = false;                // giving back: streams move on, nothing new is filtered
    std::string inUseAtStart_;            // the output in use (default.audio.sink) when the sink was made
    bool claimed_ = false;                // we made (or found) our sink the default output
    bool standInChoice_ = false;          // giveBack() named our playback output for a user without a choice
    uint64_t seenChanges_ = 0;            // changes of the default looked at so far
};
