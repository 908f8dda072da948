// Start-up of the panel against a bare Qt dialog, on a private virtual display (Xvfb).
//
// Each round starts, one after the other and in a shuffled order, the bare dialog as Qt starts it (with the
// OpenGL integration of the xcb platform), the bare dialog without that integration, and the panel as a user
// starts it (nothing set in its environment). For each it takes the time from the start of the process to its
// first painted frame (the "first frame" line that KVOR_MARK_FIRST_FRAME turns on) and the processor time it
// used until then (all its threads, ended ones too: the figure it reports with its mark, else read from
// outside once the mark is in, when a little more may have run). The first few rounds also read each one's
// resident memory (VmRSS) two seconds after its frame; the other rounds end each start at its frame. The
// counters are medians over the rounds, so a start slowed by other work on the machine does not move them,
// and the panel's ratios to the bare dialog without OpenGL: frame_ratio, cpu_ratio and rss_ratio of the
// medians, paired_frame_ratio the median of each round's own ratio (which a load that changes during the run
// moves less). The benchmark's own time is the panel's frame.
// KVOR_BENCH_ROUNDS sets the number of rounds (default 21).
//
// The panel runs from the build's run folder with its engine library and database beside it; the
// runtime and config folders are private to the benchmark, so a running panel does not refuse it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::seconds(2); // from the first frame to the memory reading
constexpr int kMemoryRounds = 3;
constexpr auto kPause = std::chrono::milliseconds(200); // before each start
constexpr int kDefaultRounds = 21;
constexpr int kFrameTimeoutMs = 20000;

struct Start {
    double frameMs = 0;
    double cpuMs = 0; // processor time up to the frame: steadier on a busy machine
    double rssMiB = 0;
};

using Variables = std::vector<std::pair<std::string, const char*>>;

// The child's environment: ours, with the given names set (a null value unsets one).
std::vector<std::string> environmentWith(const Variables& vars)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& v : vars)
            replaced = replaced || entry.compare(0, v.first.size() + 1, v.first + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, value] : vars)
        if (value)
            env.push_back(name + "=" + value);
    return env;
}

double rssMiB(pid_t pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return double(kib) / 1024.0;
}

// Processor time the process has used so far, with that of its threads that have ended already.
double cpuMs(pid_t pid)
{
    clockid_t clock;
    timespec used{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// The processor time a program reports with its mark ("processor time <ms> ms"), or 0.
double reportedCpuMs(const std::string& said)
{
    const std::string label = "processor time ";
    const std::size_t at = said.find(label);
    return at == std::string::npos ? 0 : std::strtod(said.c_str() + at + label.size(), nullptr);
}

void endProcess(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Reads the child's standard error until the mark; false when it ends or takes too long.
bool waitForMark(int fd, std::string& seen)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kFrameTimeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&p, 1, int(left.count()) + 1) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        seen.append(buf, std::size_t(n));
        if (seen.find("first frame\n") != std::string::npos)
            return true;
    }
    return false;
}

// Starts the program and waits for its first frame; with settle, also reads its memory two seconds
// later. Ends it either way.
Start startOnce(const std::string& program, const Variables& vars, bool settle)
{
    const std::vector<std::string> env = environmentWith(vars);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        std::_Exit(127);
    }
    ::close(err[1]);
    std::string said;
    if (pid < 0 || !waitForMark(err[0], said)) {
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid)
            said += "[ended with status " + std::to_string(status) + "]";
        else if (pid > 0)
            endProcess(pid);
        ::close(err[0]);
        throw std::runtime_error("no first frame from " + program + "; it said: " + said);
    }
    Start s;
    s.frameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    s.cpuMs = reportedCpuMs(said);
    if (s.cpuMs <= 0)
        s.cpuMs = cpuMs(pid);
    if (settle) {
        std::this_thread::sleep_for(kSettle);
        s.rssMiB = rssMiB(pid);
    }
    endProcess(pid);
    ::close(err[0]);
    return s;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 != 0)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// A private X server for the whole run, on the first free display. The pipe on which it names its
