// The audio engine's interfaces for audio processing objects, which MinGW-w64 does not ship
// (audioenginebaseapo.h, audiomediatype.h and the processing-mode GUIDs of ksmedia.h): the interfaces,
// structures, GUIDs and error codes this component and its tests use, declared as Windows defines them.
// Every IID and GUID below is the value Microsoft publishes for the name; the structure layouts follow
// the published declarations field by field, so that they match in 32-bit and 64-bit builds alike.
#pragma once

#include <windows.h>

#include <audioapotypes.h> // APO_CONNECTION_PROPERTY, APO_BUFFER_FLAGS, HNSTIME (MinGW has these)
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <propsys.h>
#include <unknwn.h>

// Error codes (audioenginebaseapo.h).
constexpr HRESULT APOERR_ALREADY_INITIALIZED = HRESULT(0x887D0001);
// Each code sets the top bit, so FAILED() is true for all of them; the low word counts up from 1
// to 0xA, e.g. 0x887D0002 is the second code of the same facility.
constexpr HRESULT APOERR_NOT_INITIALIZED = HRESULT(0x887D0002);
constexpr HRESULT APOERR_FORMAT_NOT_SUPPORTED = HRESULT(0x887D0003);
constexpr HRESULT APOERR_INVALID_APO_CLSID = HRESULT(0x887D0004);
constexpr HRESULT APOERR_BUFFERS_OVERLAP = HRESULT(0x887D0005);
constexpr HRESULT APOERR_ALREADY_UNLOCKED = HRESULT(0x887D0006);
constexpr HRESULT APOERR_NUM_CONNECTIONS_INVALID = HRESULT(0x887D0007);
constexpr HRESULT APOERR_INVALID_OUTPUT_MAXFRAMECOUNT = HRESULT(0x887D0008);
constexpr HRESULT APOERR_INVALID_CONNECTION_FORMAT = HRESULT(0x887D0009);
constexpr HRESULT APOERR_APO_LOCKED = HRESULT(0x887D000A);

// IAudioMediaType::IsEqual flags (audiomediatype.h).
constexpr DWORD AUDIOMEDIATYPE_EQUAL_FORMAT_TYPES = 0x2;
// These are bit flags that IsEqual ORs into *pdwFlags, so test each one with a mask: a result of
// 0x6 has both this bit and EQUAL_FORMAT_TYPES (0x2) set.
constexpr DWORD AUDIOMEDIATYPE_EQUAL_FORMAT_DATA = 0x4;
constexpr DWORD AUDIOMEDIATYPE_EQUAL_FORMAT_USER_DATA = 0x8;

// An uncompressed format as the audio engine describes it (audiomediatype.h).
struct UNCOMPRESSEDAUDIOFORMAT {
    // The sample type is carried as a subtype GUID; compare it with KVOR_SUBTYPE_IEEE_FLOAT or
    // KVOR_SUBTYPE_PCM below.
    GUID guidFormatType; // the sample type: KSDATAFORMAT_SUBTYPE_IEEE_FLOAT or _PCM
    // This holds the samples in one interleaved frame, which is the channel count.
    DWORD dwSamplesPerFrame;
    DWORD dwBytesPerSampleContainer;
    DWORD dwValidBitsPerSample;
    // The frame rate is a FLOAT, not an integer, so 48000 arrives as 48000.0f and needs converting
    // before use as a rate in double.
    FLOAT fFramesPerSecond;
    DWORD dwChannelMask;
};

// {4E997F73-B71F-4798-873B-ED7DFCF15B4D}
constexpr IID IID_IAudioMediaType = {
    0x4e997f73, 0xb71f, 0x4798, {0x87, 0x3b, 0xed, 0x7d, 0xfc, 0xf1, 0x5b, 0x4d}};
// The methods keep the published order because COM callers reach them by vtable slot after the
// three IUnknown slots; reordering or inserting one would call the wrong function.
struct IAudioMediaType : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsCompressedFormat(BOOL* pfCompressed) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEqual(IAudioMediaType* pIAudioType, DWORD* pdwFlags) = 0;
    // This method returns the format pointer directly rather than an HRESULT, so a caller has no
    // error code to check.
    virtual const WAVEFORMATEX* STDMETHODCALLTYPE GetAudioFormat() = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetUncompressedAudioFormat(UNCOMPRESSEDAUDIOFORMAT* pUncompressedAudioFormat) = 0;
};

// The values are spelled out because the enum crosses the binary interface as an int; DEPENDANT is
// the name as declared.
enum APO_CONNECTION_BUFFER_TYPE {
    APO_CONNECTION_BUFFER_TYPE_ALLOCATED = 0,
    APO_CONNECTION_BUFFER_TYPE_EXTERNAL = 1,
    APO_CONNECTION_BUFFER_TYPE_DEPENDANT = 2,
};

struct APO_CONNECTION_DESCRIPTOR {
    APO_CONNECTION_BUFFER_TYPE Type;
    // The buffer address is a UINT_PTR, so this field and everything after it shifts between
    // 32-bit and 64-bit builds.
    UINT_PTR pBuffer;
    UINT32 u32MaxFrameCount;
    IAudioMediaType* pFormat;
    UINT32 u32Signature;
};

