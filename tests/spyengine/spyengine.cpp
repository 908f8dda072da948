// A spy in place of the engine library. It deep-copies every list it is handed, so that a test can
// read what the program gave it after the program has freed the list, and it keeps a log of every
// call. In-process tests read it through the spy_* exports; process-level tests name a log file in
// SPY_ENGINE_LOG and read the lines written there.
#include "engine_api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Spy {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::vector<ProfileRecord>> lists; // one per update_eq (and start_engine) call
    std::vector<std::string> set_run_args;         // "<null>" for a null pointer
    int get_run_result = 0;
    int audio_component_state = kAudioComponentNotApplicable;
    std::vector<OutputRecord> outputs; // what list_outputs reports
    bool outputs_known = false;        // false: list_outputs answers -1
    int64_t last_update_ns = 0;        // steady clock at the last update_eq
    int list_outputs_calls = 0;
};

// The output watcher, behind a lock of its own: the callback may call back into nothing of the spy.
struct Watcher {
    std::mutex mutex;
    outputs_changed_fn changed = nullptr;
    void* context = nullptr;
};

Watcher& watcher()
{
    static Watcher instance;
    return instance;
}

Spy& spy()
{
    static Spy instance;
    return instance;
}

std::string utf8(const char16_t* s)
{
    std::string out;
    for (; *s; ++s) {
        // The tests use ASCII paths in the log; other units are written as \uXXXX.
        if (*s < 0x80) {
            out += static_cast<char>(*s);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*s));
            out += buf;
        }
    }
    return out;
}

std::string describe(const std::vector<ProfileRecord>& list)
{
    std::string out = std::to_string(list.size());
    for (const ProfileRecord& r : list) {
        out += " [" + std::to_string(r.active) + "|" + utf8(r.exe_path) + "|";
        for (int i = 0; i < kProfileLevels; ++i)
            out += (i ? "," : "") + std::to_string(r.levels[i]);
        out += "]";
    }
    return out;
}

void log(const std::string& line)
{
    spy().calls.push_back(line);
    if (const char* path = std::getenv("SPY_ENGINE_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

std::vector<ProfileRecord> copy(const ProfileRecord* head)
{
    std::vector<ProfileRecord> list;
    for (const ProfileRecord* r = head; r; r = r->next) {
        list.push_back(*r);
        list.back().next = nullptr;
    }
    return list;
}

} // namespace

extern "C" {

ENGINE_EXPORT void ENGINE_CALL start_engine(ProfileRecord* records)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().lists.push_back(copy(records));
    log(records ? "start_engine " + describe(spy().lists.back()) : "start_engine null");
}

ENGINE_EXPORT void ENGINE_CALL stop_engine()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    log("stop_engine");
}

ENGINE_EXPORT void ENGINE_CALL update_eq(ProfileRecord* records)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().lists.push_back(copy(records));
    log(records ? "update_eq " + describe(spy().lists.back()) : "update_eq null");
    spy().last_update_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
}

ENGINE_EXPORT int ENGINE_CALL get_run()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    if (const char* value = std::getenv("SPY_ENGINE_GET_RUN"))
        spy().get_run_result = std::atoi(value);
    log("get_run");
    return spy().get_run_result;
}

ENGINE_EXPORT void ENGINE_CALL set_run(const char* command_line)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().set_run_args.push_back(command_line ? command_line : "<null>");
    log(command_line ? std::string("set_run ") + command_line : "set_run null");
}

// The optional export: what spy_set_audio_component_state set. Not logged: the calls the tests compare
// are the five of every engine.
ENGINE_EXPORT int ENGINE_CALL audio_component_state()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    return spy().audio_component_state;
}

#ifndef SPY_WITHOUT_OUTPUTS
// The outputs the test set with spy_set_outputs. Not logged, like audio_component_state.
ENGINE_EXPORT int ENGINE_CALL list_outputs(OutputRecord* outputs, int capacity)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    ++spy().list_outputs_calls;
    if (!spy().outputs_known)
        return -1;
    const int count = static_cast<int>(spy().outputs.size());
    for (int i = 0; i < count && i < capacity; ++i)
        outputs[i] = spy().outputs[i];
    return count;
}

ENGINE_EXPORT void ENGINE_CALL watch_outputs(outputs_changed_fn changed, void* context)
{
    std::lock_guard<std::mutex> lock(watcher().mutex);
    watcher().changed = changed;
    watcher().context = context;
}
#endif

// What the tests read.

ENGINE_EXPORT void spy_reset()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().calls.clear();
    spy().lists.clear();
    spy().set_run_args.clear();
    spy().get_run_result = 0;
    spy().audio_component_state = kAudioComponentNotApplicable;
    spy().outputs.clear();
    spy().outputs_known = false;
}

// The outputs list_outputs reports from now on: "id|description|current|available" lines; a null
// text makes it answer -1 (not known yet).
ENGINE_EXPORT void spy_set_outputs(const char* lines)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().outputs.clear();
    spy().outputs_known = lines != nullptr;
    if (!lines)
        return;
    std::string text(lines);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            fields.push_back(line.substr(from, bar - from));
        fields.push_back(line.substr(from));
        fields.resize(4);
        OutputRecord record{};
        std::strncpy(record.id, fields[0].c_str(), kOutputIdBytes - 1);
        std::strncpy(record.description, fields[1].c_str(), kOutputDescriptionBytes - 1);
        record.current = std::atoi(fields[2].c_str());
        record.available = fields[3].empty() ? 1 : std::atoi(fields[3].c_str());
        spy().outputs.push_back(record);
    }
}

// Tells the registered watcher, times times, from a thread of the engine's as a real engine does;
// returns whether one was registered.
ENGINE_EXPORT int spy_fire_outputs(int times)
{
    bool registered = false;
    std::thread thread([&] {
        for (int i = 0; i < times; ++i) {
            std::lock_guard<std::mutex> lock(watcher().mutex);
            registered = watcher().changed != nullptr;
            if (registered)
                watcher().changed(watcher().context);
        }
    });
    thread.join();
    return registered ? 1 : 0;
}

ENGINE_EXPORT int spy_outputs_watched()
{
    std::lock_guard<std::mutex> lock(watcher().mutex);
    return watcher().changed != nullptr ? 1 : 0;
}

ENGINE_EXPORT int spy_list_outputs_calls()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    return spy().list_outputs_calls;
}

ENGINE_EXPORT int64_t spy_last_update_ns()
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    return spy().last_update_ns;
}

ENGINE_EXPORT void spy_set_audio_component_state(int state)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().audio_component_state = state;
}

ENGINE_EXPORT void spy_set_get_run(int result)
{
    std::lock_guard<std::mutex> lock(spy().mutex);
    spy().get_run_result = result;
}

ENGINE_EXPORT int spy_call_count()
{
    return static_cast<int>(spy().calls.size());
}
ENGINE_EXPORT const char* spy_call(int i)
{
    return spy().calls.at(i).c_str();
}
ENGINE_EXPORT int spy_list_count()
{
    return static_cast<int>(spy().lists.size());
}
ENGINE_EXPORT int spy_list_size(int list)
{
    return static_cast<int>(spy().lists.at(list).size());
}
ENGINE_EXPORT const ProfileRecord* spy_record(int list, int i)
{
    return &spy().lists.at(list).at(i);
}
ENGINE_EXPORT int spy_set_run_count()
{
    return static_cast<int>(spy().set_run_args.size());
}
ENGINE_EXPORT const char* spy_set_run_arg(int i)
{
    return spy().set_run_args.at(i).c_str();
}
}