// display stays open while it runs: when it had to pass over numbers in use, it writes the number a
// second time, and ends at once if no one can read it any more.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fd[2];
        if (::pipe2(fd, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            const int out = ::dup(fd[1]); // without close-on-exec
            // At 96 dpi: a display at 100 % (Xvfb's own 100 dpi would scale the panel by 1.04).
            ::execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(out).c_str(), "-screen", "0", "1024x768x24",
                     "-dpi", "96", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(fd[1]);
        named = fd[0];
        char buf[32] = {};
        pollfd p{named, POLLIN, 0};
        if (pid > 0 && ::poll(&p, 1, 10000) > 0 && ::read(named, buf, sizeof buf - 1) > 0)
            name = ":" + std::to_string(std::atoi(buf));
    }
    ~VirtualDisplay()
    {
        if (pid > 0)
            endProcess(pid);
        if (named >= 0)
            ::close(named);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string name;

private:
    pid_t pid = -1;
    int named = -1;
};

std::string privateDir(const char* pattern)
{
    std::string dir = std::string("/tmp/") + pattern + "XXXXXX";
    if (!::mkdtemp(dir.data()))
        throw std::runtime_error("mkdtemp");
    return dir; // 0700, as Qt wants a runtime folder
}

void BM_FirstFrame(benchmark::State& state)
{
    VirtualDisplay display;
    if (display.name.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const std::string runtime = privateDir("kvor-bench-runtime-");
    const std::string config = privateDir("kvor-bench-config-");
    const Variables common = {
        {"DISPLAY", display.name.c_str()},   {"QT_QPA_PLATFORM", "xcb"},
        {"KVOR_MARK_FIRST_FRAME", "1"},      {"XDG_RUNTIME_DIR", runtime.c_str()},
        {"XDG_CONFIG_HOME", config.c_str()},
    };
    auto with = [&](std::pair<std::string, const char*> gl) {
        auto env = common;
        env.push_back(gl);
        return env;
    };
    struct Subject {
        const char* name;
        std::string program;
        Variables env;
        std::vector<double> frameMs, cpuMs, rssMiB;
    };
    std::vector<Subject> subjects = {
        {"bare_gl", BARE_DIALOG, with({"QT_XCB_GL_INTEGRATION", nullptr}), {}, {}, {}},
        {"bare", BARE_DIALOG, with({"QT_XCB_GL_INTEGRATION", "none"}), {}, {}, {}},
        {"panel", KVOR_PROGRAM, with({"QT_XCB_GL_INTEGRATION", nullptr}), {}, {}, {}},
    };
    // KVOR_BENCH_EARLIER names another build of the panel to run alongside (copied into the run folder,
    // so it finds the same engine library and database): its counters are "earlier_...".
    if (const char* earlier = std::getenv("KVOR_BENCH_EARLIER"))
        subjects.push_back({"earlier", earlier, with({"QT_XCB_GL_INTEGRATION", nullptr}), {}, {}, {}});

    try {
        for (auto& s : subjects) // warm the caches and the panel's database
            startOnce(s.program, s.env, false);
        // A start is slowed by the end of the one before it (the X server and the kernel still clearing
        // up), so each round shuffles the order (the same shuffles every run) and a pause follows each end.
        std::mt19937 shuffler(1);
        std::vector<std::size_t> order(subjects.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::size_t round = 0;
        for (auto _ : state) {
            const bool settle = round < kMemoryRounds;
            std::shuffle(order.begin(), order.end(), shuffler);
            for (const std::size_t k : order) {
                auto& s = subjects[k];
                std::this_thread::sleep_for(kPause);
                const Start r = startOnce(s.program, s.env, settle);
                s.frameMs.push_back(r.frameMs);
                s.cpuMs.push_back(r.cpuMs);
                if (settle)
                    s.rssMiB.push_back(r.rssMiB);
                if (&s == &subjects[2])
                    state.SetIterationTime(r.frameMs / 1000.0);
            }
            ++round;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    std::filesystem::remove_all(runtime);
    std::filesystem::remove_all(config);
    for (const auto& s : subjects) {
        state.counters[std::string(s.name) + "_ms"] = median(s.frameMs);
        state.counters[std::string(s.name) + "_cpu_ms"] = median(s.cpuMs);
        state.counters[std::string(s.name) + "_MiB"] = median(s.rssMiB);
    }
    const auto ratio = [&](std::vector<double> Subject::*of) {
        const double bare = median(subjects[1].*of);
        return bare > 0 ? median(subjects[2].*of) / bare : 0;
    };
    state.counters["frame_ratio"] = ratio(&Subject::frameMs);
    std::vector<double> paired;
    for (std::size_t i = 0; i < subjects[2].frameMs.size() && i < subjects[1].frameMs.size(); ++i)
        paired.push_back(subjects[2].frameMs[i] / subjects[1].frameMs[i]);
    state.counters["paired_frame_ratio"] = median(paired);
    state.counters["cpu_ratio"] = ratio(&Subject::cpuMs);
    state.counters["rss_ratio"] = ratio(&Subject::rssMiB);
}

int rounds()
{
    const char* set = std::getenv("KVOR_BENCH_ROUNDS");
    const int n = set ? std::atoi(set) : kDefaultRounds;
    return n > 0 ? n : kDefaultRounds;
}

} // namespace

BENCHMARK(BM_FirstFrame)->Iterations(rounds())->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