// These are bit flags combined with OR.
enum APO_FLAG {
    APO_FLAG_NONE = 0x0,
    APO_FLAG_INPLACE = 0x1,
    APO_FLAG_SAMPLESPERFRAME_MUST_MATCH = 0x2,
    APO_FLAG_FRAMESPERSECOND_MUST_MATCH = 0x4,
    APO_FLAG_BITSPERSAMPLE_MUST_MATCH = 0x8,
    APO_FLAG_MIXER = 0x10,
    // The default is the three MUST_MATCH flags together: 0x2 | 0x4 | 0x8 = 0xE, without INPLACE
    // or MIXER.
    APO_FLAG_DEFAULT = 0xE,
};

struct APO_REG_PROPERTIES {
    CLSID clsid;
    APO_FLAG Flags;
    WCHAR szFriendlyName[256];
    WCHAR szCopyrightInfo[256];
    UINT32 u32MajorVersion;
    UINT32 u32MinorVersion;
    UINT32 u32MinInputConnections;
    UINT32 u32MaxInputConnections;
    UINT32 u32MinOutputConnections;
    UINT32 u32MaxOutputConnections;
    UINT32 u32MaxInstances;
    UINT32 u32NumAPOInterfaces;
    // The list is declared with one element; u32NumAPOInterfaces gives the real count, so a list
    // of two or more needs a block larger than sizeof(APO_REG_PROPERTIES).
    IID iidAPOInterfaceList[1];
};

// What IAudioProcessingObject::Initialize is given; the size in APOInit.cbSize tells which one.
struct APOInitBaseStruct {
    // Every Initialize variant starts with this struct, so the incoming bytes can be read as
    // APOInitBaseStruct to get cbSize before choosing the larger type.
    UINT32 cbSize;
    CLSID clsid;
};

struct APOInitSystemEffects {
    APOInitBaseStruct APOInit;
    IPropertyStore* pAPOEndpointProperties;
    IPropertyStore* pAPOSystemEffectsProperties;
    void* pReserved;
    IMMDeviceCollection* pDeviceCollection;
};

// The first five members match APOInitSystemEffects, so a block of this size can also be read as
// the smaller struct.
struct APOInitSystemEffects2 {
    APOInitBaseStruct APOInit;
    IPropertyStore* pAPOEndpointProperties;
    IPropertyStore* pAPOSystemEffectsProperties;
    void* pReserved;
    IMMDeviceCollection* pDeviceCollection;
    UINT nSoftwareIoDeviceInCollection;
    UINT nSoftwareIoConnectorIndex;
    GUID AudioProcessingMode;
    BOOL InitializeForDiscoveryOnly;
};

// From the third member on, this layout differs from the two structs above: a service provider
// takes the place of the system-effects property store and there is no pReserved. Reading a block
// of this size through APOInitSystemEffects2 would misplace every later field.
struct APOInitSystemEffects3 {
    APOInitBaseStruct APOInit;
    IPropertyStore* pAPOEndpointProperties;
    IServiceProvider* pServiceProvider;
    IMMDeviceCollection* pDeviceCollection;
    UINT nSoftwareIoDeviceInCollection;
    UINT nSoftwareIoConnectorIndex;
    GUID AudioProcessingMode;
    BOOL InitializeForDiscoveryOnly;
};

// {FD7F2B29-24D0-4B5C-B177-592C39F9CA10}
constexpr IID IID_IAudioProcessingObject = {
    0xfd7f2b29, 0x24d0, 0x4b5c, {0xb1, 0x77, 0x59, 0x2c, 0x39, 0xf9, 0xca, 0x10}};
// The members are laid out in the published vtable order, the same way as IAudioMediaType.
struct IAudioProcessingObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLatency(HNSTIME* pTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRegistrationProperties(APO_REG_PROPERTIES** ppRegProps) = 0;
    // The data arrives as raw bytes with a size; the APOInitSystemEffects structs above are the
    // layouts it is read as.
    virtual HRESULT STDMETHODCALLTYPE Initialize(UINT32 cbDataSize, BYTE* pbyData) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsInputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                             IAudioMediaType* pRequestedInputFormat,
                                                             IAudioMediaType** ppSupportedInputFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsOutputFormatSupported(IAudioMediaType* pOppositeFormat,
                                                              IAudioMediaType* pRequestedOutputFormat,
                                                              IAudioMediaType** ppSupportedOutputFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputChannelCount(UINT32* pu32ChannelCount) = 0;
};

// {9E1D6A6D-DDBC-4E95-A4C7-AD64BA37846C}
constexpr IID IID_IAudioProcessingObjectRT = {
    0x9e1d6a6d, 0xddbc, 0x4e95, {0xa4, 0xc7, 0xad, 0x64, 0xba, 0x37, 0x84, 0x6c}};
// APOProcess returns void, so processing has no way to report failure to its caller.
struct IAudioProcessingObjectRT : public IUnknown {
    virtual void STDMETHODCALLTYPE APOProcess(UINT32 u32NumInputConnections,
                                              APO_CONNECTION_PROPERTY** ppInputConnections,
                                              UINT32 u32NumOutputConnections,
                                              APO_CONNECTION_PROPERTY** ppOutputConnections) = 0;
    virtual UINT32 STDMETHODCALLTYPE CalcInputFrames(UINT32 u32OutputFrameCount) = 0;
    virtual UINT32 STDMETHODCALLTYPE CalcOutputFrames(UINT32 u32InputFrameCount) = 0;
};

// {0E5ED805-ABA6-49C3-8F9A-2B8C889C4FA8}
constexpr IID IID_IAudioProcessingObjectConfiguration = {
    0x0e5ed805, 0xaba6, 0x49c3, {0x8f, 0x9a, 0x2b, 0x8c, 0x88, 0x9c, 0x4f, 0xa8}};
// LockForProcess and UnlockForProcess are a pair.
struct IAudioProcessingObjectConfiguration : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE LockForProcess(UINT32 u32NumInputConnections,
                                                     APO_CONNECTION_DESCRIPTOR** ppInputConnections,
                                                     UINT32 u32NumOutputConnections,
                                                     APO_CONNECTION_DESCRIPTOR** ppOutputConnections) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockForProcess() = 0;
};

