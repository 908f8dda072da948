/*
 * Implements the audio processing object declared in equalizer_apo.h. It covers COM reference
 * counting and interface lookup, the registration properties the audio service asks for, and the
 * Initialize, LockForProcess, APOProcess, UnlockForProcess cycle. Initialize reads the processing
 * mode from an init struct chosen by its size; an object that is neither RAW nor discovery-only
 * takes a hold on the channel worker, and the destructor gives it back. LockForProcess checks that
 * both connections carry the same accepted float format, and builds a StreamProcessor on
 * ChannelWatcher::state() only for shaped formats. APOProcess copies input to output and lets that
 * processor, if there is one, filter the output in place.
 */
#include "equalizer_apo.h"

#include "channel_watcher.h"
#include "stream_processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Counts EqualizerApo objects constructed and not yet destroyed in this process; objectCount reads
// it for DllCanUnloadNow.
std::atomic<long> objects{0};

// Float formats the audio engine may offer this component, shaped or passed.
constexpr float kMinRate = 10, kMaxRate = 384000;

// Accepts only 32-bit float samples in 4-byte containers, with at least one channel and a finite
// rate from 10 Hz to 384 kHz. A 96 kHz stereo float stream passes; a 24-bit integer stream or a
// NaN rate does not. There is no upper channel bound here, so wide float formats are still
// accepted and passed through.
bool accepted(const UNCOMPRESSEDAUDIOFORMAT& f)
{
    return f.guidFormatType == KVOR_SUBTYPE_IEEE_FLOAT && f.dwBytesPerSampleContainer == 4 &&
           f.dwValidBitsPerSample == 32 && f.dwSamplesPerFrame >= 1 && std::isfinite(f.fFramesPerSecond) &&
           f.fFramesPerSecond >= kMinRate && f.fFramesPerSecond <= kMaxRate;
}

// Meant for a format accepted() already passed: it is filtered only with at most
// kShapedMaxChannels channels and a rate inside the kShaped range, both ends included. Six
// channels at 48 kHz are shaped; twelve channels, or 22.05 kHz, are passed through unchanged.
bool shaped(const UNCOMPRESSEDAUDIOFORMAT& f)
{
    return f.dwSamplesPerFrame <= kShapedMaxChannels && f.fFramesPerSecond >= kShapedMinRate &&
           f.fFramesPerSecond <= kShapedMaxRate;
}

// Compares every field that accepted() looks at, including an exact rate match, because the
// component puts out exactly the format it takes in.
bool sameFormat(const UNCOMPRESSEDAUDIOFORMAT& a, const UNCOMPRESSEDAUDIOFORMAT& b)
{
    return a.guidFormatType == b.guidFormatType && a.dwSamplesPerFrame == b.dwSamplesPerFrame &&
           a.dwBytesPerSampleContainer == b.dwBytesPerSampleContainer &&
           a.dwValidBitsPerSample == b.dwValidBitsPerSample && a.fFramesPerSecond == b.fFramesPerSecond;
}

// False for a null media type or when the type cannot report an uncompressed format; out is then
// not to be used.
bool formatOf(IAudioMediaType* type, UNCOMPRESSEDAUDIOFORMAT& out)
{
    return type && SUCCEEDED(type->GetUncompressedAudioFormat(&out));
}

} // namespace

EqualizerApo::EqualizerApo()
{
    ++objects;
}

EqualizerApo::~EqualizerApo()
{
    // The processor is dropped first. The channel hold taken in Initialize is then given back, so
    // the worker stops only when the last holding object goes.
    processor_.reset();
    if (holdsChannel_)
        ChannelWatcher::release();
    --objects;
}

long EqualizerApo::objectCount()
{
    return objects.load();
}

HRESULT STDMETHODCALLTYPE EqualizerApo::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Both IAudioSystemEffects and IAudioSystemEffects2 are answered with the IAudioSystemEffects2
    // base. Each successful lookup adds one reference, which the caller must release.
    if (riid == IID_IUnknown || riid == IID_IAudioProcessingObject)
        *ppv = static_cast<IAudioProcessingObject*>(this);
    else if (riid == IID_IAudioProcessingObjectRT)
        *ppv = static_cast<IAudioProcessingObjectRT*>(this);
    else if (riid == IID_IAudioProcessingObjectConfiguration)
        *ppv = static_cast<IAudioProcessingObjectConfiguration*>(this);
    else if (riid == IID_IAudioSystemEffects || riid == IID_IAudioSystemEffects2)
        *ppv = static_cast<IAudioSystemEffects2*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE EqualizerApo::AddRef()
{
    return ++refs_;
}

