// The audio component's cost and reaction, measured on Windows (or under Wine): kvorapo.dll is loaded
// from the benchmark's folder and driven as the audio service drives it, 10 ms periods of 48 kHz stereo.
//
//   bench_apo [seconds]
//
// Prints, per period of 480 frames: the time of a plain copy of the period (what any effect costs at
// the least), of the component passing a flat profile, shaping a steady profile, and shaping while
// every period brings a new setting (always gliding); then how long a written channel file takes to be
// heard in the periods that follow, and how long the sound takes to pass untouched once the file is gone.
#include "apo_interfaces.h"
#include "channel_format.h"
#include "equalizer_apo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr UINT32 kFrames = 480, kChannels = 2;
constexpr float kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

class FloatFormat final : public IAudioMediaType
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* c) override
    {
        *c = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsEqual(IAudioMediaType*, DWORD*) override { return E_NOTIMPL; }
    const WAVEFORMATEX* STDMETHODCALLTYPE GetAudioFormat() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE GetUncompressedAudioFormat(UNCOMPRESSEDAUDIOFORMAT* f) override
    {
        *f = {KVOR_SUBTYPE_IEEE_FLOAT, kChannels, 4, 32, kRate, 3};
        return S_OK;
    }
};

double now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

std::wstring channelFile;

bool writeLevels(uint8_t gain, uint8_t band)
{
    ChannelMessage m;
    m.writerProcessId = GetCurrentProcessId();
    ProfileEntry e;
    e.active = true;
    e.levels = kFlatLevels;
    e.levels[0] = gain;
    e.levels[5] = band;
    m.profiles = {e};
    const std::vector<uint8_t> bytes = encodeChannel(m);
    const std::wstring temporary = channelFile + L".new";
    HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(f);
    for (int attempt = 0; attempt < 1000; ++attempt) { // Wine refuses while the component reads
        if (MoveFileExW(temporary.c_str(), channelFile.c_str(), MOVEFILE_REPLACE_EXISTING))
            return true;
        Sleep(0);
    }
    return false;
}

struct Host {
    IAudioProcessingObject* apo = nullptr;
    IAudioProcessingObjectRT* rt = nullptr;
    IAudioProcessingObjectConfiguration* config = nullptr;
    FloatFormat format;
    std::vector<float> in = std::vector<float>(kFrames * kChannels), out = in;

    bool open(HMODULE module)
    {
        auto getClass = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!getClass ||
            FAILED(getClass(CLSID_KvorEqualizerApo, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return false;
        factory->CreateInstance(nullptr, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo));
        factory->Release();
        apo->QueryInterface(IID_IAudioProcessingObjectRT, reinterpret_cast<void**>(&rt));
        apo->QueryInterface(IID_IAudioProcessingObjectConfiguration, reinterpret_cast<void**>(&config));
        APOInitSystemEffects2 init{};
        init.APOInit = {sizeof init, CLSID_KvorEqualizerApo};
        init.AudioProcessingMode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
        if (FAILED(apo->Initialize(sizeof init, reinterpret_cast<BYTE*>(&init))))
            return false;
        APO_CONNECTION_DESCRIPTOR i{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, UINT_PTR(in.data()), kFrames,
                                    &format, 0};
        APO_CONNECTION_DESCRIPTOR o{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, UINT_PTR(out.data()), kFrames,
                                    &format, 0};
        APO_CONNECTION_DESCRIPTOR *ins[] = {&i}, *outs[] = {&o};
        return SUCCEEDED(config->LockForProcess(1, ins, 1, outs));
    }
    ~Host()
    {
        if (config) {
            config->UnlockForProcess();
            config->Release();
        }
        if (rt)
            rt->Release();
        if (apo)
            apo->Release();
    }
    void process()
    {
        APO_CONNECTION_PROPERTY i{UINT_PTR(in.data()), kFrames, BUFFER_VALID, 0};
        APO_CONNECTION_PROPERTY o{UINT_PTR(out.data()), 0, BUFFER_INVALID, 0};
        APO_CONNECTION_PROPERTY *ins[] = {&i}, *outs[] = {&o};
        rt->APOProcess(1, ins, 1, outs);
    }
    // Fills the input with the next period of music-like sound.
    void nextInput(uint64_t& t)
    {
        for (UINT32 n = 0; n < kFrames; ++n, ++t) {
            const double x = double(t) / kRate;
            in[2 * n] = float(0.2 * std::sin(2 * kPi * 220 * x) + 0.05 * std::sin(2 * kPi * 3150 * x));
            in[2 * n + 1] = float(0.2 * std::sin(2 * kPi * 330 * x) + 0.05 * std::sin(2 * kPi * 5120 * x));
        }
    }
    double outputGainDb() const
    {
        double a = 0, b = 0;
        for (std::size_t k = 0; k < in.size(); ++k) {
            a += double(in[k]) * in[k];
            b += double(out[k]) * out[k];
        }
        return 10 * std::log10(b / a);
    }
    bool untouched() const { return std::memcmp(in.data(), out.data(), in.size() * sizeof(float)) == 0; }
};

struct Stats {
    double mean, median, p99, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {sum / double(v.size()), v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)],
            v.back()};
}

