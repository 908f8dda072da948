// The Windows backend: the sound itself is shaped by the audio component (kvorapo.dll) inside the
// Windows audio service; this side hands it the profile list through the channel file of the panel's
// Windows session (channel_format.h, channel_folder.h).
//
// A worker thread does all of it, so that update_eq() only publishes and wakes it: a burst of updates is
// written as one file holding the last list. The list goes as the panel gave it, with the active mark on
// the profile the sound should take now (session_profile.h): while a program bound to an application
// profile plays on any playback device, its profile; the component applies that one to every device.
// The sessions are looked at once a second while the list holds application profiles; where the system
// cannot list them, the applied profile stays. A failed write (no channel folder yet: the audio setup
// has not run) is tried again four times a second, and a file removed by someone else is written again
// within two seconds. stop() removes the file: the sound passes untouched. The playback endpoints are
// listed for the panel by a thread of their own (playback_endpoints.h).
#include "audio_backend.h"
#include "audio_sessions.h"
#include "channel_folder.h"
#include "channel_format.h"
#include "channel_writer.h"
#include "engine_state.h"
#include "playback_endpoints.h"
#include "session_profile.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

constexpr auto kRetryInterval = std::chrono::milliseconds(250);
// How often the file is looked for: removed by someone else (the audio setup's uninstaller before a
// new installation), it is written again.
constexpr auto kPresenceInterval = std::chrono::seconds(2);
constexpr auto kSessionInterval = std::chrono::seconds(1);

uint64_t processStartTime()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

uint32_t sessionId()
{
    DWORD id = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &id);
    return id;
}

class WindowsBackend final : public AudioBackend
{
public:
    explicit WindowsBackend(EngineState& state) : state_(state), writer_(channelFilePath(sessionId())) {}
    ~WindowsBackend() override { stop(); }

    void start() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (worker_.joinable())
            return;
        stopping_ = false;
        worker_ = std::thread([this] { run(); });
        if (knownOutputs_) {
            endpoints_ = std::make_unique<PlaybackEndpoints>(*knownOutputs_);
            endpoints_->start();
        }
    }

    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
        endpoints_.reset();
        if (!writer_.path().empty())
            writer_.remove();
    }

    void published() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            changed_ = true;
        }
        wake_.notify_all();
    }

private:
    void run()
    {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ChannelMessage message;
        message.writerProcessId = GetCurrentProcessId();
        message.writerStartTime = processStartTime();
        std::vector<uint8_t> written;
        bool pending = true; // the first list is written at once
        bool sessionsListed = true;
        bool hasAppProfiles = false;
        std::vector<AudioSession> sessions;
        auto nextSessions = std::chrono::steady_clock::now();

        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            auto until = now + kPresenceInterval;
            if (pending)
                until = now + kRetryInterval;
            if (hasAppProfiles && sessionsListed)
                until = std::min(until, nextSessions);
            wake_.wait_until(lock, until, [&] { return stopping_ || changed_; });
            if (stopping_)
                break;
            changed_ = false;
            lock.unlock();

            std::vector<ProfileEntry> profiles;
            {
                EngineState::Reader reader(state_);
                profiles = reader.snapshot().profiles;
            }
            hasAppProfiles = false;
            for (const auto& p : profiles)
                hasAppProfiles = hasAppProfiles || !p.exeName.empty();

            if (hasAppProfiles && sessionsListed && std::chrono::steady_clock::now() >= nextSessions) {
                auto listed = playbackSessions();
                sessionsListed = listed.has_value();
                sessions = listed.value_or(std::vector<AudioSession>{});
                nextSessions = std::chrono::steady_clock::now() + kSessionInterval;
            }
            Snapshot snapshot;
            snapshot.profiles = std::move(profiles);
            const ProfileEntry* chosen = profileForSessions(snapshot, sessions);
            for (auto& p : snapshot.profiles)
                p.active = &p == chosen;
            message.profiles = std::move(snapshot.profiles);

            std::vector<uint8_t> bytes = encodeChannel(message);
            const bool gone = !writer_.path().empty() &&
                              GetFileAttributesW(writer_.path().c_str()) == INVALID_FILE_ATTRIBUTES;
            if (bytes != written || pending || gone) {
                pending = writer_.path().empty() || !writer_.write(bytes);
                if (!pending)
                    written = std::move(bytes);
            }
            lock.lock();
        }
        lock.unlock();
        if (SUCCEEDED(com))
            CoUninitialize();
    }

    EngineState& state_;
    ChannelWriter writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool changed_ = true;
    std::thread worker_;
    std::unique_ptr<PlaybackEndpoints> endpoints_; // the playback devices, for the panel
};

} // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(EngineState& state)
{
    return std::make_unique<WindowsBackend>(state);
}
