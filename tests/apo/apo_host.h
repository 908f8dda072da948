// The part of the Windows audio engine that the audio component's tests play: it loads kvorapo.dll from
// the test's folder, creates the equalizer object, initializes, locks and feeds it as the audio service
// does, and writes channel files as the panel's engine does.
#pragma once

#include "apo_interfaces.h"
#include "channel_format.h"
#include "equalizer_apo.h"

#include <QtTest>

#include <tlhelp32.h>

#include <cmath>
#include <string>
#include <vector>

// A format the audio engine offers, with a reference count the tests can read.
class MediaType final : public IAudioMediaType
{
public:
    explicit MediaType(UINT32 channels = 2, float rate = 48000, GUID type = KVOR_SUBTYPE_IEEE_FLOAT,
                       UINT32 bits = 32)
    {
        format_.guidFormatType = type;
        format_.dwSamplesPerFrame = channels;
        format_.dwBytesPerSampleContainer = bits / 8;
        format_.dwValidBitsPerSample = bits;
        format_.fFramesPerSecond = rate;
        format_.dwChannelMask = 0;
        wave_.wFormatTag = type == KVOR_SUBTYPE_PCM ? WAVE_FORMAT_PCM : WAVE_FORMAT_IEEE_FLOAT;
        wave_.nChannels = WORD(channels);
        wave_.nSamplesPerSec = DWORD(rate);
        wave_.wBitsPerSample = WORD(bits);
        wave_.nBlockAlign = WORD(channels * bits / 8);
        wave_.nAvgBytesPerSec = wave_.nSamplesPerSec * wave_.nBlockAlign;
    }
    ULONG refs() const { return refs_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IAudioMediaType) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IAudioMediaType*>(this);
        AddRef();
        return S_OK;
    }
    // Lives on the test's stack: the count is only watched, never frees.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* compressed) override
    {
        *compressed = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsEqual(IAudioMediaType* other, DWORD* flags) override
    {
        UNCOMPRESSEDAUDIOFORMAT f;
        other->GetUncompressedAudioFormat(&f);
        *flags = memcmp(&f, &format_, sizeof f) == 0
                     ? AUDIOMEDIATYPE_EQUAL_FORMAT_TYPES | AUDIOMEDIATYPE_EQUAL_FORMAT_DATA
                     : AUDIOMEDIATYPE_EQUAL_FORMAT_TYPES;
        return S_OK;
    }
    const WAVEFORMATEX* STDMETHODCALLTYPE GetAudioFormat() override { return &wave_; }
    HRESULT STDMETHODCALLTYPE GetUncompressedAudioFormat(UNCOMPRESSEDAUDIOFORMAT* out) override
    {
        *out = format_;
        return S_OK;
    }

private:
    ULONG refs_ = 1;
    UNCOMPRESSEDAUDIOFORMAT format_{};
    WAVEFORMATEX wave_{};
};

// The component as loaded by the audio service: one module, objects from its class object.
class ApoModule
{
public:
    static ApoModule& instance()
    {
        static ApoModule m;
        return m;
    }
    std::wstring path() const { return path_; }
    template <typename F> F entry(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // A new object, or null.
    IAudioProcessingObject* create() const
    {
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        IClassFactory* factory = nullptr;
        if (FAILED(entry<GetClassObject>("DllGetClassObject")(CLSID_KvorEqualizerApo, IID_IClassFactory,
                                                              reinterpret_cast<void**>(&factory))))
            return nullptr;
        IAudioProcessingObject* apo = nullptr;
        factory->CreateInstance(nullptr, IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo));
        factory->Release();
        return apo;
    }

private:
    ApoModule()
    {
        path_ =
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/kvorapo.dll").toStdWString();
        module_ = LoadLibraryW(path_.c_str());
    }
    std::wstring path_;
    HMODULE module_ = nullptr;
};

template <typename I> I* query(IUnknown* object, REFIID iid)
{
    I* out = nullptr;
    return SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&out))) ? out : nullptr;
}

// The initialization structure of the given size (1, 2 or 3: APOInitSystemEffects, ...2, ...3).
inline std::vector<BYTE> initData(int kind, GUID mode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT,
                                  bool discovery = false)
{
    std::vector<BYTE> data;
    auto fill = [&](auto init) {
        init.APOInit.cbSize = sizeof init;
        init.APOInit.clsid = CLSID_KvorEqualizerApo;
        if constexpr (!std::is_same_v<decltype(init), APOInitSystemEffects>) {
            init.AudioProcessingMode = mode;
            init.InitializeForDiscoveryOnly = discovery;
        }
        data.assign(reinterpret_cast<BYTE*>(&init), reinterpret_cast<BYTE*>(&init) + sizeof init);
    };
    if (kind == 1)
        fill(APOInitSystemEffects{});
    else if (kind == 2)
        fill(APOInitSystemEffects2{});
    else
        fill(APOInitSystemEffects3{});
    return data;
}

