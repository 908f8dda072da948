// The playback devices ("outputs") the engine knows, as the panel reads them through list_outputs and
// is told of through watch_outputs (see engine_api.h).
//
// A backend that knows outputs publishes the whole list from its own thread whenever it may have
// changed; KnownOutputs keeps the last list for the panel's thread and tells the watcher when it really
// changed. OutputWatch is the panel's registration: whom to tell, and a guarantee that a function
// unregistered is not called any more.
#pragma once

#include "engine_api.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct OutputInfo {
    std::string id;          // UTF-8, stable across restarts (see engine_api.h)
    std::string description; // UTF-8, what a user reads
    bool current = false;    // the output the engine plays on now
    bool available = false;  // can play now

    bool operator==(const OutputInfo& other) const
    {
        return id == other.id && description == other.description && current == other.current &&
               available == other.available;
    }
    bool operator!=(const OutputInfo& other) const { return !(*this == other); }
};

using OutputList = std::optional<std::vector<OutputInfo>>; // nullopt: not known (yet)

class KnownOutputs
{
public:
    // changed: called after publish() changed the list, from the publishing thread, with no lock held.
    explicit KnownOutputs(std::function<void()> changed);

    // From the backend's thread. Calls changed when the list differs from the last one.
    void publish(OutputList outputs);
    // Forgets the list without telling anyone (the engine stopped: the panel asked for it).
    void clear();
    OutputList get() const;

private:
    std::function<void()> changed_;
    mutable std::mutex mutex_;
    OutputList outputs_;
};

// Copies the outputs into at most capacity records; returns how many outputs there are.
int fillOutputRecords(const std::vector<OutputInfo>& outputs, OutputRecord* records, int capacity);

// Copies UTF-8 text into a zero-terminated buffer of the given size, cut at a character boundary
// where it does not fit. Bytes that are not UTF-8 become '?'.
void copyBoundedUtf8(std::string_view text, char* buffer, std::size_t size);

// The function registered with watch_outputs.
class OutputWatch
{
public:
    // The last registration wins; null stops. Once it returns, a function registered before is not
    // running and is not called any more (unless set() is called from within that very function).
    void set(outputs_changed_fn changed, void* context);
    // Calls the registered function, if any, without holding the lock set() takes.
    void notify();

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    outputs_changed_fn changed_ = nullptr;
    void* context_ = nullptr;
    uint64_t generation_ = 0;    // counts set() calls
    int running_ = 0;            // calls under way
    uint64_t runningOldest_ = 0; // the oldest generation among them
    std::thread::id runningOn_;
};