// {5FA00F27-ADD6-499A-8A9D-6B98521FA75B}
constexpr IID IID_IAudioSystemEffects = {
    0x5fa00f27, 0xadd6, 0x499a, {0x8a, 0x9d, 0x6b, 0x98, 0x52, 0x1f, 0xa7, 0x5b}};
// The interface declares no methods of its own, so its vtable holds only the IUnknown slots.
struct IAudioSystemEffects : public IUnknown {
};

// {BAFE99D2-7436-44CE-9E0E-4D89AFBFFF56}
constexpr IID IID_IAudioSystemEffects2 = {
    0xbafe99d2, 0x7436, 0x44ce, {0x9e, 0x0e, 0x4d, 0x89, 0xaf, 0xbf, 0xff, 0x56}};
// Because it derives from IAudioSystemEffects, which adds no slots, GetEffectsList is the first
// slot after IUnknown.
struct IAudioSystemEffects2 : public IAudioSystemEffects {
    virtual HRESULT STDMETHODCALLTYPE GetEffectsList(LPGUID* ppEffectsIds, UINT* pcEffects, HANDLE Event) = 0;
};

// Audio signal processing modes (ksmedia.h).
// {C18E2F7E-933D-4965-B7D1-1EEF228D2AF3}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_DEFAULT = {
    0xc18e2f7e, 0x933d, 0x4965, {0xb7, 0xd1, 0x1e, 0xef, 0x22, 0x8d, 0x2a, 0xf3}};
// {9E90EA20-B493-4FD1-A1A8-7E1361A956CF}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_RAW = {
    0x9e90ea20, 0xb493, 0x4fd1, {0xa1, 0xa8, 0x7e, 0x13, 0x61, 0xa9, 0x56, 0xcf}};
// {98951333-B9CD-48B1-A0A3-FF40682D73F7}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS = {
    0x98951333, 0xb9cd, 0x48b1, {0xa0, 0xa3, 0xff, 0x40, 0x68, 0x2d, 0x73, 0xf7}};
// {FC1CFC9B-B9D6-4CFA-B5E0-4BB2166878B2}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_SPEECH = {
    0xfc1cfc9b, 0xb9d6, 0x4cfa, {0xb5, 0xe0, 0x4b, 0xb2, 0x16, 0x68, 0x78, 0xb2}};
// {4780004E-7133-41D8-8C74-660DADD2C0EE}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_MEDIA = {
    0x4780004e, 0x7133, 0x41d8, {0x8c, 0x74, 0x66, 0x0d, 0xad, 0xd2, 0xc0, 0xee}};
// {B26FEB0D-EC94-477C-9494-D1AB8E753F6E}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_MOVIE = {
    0xb26feb0d, 0xec94, 0x477c, {0x94, 0x94, 0xd1, 0xab, 0x8e, 0x75, 0x3f, 0x6e}};
// {9CF2A70B-F377-403B-BD6B-360863E0355C}
constexpr GUID AUDIO_SIGNALPROCESSINGMODE_NOTIFICATION = {
    0x9cf2a70b, 0xf377, 0x403b, {0xbd, 0x6b, 0x36, 0x08, 0x63, 0xe0, 0x35, 0x5c}};

// The effect an equalizer reports through IAudioSystemEffects2::GetEffectsList (ksmedia.h).
// {6F64ADC3-8211-11E2-8C70-2C27D7F001FA}
constexpr GUID AUDIO_EFFECT_TYPE_EQUALIZER = {
    0x6f64adc3, 0x8211, 0x11e2, {0x8c, 0x70, 0x2c, 0x27, 0xd7, 0xf0, 0x01, 0xfa}};

// Sample types of UNCOMPRESSEDAUDIOFORMAT::guidFormatType (ksmedia.h).
// {00000003-0000-0010-8000-00AA00389B71}
constexpr GUID KVOR_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// {00000001-0000-0010-8000-00AA00389B71}
constexpr GUID KVOR_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