// One object driven through Initialize, LockForProcess and APOProcess.
class HostedApo
{
public:
    explicit HostedApo(GUID mode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT)
    {
        apo_ = ApoModule::instance().create();
        if (!apo_)
            return;
        rt_ = query<IAudioProcessingObjectRT>(apo_, IID_IAudioProcessingObjectRT);
        config_ = query<IAudioProcessingObjectConfiguration>(apo_, IID_IAudioProcessingObjectConfiguration);
        std::vector<BYTE> init = initData(2, mode);
        initialized_ = SUCCEEDED(apo_->Initialize(UINT32(init.size()), init.data()));
    }
    ~HostedApo()
    {
        unlock();
        if (rt_)
            rt_->Release();
        if (config_)
            config_->Release();
        if (apo_)
            apo_->Release();
    }
    HostedApo(const HostedApo&) = delete;
    HostedApo& operator=(const HostedApo&) = delete;

    bool ok() const { return apo_ && rt_ && config_ && initialized_; }
    IAudioProcessingObject* apo() const { return apo_; }
    IAudioProcessingObjectConfiguration* config() const { return config_; }

    // Locks for float input and output of this format; out of place unless inPlace.
    HRESULT lock(UINT32 channels, float rate, UINT32 maxFrames, bool inPlace)
    {
        format_ = MediaType(channels, rate);
        channels_ = channels;
        inPlace_ = inPlace;
        in_.assign(std::size_t(maxFrames) * channels, 0.0f);
        out_.assign(inPlace ? 0 : in_.size(), 0.0f);
        APO_CONNECTION_DESCRIPTOR in{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, UINT_PTR(in_.data()), maxFrames,
                                     &format_, 0};
        APO_CONNECTION_DESCRIPTOR out{APO_CONNECTION_BUFFER_TYPE_EXTERNAL,
                                      UINT_PTR(inPlace ? in_.data() : out_.data()), maxFrames, &format_, 0};
        APO_CONNECTION_DESCRIPTOR* ins[] = {&in};
        APO_CONNECTION_DESCRIPTOR* outs[] = {&out};
        const HRESULT hr = config_->LockForProcess(1, ins, 1, outs);
        locked_ = SUCCEEDED(hr);
        return hr;
    }
    void unlock()
    {
        if (locked_ && config_)
            config_->UnlockForProcess();
        locked_ = false;
    }

    // Processes frames of interleaved samples (at most the locked maximum) in place of samples.
    void process(float* samples, UINT32 frames, APO_BUFFER_FLAGS flags = BUFFER_VALID)
    {
        std::copy(samples, samples + std::size_t(frames) * channels_, in_.begin());
        APO_CONNECTION_PROPERTY in{UINT_PTR(in_.data()), frames, flags, 0};
        APO_CONNECTION_PROPERTY out{UINT_PTR(inPlace_ ? in_.data() : out_.data()), 0, BUFFER_INVALID, 0};
        APO_CONNECTION_PROPERTY* ins[] = {&in};
        APO_CONNECTION_PROPERTY* outs[] = {&out};
        rt_->APOProcess(1, ins, 1, outs);
        lastFlags_ = out.u32BufferFlags;
        lastFrames_ = out.u32ValidFrameCount;
        const float* result = inPlace_ ? in_.data() : out_.data();
        std::copy(result, result + std::size_t(frames) * channels_, samples);
    }
    UINT32 channels() const { return channels_; }
    APO_BUFFER_FLAGS lastFlags() const { return lastFlags_; }
    UINT32 lastFrames() const { return lastFrames_; }

private:
    IAudioProcessingObject* apo_ = nullptr;
    IAudioProcessingObjectRT* rt_ = nullptr;
    IAudioProcessingObjectConfiguration* config_ = nullptr;
    bool initialized_ = false, locked_ = false, inPlace_ = false;
    UINT32 channels_ = 0;
    MediaType format_;
    std::vector<float> in_, out_;
    APO_BUFFER_FLAGS lastFlags_ = BUFFER_INVALID;
    UINT32 lastFrames_ = 0;
};

