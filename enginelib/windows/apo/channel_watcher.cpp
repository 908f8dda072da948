#include "channel_watcher.h"

#include "channel_folder.h"
#include "channel_format.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace
{

constexpr DWORD kNoSession = 0xFFFFFFFF;
constexpr DWORD kRetryMilliseconds = 10; // after a transient failure to open the file
// Users may write the channel folder: a file larger than any real list is not read into the audio
// service (the format itself allows far more).
constexpr uint64_t kLargestRead = 16 << 20;

bool sameProfiles(const std::vector<ProfileEntry>& a, const std::vector<ProfileEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].active != b[i].active || a[i].levels != b[i].levels || a[i].exe != b[i].exe)
            return false;
    return true;
}

uint64_t fileTimeValue(const FILETIME& t)
{
    return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

class Worker
{
public:
    explicit Worker(HANDLE stop, HANDLE firstRead) : stop_(stop), firstRead_(firstRead) {}
    ~Worker()
    {
        closeWatch();
        closeWriter();
    }

    void run()
    {
        folder_ = channelFolder();
        bool first = true;
        for (;;) {
            arm();
            refresh();
            if (first) {
                SetEvent(firstRead_);
                first = false;
            }
            HANDLE handles[3] = {stop_};
            DWORD count = 1;
            const DWORD changeIndex = watch_ ? count : MAXDWORD;
            if (watch_)
                handles[count++] = watch_;
            const DWORD writerIndex = writer_ && writerWaitable_ ? count : MAXDWORD;
            if (writerIndex != MAXDWORD)
                handles[count++] = writer_;
            const DWORD timeout = retry_ ? kRetryMilliseconds : ChannelWatcher::kPollMilliseconds;
            const DWORD woke = WaitForMultipleObjects(count, handles, FALSE, timeout);
            if (woke == WAIT_FAILED) {
                Sleep(ChannelWatcher::kPollMilliseconds);
                continue;
            }
            const DWORD index = woke - WAIT_OBJECT_0;
            if (index == 0)
                break;
            if (index == changeIndex && !FindNextChangeNotification(watch_))
                closeWatch(); // the folder went away: look for it again
            if (index == writerIndex)
                closeWriter();
        }
        publish({});
    }

private:
    // The change notification goes up before the file is read, so that no write slips between them.
    void arm()
    {
        if (watch_ || folder_.empty())
            return;
        HANDLE h = FindFirstChangeNotificationW(folder_.c_str(), FALSE,
                                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                    FILE_NOTIFY_CHANGE_SIZE);
        if (h != INVALID_HANDLE_VALUE)
            watch_ = h;
    }

    void closeWatch()
    {
        if (watch_)
            FindCloseChangeNotification(watch_);
        watch_ = nullptr;
    }

    void refresh()
    {
        retry_ = false;
        const DWORD session = WTSGetActiveConsoleSessionId();
        if (session != session_) {
            session_ = session;
            haveMessage_ = false;
            message_ = {};
        }
        if (session == kNoSession || folder_.empty()) {
            publish({});
            return;
        }
        readFile(folder_ + L"\\" + widen(channelFileName(session)));
        if (haveMessage_ && writerAlive(message_.writerProcessId, message_.writerStartTime))
            publish(message_.profiles);
        else
            publish({});
    }

    static std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

    // Reads and decodes the file into message_; a damaged file leaves message_ as it was.
    void readFile(const std::wstring& path)
    {
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                haveMessage_ = false; // the engine stopped, or never started
                message_ = {};
            } else {
                retry_ = true; // e.g. caught in the middle of a replace
            }
            return;
        }
        LARGE_INTEGER size{};
        std::vector<uint8_t> bytes;
        bool complete = false;
        if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && uint64_t(size.QuadPart) <= kLargestRead) {
            bytes.resize(std::size_t(size.QuadPart));
            DWORD got = 0;
            complete = bytes.empty() || (ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) &&
                                         got == bytes.size());
        }
        CloseHandle(file);
        if (complete && decodeChannel(bytes.data(), bytes.size(), message_) == ChannelError::None)
            haveMessage_ = true;
    }

    // Whether the process that wrote the file still runs. Its handle is kept and waited on while it
    // does; a process this service may not open is taken to run (it exists) and asked again each poll.
    bool writerAlive(uint32_t pid, uint64_t startTime)
    {
        if (pid == 0) {
            closeWriter();
            return true; // the writer did not say who it is
        }
        if (writer_ && pid == writerPid_ && startTime == writerStartTime_) {
            if (writerWaitable_)
                return WaitForSingleObject(writer_, 0) == WAIT_TIMEOUT;
            DWORD code = 0;
            return GetExitCodeProcess(writer_, &code) && code == STILL_ACTIVE;
        }
        closeWriter();
        bool waitable = true;
        HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!h) {
            waitable = false;
            h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        }
        if (!h)
            return GetLastError() == ERROR_ACCESS_DENIED;
        FILETIME created, exited, kernel, user;
        DWORD code = 0;
        const bool sameProcess = startTime == 0 || (GetProcessTimes(h, &created, &exited, &kernel, &user) &&
                                                    fileTimeValue(created) == startTime);
        if (!sameProcess || !GetExitCodeProcess(h, &code) || code != STILL_ACTIVE) {
            CloseHandle(h); // gone, or its id now names another process
            return false;
        }
        writer_ = h;
        writerWaitable_ = waitable;
        writerPid_ = pid;
        writerStartTime_ = startTime;
        return true;
    }

    void closeWriter()
    {
        if (writer_)
            CloseHandle(writer_);
        writer_ = nullptr;
        writerPid_ = 0;
        writerStartTime_ = 0;
    }

    void publish(const std::vector<ProfileEntry>& profiles)
    {
        if (published_ && sameProfiles(profiles, live_))
            return;
        live_ = profiles;
        published_ = true;
        ChannelWatcher::state().publish(live_);
    }

    HANDLE stop_, firstRead_;
    std::wstring folder_;
    HANDLE watch_ = nullptr;
    DWORD session_ = kNoSession;
    bool retry_ = false;
    ChannelMessage message_; // the last good file of the session
    bool haveMessage_ = false;
    HANDLE writer_ = nullptr;
    bool writerWaitable_ = false;
    uint32_t writerPid_ = 0;
    uint64_t writerStartTime_ = 0;
    std::vector<ProfileEntry> live_; // what the processors play
    bool published_ = false;
};