void report(const char* what, const std::vector<double>& seconds)
{
    const Stats s = stats(seconds);
    std::printf("%-34s mean %7.2f us  median %7.2f us  p99 %7.2f us  max %8.2f us  (%.3f%% of the period)\n",
                what, s.mean * 1e6, s.median * 1e6, s.p99 * 1e6, s.max * 1e6, s.mean / 0.010 * 100);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const std::size_t periods = std::size_t(seconds * 100);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"kvor-bench-apo-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"KVOR_CHANNEL_DIR", folder.c_str());
    channelFile = folder + L"\\" + std::wstring(L"session-") +
                  std::to_wstring(WTSGetActiveConsoleSessionId()) + L".kvq";

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dll = self;
    dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"kvorapo.dll";
    HMODULE module = LoadLibraryW(dll.c_str());
    if (!module) {
        std::fprintf(stderr, "kvorapo.dll is not beside the benchmark\n");
        return 1;
    }
    std::printf("kvorapo.dll, 48 kHz stereo, periods of %u frames (10 ms), %zu periods each\n", kFrames,
                periods);

    uint64_t t = 0;
    // Times every period; periods for which designs() is true (a new setting arrives in them, designed
    // on the audio thread) are reported apart.
    auto run = [&](Host& host, const char* what, auto before, auto designs) {
        std::vector<double> times, designing;
        times.reserve(periods);
        for (std::size_t k = 0; k < periods; ++k) {
            host.nextInput(t);
            before(k);
            const double start = now();
            host.process();
            (designs(k) ? designing : times).push_back(now() - start);
        }
        report(what, times);
        if (!designing.empty())
            report("  periods that design a new setting", designing);
    };
    const auto never = [](std::size_t) { return false; };
    {
        Host host;
        if (!host.open(module))
            return 1;
        std::vector<double> times;
        for (std::size_t k = 0; k < periods; ++k) {
            host.nextInput(t);
            const double start = now();
            std::memcpy(host.out.data(), host.in.data(), host.in.size() * sizeof(float));
            times.push_back(now() - start);
        }
        report("plain copy (no component)", times);
        run(
            host, "flat profile, passed untouched", [](std::size_t) {}, never);
    }
    writeLevels(9, 3);
    {
        Host host;
        host.open(module);
        run(
            host, "steady profile, shaped", [](std::size_t) {}, [](std::size_t k) { return k == 0; });
    }
    {
        Host host;
        host.open(module);
        // A new setting every third period, given the worker time to read it before the period: a glide
        // lasts 30 ms, so every period glides.
        run(
            host, "a new setting every 30 ms, gliding",
            [&](std::size_t k) {
                if (k % 3 == 0) {
                    writeLevels(uint8_t(6 + k % 12), uint8_t(k % 25));
                    Sleep(5);
                }
            },
            [](std::size_t k) { return k % 3 == 0; });
    }

    // Reaction: a file written, then a period processed every millisecond of real time until the output
    // carries the new gain; then the file removed until the sound is untouched. The periods come ten times
    // faster than in playback, so the glide and fade (30 + 20 ms of sound) add about 5 ms here.
    std::vector<double> arrive, release;
    for (int trial = 0; trial < 40; ++trial) {
        writeLevels(12, 12);
        Host host;
        host.open(module);
        const uint8_t gain = uint8_t(trial % 2 ? 4 : 18);
        double start = now();
        writeLevels(gain, 12);
        for (;;) {
            host.nextInput(t);
            host.process();
            if (std::fabs(host.outputGainDb() - (12.0 - gain)) < 0.05 || now() - start > 5)
                break;
            Sleep(1);
        }
        arrive.push_back(now() - start);
        start = now();
        DeleteFileW(channelFile.c_str());
        for (;;) {
            host.nextInput(t);
            host.process();
            if (host.untouched() || now() - start > 5)
                break;
            Sleep(1);
        }
        release.push_back(now() - start);
    }
    const Stats a = stats(arrive), r = stats(release);
    std::printf("file written -> heard                median %6.1f ms  max %6.1f ms\n", a.median * 1e3,
                a.max * 1e3);
    std::printf("file removed -> untouched            median %6.1f ms  max %6.1f ms\n", r.median * 1e3,
                r.max * 1e3);
    RemoveDirectoryW(folder.c_str());
    return 0;
}