// The panel's side of the channel: files of the active console session in a folder of the test's own.
class ChannelWriter
{
public:
    // The folder the component reads; set before its worker starts (it starts with the first object).
    static void useFolder(const QString& folder)
    {
        SetEnvironmentVariableW(L"KVOR_CHANNEL_DIR", QDir::toNativeSeparators(folder).toStdWString().c_str());
    }
    static QString folder()
    {
        wchar_t buffer[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"KVOR_CHANNEL_DIR", buffer, MAX_PATH);
        return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
    }
    static QString file()
    {
        return folder() + "/" + QString::fromStdString(channelFileName(WTSGetActiveConsoleSessionId()));
    }
    // Writes the bytes as the engine does: a temporary file, then a replace. Wine refuses to replace a
    // file another handle has open, even one shared for deletion as the component opens it (Windows
    // allows it), so the replace is tried again for a while.
    static bool writeBytes(const std::vector<uint8_t>& bytes)
    {
        const QString target = file(), temporary = target + ".new";
        QFile f(temporary);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(bytes.data()),
                                                     qint64(bytes.size())) != qint64(bytes.size()))
            return false;
        f.close();
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (MoveFileExW(QDir::toNativeSeparators(temporary).toStdWString().c_str(),
                            QDir::toNativeSeparators(target).toStdWString().c_str(),
                            MOVEFILE_REPLACE_EXISTING))
                return true;
            Sleep(1);
        }
        return false;
    }
    // One active profile with these levels, written by this process (or the given one).
    static bool write(const Levels& levels, DWORD pid = GetCurrentProcessId(),
                      uint64_t startTime = ownStartTime())
    {
        ChannelMessage m;
        m.writerProcessId = pid;
        m.writerStartTime = startTime;
        ProfileEntry e;
        e.active = true;
        e.levels = levels;
        m.profiles = {e};
        return writeBytes(encodeChannel(m));
    }
    static uint64_t startTimeOf(HANDLE process)
    {
        FILETIME created, exited, kernel, user;
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        return uint64_t(created.dwHighDateTime) << 32 | created.dwLowDateTime;
    }
    static uint64_t ownStartTime() { return startTimeOf(GetCurrentProcess()); }
};

// Levels with every band at 0 dB and the gain slider at the given level byte.
inline Levels gainLevels(uint8_t gain)
{
    Levels l = kFlatLevels;
    l[0] = gain;
    return l;
}

// Whether a locked object now gives back exactly what it is given (one period of 480 frames).
inline bool passesUntouched(HostedApo& host)
{
    std::vector<float> samples(480 * host.channels());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.1 * std::sin(double(i) * 0.01));
    const std::vector<float> before = samples;
    host.process(samples.data(), 480);
    return memcmp(samples.data(), before.data(), samples.size() * sizeof(float)) == 0;
}

// The threads of this process.
inline int threadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return n;
}

// A stereo sine at 48 kHz through a locked object, period by period: the gain in dB of each period.
class GainProbe
{
public:
    explicit GainProbe(HostedApo& apo) : apo_(apo) {}
    static constexpr UINT32 kPeriod = 480;
    double next()
    {
        std::vector<float> buffer(kPeriod * 2);
        double in = 0, out = 0;
        for (UINT32 n = 0; n < kPeriod; ++n, ++t_) {
            const float v = float(0.05 * std::sin(2 * M_PI * 1000.0 * double(t_) / 48000.0));
            buffer[2 * n] = buffer[2 * n + 1] = v;
            in += double(v) * v;
        }
        apo_.process(buffer.data(), kPeriod);
        for (float v : buffer)
            out += double(v) * v / 2;
        return 10 * std::log10(out / in);
    }
    // Feeds periods until one's gain is within 0.05 dB of db; false after timeoutMs of real time.
    bool waitFor(double db, int timeoutMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (std::fabs(next() - db) < 0.05)
                return true;
            QThread::msleep(1);
        }
        return false;
    }

private:
    HostedApo& apo_;
    uint64_t t_ = 0;
};

// What every test of the component does first: COM for this thread, the channel in a folder of the
// test's own (the engine's and the component's alike), and one object made and released. Empty text
// when all went well, else what failed.
inline QString prepareComponent(const QTemporaryDir& channel)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!channel.isValid())
        return QStringLiteral("no folder for the channel");
    ChannelWriter::useFolder(channel.path());
    IAudioProcessingObject* apo = ApoModule::instance().create();
    if (!apo)
        return QStringLiteral("kvorapo.dll is not beside the test");
    apo->Release();
    return {};
}