std::mutex holdersMutex;
int holderCount = 0; // guarded by holdersMutex
HANDLE thread = nullptr, stopEvent = nullptr, firstReadEvent = nullptr;

DWORD WINAPI workerMain(void*)
{
    Worker(stopEvent, firstReadEvent).run();
    return 0;
}

} // namespace

EngineState& ChannelWatcher::state()
{
    static EngineState state;
    return state;
}

void ChannelWatcher::acquire()
{
    std::lock_guard<std::mutex> lock(holdersMutex);
    if (holderCount++ > 0)
        return;
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    firstReadEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, workerMain, nullptr, 0, nullptr);
    if (thread) {
        // The first processing then already plays the current profile.
        HANDLE handles[2] = {firstReadEvent, thread};
        WaitForMultipleObjects(2, handles, FALSE, 2000);
    }
}

void ChannelWatcher::release()
{
    std::lock_guard<std::mutex> lock(holdersMutex);
    if (holderCount == 0 || --holderCount > 0)
        return;
    if (thread) {
        SetEvent(stopEvent);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    CloseHandle(stopEvent);
    CloseHandle(firstReadEvent);
    stopEvent = firstReadEvent = nullptr;
}

int ChannelWatcher::holders()
{
    std::lock_guard<std::mutex> lock(holdersMutex);
    return holderCount;
}