ULONG STDMETHODCALLTYPE EqualizerApo::Release()
{
    // The new count is taken before delete, so the return value does not read the freed object.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::Reset()
{
    // With no processor (not locked yet, or a passed-through format) there is nothing to reset.
    if (processor_)
        processor_->setFormat(processor_->sampleRate(), processor_->channels()); // same size: no allocation
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::GetLatency(HNSTIME* pTime)
{
    if (!pTime)
        return E_POINTER;
    *pTime = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::GetRegistrationProperties(APO_REG_PROPERTIES** ppRegProps)
{
    if (!ppRegProps)
        return E_POINTER;
    // The caller frees this block with CoTaskMemFree.
    auto* p = static_cast<APO_REG_PROPERTIES*>(CoTaskMemAlloc(sizeof(APO_REG_PROPERTIES)));
    if (!p)
        return E_OUTOFMEMORY;
    // Zeroing also ends both names with a zero, because wcsncpy adds none when it copies the full
    // 255 characters.
    std::memset(p, 0, sizeof *p);
    p->clsid = CLSID_KvorEqualizerApo;
    p->Flags = APO_FLAG(ApoRegistration::kFlags);
    wcsncpy(p->szFriendlyName, ApoRegistration::kFriendlyName, 255);
    wcsncpy(p->szCopyrightInfo, ApoRegistration::kCopyright, 255);
    p->u32MajorVersion = KVOR_VERSION_MAJOR;
    p->u32MinorVersion = KVOR_VERSION_MINOR;
    p->u32MinInputConnections = ApoRegistration::kMinInputConnections;
    p->u32MaxInputConnections = ApoRegistration::kMaxInputConnections;
    p->u32MinOutputConnections = ApoRegistration::kMinOutputConnections;
    p->u32MaxOutputConnections = ApoRegistration::kMaxOutputConnections;
    p->u32MaxInstances = ApoRegistration::kMaxInstances;
    // One interface, matching the NumAPOInterfaces and APOInterface0 values that DllRegisterServer
    // writes.
    p->u32NumAPOInterfaces = 1;
    p->iidAPOInterfaceList[0] = IID_IAudioProcessingObject;
    *ppRegProps = p;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::Initialize(UINT32 cbDataSize, BYTE* pbyData)
{
    if (!pbyData)
        return E_POINTER;
    if (initialized_)
        return APOERR_ALREADY_INITIALIZED;
    // The size is checked before base is read, so a short buffer is never read past its end.
    if (cbDataSize < sizeof(APOInitBaseStruct))
        return E_INVALIDARG;
    const auto* base = reinterpret_cast<const APOInitBaseStruct*>(pbyData);
    if (base->cbSize != cbDataSize)
        return E_INVALIDARG;
    if (base->clsid != CLSID_KvorEqualizerApo)
        return APOERR_INVALID_APO_CLSID;

    GUID mode = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
    bool discoveryOnly = false;
    // The kind of init struct is told only by cbDataSize. Exactly the size of
    // APOInitSystemEffects2 or 3 supplies the mode and the discovery flag; exactly
    // APOInitSystemEffects keeps the default mode; any other size fails.
    if (cbDataSize == sizeof(APOInitSystemEffects2)) {
        const auto* init = reinterpret_cast<const APOInitSystemEffects2*>(pbyData);
        mode = init->AudioProcessingMode;
        discoveryOnly = init->InitializeForDiscoveryOnly != FALSE;
    } else if (cbDataSize == sizeof(APOInitSystemEffects3)) {
        const auto* init = reinterpret_cast<const APOInitSystemEffects3*>(pbyData);
        mode = init->AudioProcessingMode;
        discoveryOnly = init->InitializeForDiscoveryOnly != FALSE;
    } else if (cbDataSize != sizeof(APOInitSystemEffects)) {
        return E_INVALIDARG;
    }
    // RAW is recorded even for a discovery-only object. It keeps LockForProcess from building a
    // processor and empties the effects list.
    raw_ = mode == AUDIO_SIGNALPROCESSINGMODE_RAW;
    initialized_ = true;
    // acquire returns only after the worker's first read. holdsChannel_ tells the destructor to
    // call release.
    if (!discoveryOnly && !raw_) {
        ChannelWatcher::acquire();
        holdsChannel_ = true;
    }
    return S_OK;
}

// This component changes no format: whatever it takes in it gives out.
HRESULT EqualizerApo::formatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                                      IAudioMediaType** supported)
{
    // S_OK hands back requested when it is accepted and there is no opposite format, or the
    // opposite is equal. When the opposite differs, S_FALSE hands back the opposite, the only
    // format that can go with it. For example, requested 48 kHz against an opposite of 44.1 kHz
    // gives S_FALSE with the 44.1 kHz type. Either way the returned type carries a reference the
    // caller releases.
    if (!requested || !supported)
        return E_POINTER;
    UNCOMPRESSEDAUDIOFORMAT r, o;
    if (!formatOf(requested, r) || !accepted(r))
        return APOERR_FORMAT_NOT_SUPPORTED;
    if (opposite) {
        if (!formatOf(opposite, o) || !accepted(o))
            return APOERR_FORMAT_NOT_SUPPORTED;
        if (!sameFormat(o, r)) {
            opposite->AddRef(); // the one format that goes with the other side
            *supported = opposite;
            return S_FALSE;
        }
    }
    requested->AddRef();
    *supported = requested;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::IsInputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                               IAudioMediaType* pRequestedInputFormat,
                                                               IAudioMediaType** ppSupportedInputFormat)
{
    return formatSupported(pOppositeFormat, pRequestedInputFormat, ppSupportedInputFormat);
}

HRESULT STDMETHODCALLTYPE EqualizerApo::IsOutputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                                IAudioMediaType* pRequestedOutputFormat,
                                                                IAudioMediaType** ppSupportedOutputFormat)
{
    return formatSupported(pOppositeFormat, pRequestedOutputFormat, ppSupportedOutputFormat);
}

HRESULT STDMETHODCALLTYPE EqualizerApo::GetInputChannelCount(UINT32* pu32ChannelCount)
{
    if (!pu32ChannelCount)
        return E_POINTER;
    if (!initialized_)
        return APOERR_NOT_INITIALIZED;
    *pu32ChannelCount = channels_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::LockForProcess(UINT32 u32NumInputConnections,
                                                       APO_CONNECTION_DESCRIPTOR** ppInputConnections,
                                                       UINT32 u32NumOutputConnections,
                                                       APO_CONNECTION_DESCRIPTOR** ppOutputConnections)
{
    if (!initialized_)
        return APOERR_NOT_INITIALIZED;
    if (locked_)
        return APOERR_APO_LOCKED;
    if (u32NumInputConnections != 1 || u32NumOutputConnections != 1)
        return APOERR_NUM_CONNECTIONS_INVALID;
    if (!ppInputConnections || !ppOutputConnections || !ppInputConnections[0] || !ppOutputConnections[0])
        return E_POINTER;
    const APO_CONNECTION_DESCRIPTOR& in = *ppInputConnections[0];
    const APO_CONNECTION_DESCRIPTOR& out = *ppOutputConnections[0];
    UNCOMPRESSEDAUDIOFORMAT inFormat, outFormat;
    if (!formatOf(in.pFormat, inFormat) || !formatOf(out.pFormat, outFormat) || !accepted(inFormat) ||
        !sameFormat(inFormat, outFormat))
        return APOERR_INVALID_CONNECTION_FORMAT;
    // The output must hold as many frames as the input may deliver, because APOProcess writes as
    // many output frames as there are valid input frames.
    if (out.u32MaxFrameCount < in.u32MaxFrameCount)
        return APOERR_INVALID_OUTPUT_MAXFRAMECOUNT;
    // The byte span of the input is computed in UINT_PTR so the product does not wrap in 32 bits.
    // Two distinct buffers that intersect are refused; the very same buffer, used in place, is
    // allowed. For example, 480 frames of 2 channels span 3840 bytes, so an output that starts
    // 1000 bytes after the input overlaps it.
    const UINT_PTR bytes = UINT_PTR(in.u32MaxFrameCount) * inFormat.dwSamplesPerFrame * sizeof(float);
    if (in.pBuffer && out.pBuffer && in.pBuffer != out.pBuffer && in.pBuffer < out.pBuffer + bytes &&
        out.pBuffer < in.pBuffer + bytes)
        return APOERR_BUFFERS_OVERLAP;

    // The processor is built into a local first, so a failed allocation leaves processor_ and
    // locked_ as they were. RAW mode or an unshaped format leaves it null, and the samples pass
    // through untouched.
    std::unique_ptr<StreamProcessor> processor;
    if (!raw_ && shaped(inFormat)) {
        try {
            processor = std::make_unique<StreamProcessor>(ChannelWatcher::state(), inFormat.fFramesPerSecond,
                                                          inFormat.dwSamplesPerFrame, std::string());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    processor_ = std::move(processor);
    channels_ = inFormat.dwSamplesPerFrame;
    // maxFrames_ caps how many frames APOProcess will touch.
    maxFrames_ = in.u32MaxFrameCount;
    locked_ = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::UnlockForProcess()
{
    if (!locked_)
        return APOERR_ALREADY_UNLOCKED;
    locked_ = false;
    processor_.reset();
    return S_OK;
}

void STDMETHODCALLTYPE EqualizerApo::APOProcess(UINT32 u32NumInputConnections,
                                                APO_CONNECTION_PROPERTY** ppInputConnections,
                                                UINT32 u32NumOutputConnections,
                                                APO_CONNECTION_PROPERTY** ppOutputConnections)
{
    // Bad arguments or an unlocked object return at once and leave the output untouched; this path
    // must not block or allocate.
    if (!locked_ || u32NumInputConnections != 1 || u32NumOutputConnections != 1 || !ppInputConnections ||
        !ppOutputConnections || !ppInputConnections[0] || !ppOutputConnections[0])
        return;
    const APO_CONNECTION_PROPERTY& in = *ppInputConnections[0];
    APO_CONNECTION_PROPERTY& out = *ppOutputConnections[0];
    // The frame count is capped at the locked maximum so that buffers sized at lock time are not
    // overrun. For example, 600 valid frames with a maximum of 480 processes 480 frames and
    // reports 480.
    const UINT32 frames = std::min(in.u32ValidFrameCount, maxFrames_);
    const std::size_t samples = std::size_t(frames) * channels_;
    const auto* src = reinterpret_cast<const float*>(in.pBuffer);
    auto* dst = reinterpret_cast<float*>(out.pBuffer);
    out.u32ValidFrameCount = frames;
    // The output flag follows the input's; the silent branch below may turn it into valid.
    out.u32BufferFlags = in.u32BufferFlags;
    // An invalid buffer, zero samples or a null buffer pointer leaves the data alone; the count
    // and the flag are already copied.
    if (in.u32BufferFlags == BUFFER_INVALID || samples == 0 || !src || !dst)
        return;

    if (in.u32BufferFlags == BUFFER_SILENT) {
        // Silence comes in, but what the filters still hold may ring on; only then is it no silence.
        std::memset(dst, 0, samples * sizeof(float));
        if (processor_) {
            processor_->process(dst, frames);
            if (std::any_of(dst, dst + samples, [](float v) { return v != 0.0f; }))
                out.u32BufferFlags = BUFFER_VALID;
            else
                std::memset(dst, 0, samples * sizeof(float)); // no -0.0 left from the filters
        }
        return;
    }
    // An in-place connection shares one buffer, so the copy is skipped when dst equals src, and
    // the processor then filters that buffer.
    if (dst != src)
        std::memcpy(dst, src, samples * sizeof(float));
    if (processor_)
        processor_->process(dst, frames);
}

UINT32 STDMETHODCALLTYPE EqualizerApo::CalcInputFrames(UINT32 u32OutputFrameCount)
{
    // One output frame for each input frame, both ways: nothing is resampled or buffered.
    return u32OutputFrameCount;
}

UINT32 STDMETHODCALLTYPE EqualizerApo::CalcOutputFrames(UINT32 u32InputFrameCount)
{
    return u32InputFrameCount;
}

HRESULT STDMETHODCALLTYPE EqualizerApo::GetEffectsList(LPGUID* ppEffectsIds, UINT* pcEffects, HANDLE)
{
    // The list never changes for an object, so the event is never signalled.
    if (!ppEffectsIds || !pcEffects)
        return E_POINTER;
    *ppEffectsIds = nullptr;
    *pcEffects = 0;
    // A RAW object reports no effect. Any other object reports the equalizer effect, in a
    // CoTaskMemAlloc block that the caller frees.
    if (raw_)
        return S_OK;
    auto* list = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!list)
        return E_OUTOFMEMORY;
    list[0] = AUDIO_EFFECT_TYPE_EQUALIZER;
    *ppEffectsIds = list;
    *pcEffects = 1;
    return S_OK;
}
