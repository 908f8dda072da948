// The audio component's COM object: a system-effect audio processing object that the Windows audio
// service loads into its audio graph for a playback device, and which shapes the device's sound with the
// engine's equalizer (StreamProcessor, the same one the Linux engine runs per stream).
//
// Life of an object, as the audio service drives it:
//   Initialize (once: the processing mode, RAW passing everything untouched) -> any number of
//   LockForProcess (the format; allocates) / APOProcess (real time) / UnlockForProcess rounds.
// APOProcess never blocks, allocates or touches a file: the profiles come from the channel worker's
// EngineState (ChannelWatcher), read without locks by the processor.
//
// Formats: 32-bit float in and out, the same on both sides. 1 to 8 channels at 44.1 to 192 kHz are
// shaped; other float formats are accepted and passed through untouched, so that a device this
// equalizer cannot shape still plays.
#pragma once

#include "apo_interfaces.h"

#include <atomic>
#include <memory>

class StreamProcessor;

// {B6BA7BC5-B01F-4A00-A0F1-BF0A23F807D4}
constexpr CLSID CLSID_KvorEqualizerApo = {
    0xb6ba7bc5, 0xb01f, 0x4a00, {0xa0, 0xf1, 0xbf, 0x0a, 0x23, 0xf8, 0x07, 0xd4}};

// What the component registers and reports through GetRegistrationProperties.
namespace ApoRegistration
{
constexpr const wchar_t* kFriendlyName = L"KVOR Sound Equalizer";
constexpr const wchar_t* kCopyright = L"KVOR";
constexpr UINT32 kFlags = APO_FLAG_DEFAULT | APO_FLAG_INPLACE;
constexpr UINT32 kMinInputConnections = 1, kMaxInputConnections = 1;
constexpr UINT32 kMinOutputConnections = 1, kMaxOutputConnections = 1;
constexpr UINT32 kMaxInstances = 0xFFFFFFFF;
} // namespace ApoRegistration

// The formats the component shapes.
constexpr UINT32 kShapedMaxChannels = 8;
constexpr float kShapedMinRate = 44100, kShapedMaxRate = 192000;

class EqualizerApo final : public IAudioProcessingObject,
                           public IAudioProcessingObjectRT,
                           public IAudioProcessingObjectConfiguration,
                           public IAudioSystemEffects2
{
public:
    EqualizerApo();
    EqualizerApo(const EqualizerApo&) = delete;
    EqualizerApo& operator=(const EqualizerApo&) = delete;

    // The number of objects alive in this process (DllCanUnloadNow).
    static long objectCount();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IAudioProcessingObject
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE GetLatency(HNSTIME* pTime) override;
    HRESULT STDMETHODCALLTYPE GetRegistrationProperties(APO_REG_PROPERTIES** ppRegProps) override;
    HRESULT STDMETHODCALLTYPE Initialize(UINT32 cbDataSize, BYTE* pbyData) override;
    HRESULT STDMETHODCALLTYPE IsInputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                     IAudioMediaType* pRequestedInputFormat,
                                                     IAudioMediaType** ppSupportedInputFormat) override;
    HRESULT STDMETHODCALLTYPE IsOutputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                      IAudioMediaType* pRequestedOutputFormat,
                                                      IAudioMediaType** ppSupportedOutputFormat) override;
    HRESULT STDMETHODCALLTYPE GetInputChannelCount(UINT32* pu32ChannelCount) override;

    // IAudioProcessingObjectRT
    void STDMETHODCALLTYPE APOProcess(UINT32 u32NumInputConnections,
                                      APO_CONNECTION_PROPERTY** ppInputConnections,
                                      UINT32 u32NumOutputConnections,
                                      APO_CONNECTION_PROPERTY** ppOutputConnections) override;
    UINT32 STDMETHODCALLTYPE CalcInputFrames(UINT32 u32OutputFrameCount) override;
    UINT32 STDMETHODCALLTYPE CalcOutputFrames(UINT32 u32InputFrameCount) override;

    // IAudioProcessingObjectConfiguration
    HRESULT STDMETHODCALLTYPE LockForProcess(UINT32 u32NumInputConnections,
                                             APO_CONNECTION_DESCRIPTOR** ppInputConnections,
                                             UINT32 u32NumOutputConnections,
                                             APO_CONNECTION_DESCRIPTOR** ppOutputConnections) override;
    HRESULT STDMETHODCALLTYPE UnlockForProcess() override;

    // IAudioSystemEffects2
    HRESULT STDMETHODCALLTYPE GetEffectsList(LPGUID* ppEffectsIds, UINT* pcEffects, HANDLE Event) override;

private:
    ~EqualizerApo();
    HRESULT formatSupported(IAudioMediaType* opposite, IAudioMediaType* requested,
                            IAudioMediaType** supported);

    std::atomic<ULONG> refs_{1};
    bool initialized_ = false;
    bool raw_ = false;          // RAW mode: every sample passes untouched
    bool holdsChannel_ = false; // holds the channel worker (initialized for processing)
    bool locked_ = false;
    UINT32 channels_ = 0;                        // of the locked format
    UINT32 maxFrames_ = 0;                       // of the locked input connection
    std::unique_ptr<StreamProcessor> processor_; // while locked on a shaped format
};
