#include "stream_processor.h"

#include "denormals.h"
#include "limiter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KVOR_HAVE_SSE2 1
#endif

namespace
{

constexpr std::size_t kSegmentFrames = 32; // coefficients are recomputed every segment while gliding
constexpr double kGlideSeconds = 0.030;    // a new setting takes this long to arrive
constexpr double kFadeSeconds = 0.020;     // fade from the filtered to the untouched signal
constexpr int kStages = kSections;
constexpr int kTaps = kStages + 1; // the signal before, between and after the stages
constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 4; // frames per round of the steady loops

struct Coefs {
    double b0, b1, b2, a1, a2;
};

Coefs toCoefs(const Biquad& s)
{
    return {s.b0, s.b1, s.b2, s.a1, s.a2};
}

} // namespace

struct StreamProcessor::Impl {
    enum class Mode { Bypass, Active, FadeOut };

    explicit Impl(double fs) : design(fs) {}

    GraphicEqDesign design;
    Limiter limiter;
    Mode mode = Mode::Bypass;

    uint64_t seenVersion = ~uint64_t(0);
    Levels target = kFlatLevels;

    // Gliding: the section gains move from glideFrom to glideTo in glideSegments segments.
    SectionGains glideFrom{}, glideTo{}, gainsNow{};
    double volumeFrom = 1, volumeTo = 1, volumeNow = 1;
    int glideSegment = 0, glideSegments = 0;
    std::size_t segmentLeft = 0; // frames left in the current segment

    // Per frame while in a segment: coefficients and volume, their per-frame increments while gliding,
    // and where the segment ends (to start the next one exactly there).
    Coefs coefs[kStages]{}, steps[kStages]{}, segmentEnd[kStages]{};
    double volume = 1, volumeStep = 0, volumeEnd = 1;
    bool moving = false; // the current segment glides

    std::size_t fadeLeft = 0, fadeFrames = 1;
    unsigned channels = 0;
    std::vector<double> state;     // [tap][n-1, n-2][channel]
    std::vector<float> lastFrames; // the last two input frames while bypassing, newest first
    std::vector<float> dry;        // one frame, while fading out
    std::vector<double> blockOut;  // kBlock frames of output before the limiter

    bool gliding() const { return glideSegment < glideSegments; }
    void setFormat(unsigned ch);
    void retarget(const Levels& levels);
    void startSegment();
    void enterActive();
    template <unsigned CH> void run(float* io, std::size_t frames, unsigned ch) noexcept;
    void runStereo(float* io, std::size_t frames) noexcept;
    void runSteady(float* io, std::size_t frames) noexcept;
    void runAny(float* io, std::size_t frames) noexcept;
    void keepLastFrames(const float* io, std::size_t frames) noexcept;
    void sanitize() noexcept;
};

void StreamProcessor::Impl::setFormat(unsigned ch)
{
    channels = ch;
    state.assign(std::size_t(ch) * kTaps * 2, 0.0);
    lastFrames.assign(std::size_t(ch) * 2, 0.0f);
    dry.assign(ch, 0.0f);
    blockOut.assign(std::size_t(ch) * kBlock, 0.0);
    limiter.setSampleRate(design.sampleRate());
    limiter.reset();
    fadeFrames = std::max<std::size_t>(1, std::size_t(kFadeSeconds * design.sampleRate()));
    mode = Mode::Bypass;
    gainsNow = {};
    volumeNow = 1;
    glideSegment = glideSegments = 0;
    segmentLeft = 0;
    moving = false;
    seenVersion = ~uint64_t(0); // read the profile again
    target = kFlatLevels;
}

// A new setting: glide from where the filters are now to the gains it needs.
void StreamProcessor::Impl::retarget(const Levels& levels)
{
    target = levels;
    if (!moving)
        segmentLeft = 0; // a steady segment ends here; a gliding one is finished first
    const bool flat = levels == kFlatLevels;
    if (flat && mode == Mode::Bypass)
        return;
    if (!flat && mode != Mode::Active)
        enterActive();
    BandGains settings{};
    for (int i = 0; i < kBands; ++i)
        settings[i] = levelToDb(levels[i + 1]);
    const EqDesign solved = flat ? EqDesign{} : design.solve(settings);
    glideFrom = gainsNow;
    glideTo = solved.gains;
    volumeFrom = volumeNow;
    // The gain slider and the design's broadband level are one multiplication.
    volumeTo = std::pow(10.0, (levelToDb(levels[0]) + solved.levelDb) / 20);
    glideSegment = 0;
    glideSegments = std::max(1, int(std::lround(kGlideSeconds * design.sampleRate() / kSegmentFrames)));
}

// Coming from the untouched signal: every filter at 0 dB passes it unchanged, so its history is the
// recent input at every tap.
void StreamProcessor::Impl::enterActive()
{
    if (mode == Mode::Bypass) {
        for (int t = 0; t < kTaps; ++t)
            for (unsigned c = 0; c < channels; ++c) {
                state[std::size_t(t) * 2 * channels + c] = lastFrames[c];
                state[(std::size_t(t) * 2 + 1) * channels + c] = lastFrames[channels + c];
            }
        for (int k = 0; k < kStages; ++k) {
            coefs[k] = toCoefs(design.section(k, 0));
            steps[k] = {};
        }
        volume = 1;
        volumeStep = 0;
        moving = false;
        limiter.reset();
        gainsNow = {};
        volumeNow = 1;
    }
    mode = Mode::Active;
}

// Plans the next segment of a glide: coefficients at its end, reached by equal steps per frame.
void StreamProcessor::Impl::startSegment()
{
    if (moving) {
        std::copy_n(segmentEnd, kStages, coefs);
        volume = volumeEnd;
    }
    moving = gliding();
    if (!moving) {
        for (auto& s : steps)
            s = {};
        volumeStep = 0;
        segmentLeft = ~std::size_t(0);
        return;
    }
    segmentLeft = kSegmentFrames;
    ++glideSegment;
    // Raised-cosine progress: the glide starts and ends without a corner.
    const double t = 0.5 - 0.5 * std::cos(kPi * glideSegment / glideSegments);
    for (int k = 0; k < kStages; ++k) {
        gainsNow[k] = glideFrom[k] + (glideTo[k] - glideFrom[k]) * t;
        const Coefs end = segmentEnd[k] = toCoefs(design.section(k, gainsNow[k]));
        const double n = kSegmentFrames;
        steps[k] = {(end.b0 - coefs[k].b0) / n, (end.b1 - coefs[k].b1) / n, (end.b2 - coefs[k].b2) / n,
                    (end.a1 - coefs[k].a1) / n, (end.a2 - coefs[k].a2) / n};
    }
    volumeNow = volumeEnd = volumeFrom + (volumeTo - volumeFrom) * t;
    volumeStep = (volumeNow - volume) / kSegmentFrames;
}

// The filters, volume and limiter over frames that all lie in one segment. CH is the channel count
// when known at compile time (1 or 2), else 0 and ch gives it. The state is laid out
// [tap][n-1, n-2][channel], so that the channels of a frame go through each stage side by side.
template <unsigned CH> void StreamProcessor::Impl::run(float* io, std::size_t frames, unsigned ch) noexcept
{
    const unsigned n = CH ? CH : ch;
    double* st = state.data();
    double* last = st + std::size_t(kStages) * 2 * n; // the output tap
    for (std::size_t f = 0; f < frames; ++f, io += n) {
        if constexpr (CH > 0) {
            double v[CH];
            for (unsigned c = 0; c < CH; ++c)
                v[c] = double(io[c]) * volume;
            for (int k = 0; k < kStages; ++k) {
                const Coefs q = coefs[k];
                double* x = st + std::size_t(k) * 2 * CH;
                for (unsigned c = 0; c < CH; ++c) {
                    const double out = q.b0 * v[c] + q.b1 * x[c] + q.b2 * x[CH + c] - q.a1 * x[2 * CH + c] -
                                       q.a2 * x[3 * CH + c];
                    x[CH + c] = x[c];
                    x[c] = v[c];
                    v[c] = out;
                }
            }
            for (unsigned c = 0; c < CH; ++c) {
                last[CH + c] = last[c];
                last[c] = v[c];
            }
        } else {
            for (unsigned c = 0; c < n; ++c) {
                double v = double(io[c]) * volume;
                for (int k = 0; k < kStages; ++k) {
                    const Coefs& q = coefs[k];
                    double* x = st + std::size_t(k) * 2 * n + c;
                    const double out =
                        q.b0 * v + q.b1 * x[0] + q.b2 * x[n] - q.a1 * x[2 * n] - q.a2 * x[3 * n];
                    x[n] = x[0];
                    x[0] = v;
                    v = out;
                }
                last[n + c] = last[c];
                last[c] = v;
            }
        }
        double peak = 0;
        for (unsigned c = 0; c < n; ++c)
            peak = std::max(peak, std::fabs(last[c]));
        const double g = limiter.next(peak);
        for (unsigned c = 0; c < n; ++c)
            io[c] = float(Limiter::knee(last[c] * g));
        if (moving) {
            for (int k = 0; k < kStages; ++k) {
                coefs[k].b0 += steps[k].b0;
                coefs[k].b1 += steps[k].b1;
                coefs[k].b2 += steps[k].b2;
                coefs[k].a1 += steps[k].a1;
                coefs[k].a2 += steps[k].a2;
            }
            volume += volumeStep;
        }
    }
}

// Stereo with both channels of a frame in one SSE2 register: the arithmetic of run<2>, kBlock frames
// at a time, so that each section's coefficients and history are loaded and stored once per kBlock
// frames rather than once per frame.
void StreamProcessor::Impl::runStereo(float* io, std::size_t frames) noexcept
{
#if defined(KVOR_HAVE_SSE2)
    if (moving) { // coefficients change every frame: the plain loop
        run<2>(io, frames, 2);
        return;
    }
    __m128d b0[kStages], b1[kStages], b2[kStages], a1[kStages], a2[kStages];
    for (int k = 0; k < kStages; ++k) {
        b0[k] = _mm_set1_pd(coefs[k].b0);
        b1[k] = _mm_set1_pd(coefs[k].b1);
        b2[k] = _mm_set1_pd(coefs[k].b2);
        a1[k] = _mm_set1_pd(coefs[k].a1);
        a2[k] = _mm_set1_pd(coefs[k].a2);
    }
    const __m128d vol = _mm_set1_pd(volume);
    double* st = state.data();
    double* last = st + std::size_t(kStages) * 4;
    std::size_t f = 0;
    for (; f + kBlock <= frames; f += kBlock, io += 2 * kBlock) {
        // x: a section's input, y: its output, each with the two frames before the block in front.
        __m128d x[kBlock + 2], y[kBlock + 2];
        for (int j = 0; j < kBlock; ++j)
            x[j + 2] = _mm_mul_pd(_mm_set_pd(double(io[2 * j + 1]), double(io[2 * j])), vol);
        for (int k = 0; k < kStages; ++k) {
            double* h = st + k * 4; // [input n-1, n-2][output n-1, n-2], the output's being the next input's
            x[1] = _mm_loadu_pd(h);
            x[0] = _mm_loadu_pd(h + 2);
            y[1] = _mm_loadu_pd(h + 4);
            y[0] = _mm_loadu_pd(h + 6);
            _mm_storeu_pd(h, x[kBlock + 1]);
            _mm_storeu_pd(h + 2, x[kBlock]);
            for (int j = 0; j < kBlock; ++j) {
                // The section's new input enters last, so that the next section waits for one
                // multiplication and one addition, not for the whole sum.
                const __m128d older =
                    _mm_add_pd(_mm_mul_pd(b1[k], x[j + 1]),
                               _mm_sub_pd(_mm_mul_pd(b2[k], x[j]), _mm_mul_pd(a2[k], y[j])));
                const __m128d rest = _mm_sub_pd(older, _mm_mul_pd(a1[k], y[j + 1]));
                y[j + 2] = _mm_add_pd(_mm_mul_pd(b0[k], x[j + 2]), rest);
            }
            for (int j = 2; j < kBlock + 2; ++j)
                x[j] = y[j];
        }
        _mm_storeu_pd(last, x[kBlock + 1]);
        _mm_storeu_pd(last + 2, x[kBlock]);
        for (int j = 0; j < kBlock; ++j) {
            double out[2];
            _mm_storeu_pd(out, x[j + 2]);
            const double g = limiter.next(std::max(std::fabs(out[0]), std::fabs(out[1])));
            io[2 * j] = float(Limiter::knee(out[0] * g));
            io[2 * j + 1] = float(Limiter::knee(out[1] * g));
        }
    }
    run<2>(io, frames - f, 2);
#else
    run<2>(io, frames, 2);
#endif
}

// Steady coefficients, any channel count: the arithmetic of run<0>, kBlock frames at a time and one
// channel after the other, so that each section's coefficients and history are loaded once per block.
void StreamProcessor::Impl::runSteady(float* io, std::size_t frames) noexcept
{
    const unsigned n = channels;
    double* st = state.data();
    double* last = st + std::size_t(kStages) * 2 * n;
    std::size_t f = 0;
    for (; f + kBlock <= frames; f += kBlock, io += std::size_t(kBlock) * n) {
        for (unsigned c = 0; c < n; ++c) {
            // x: a section's input, y: its output, each with the two frames before the block in front.
            double x[kBlock + 2], y[kBlock + 2];
            for (int j = 0; j < kBlock; ++j)
                x[j + 2] = double(io[std::size_t(j) * n + c]) * volume;
            for (int k = 0; k < kStages; ++k) {
                double* h = st + std::size_t(k) * 2 * n + c;
                x[1] = h[0];
                x[0] = h[n];
                y[1] = h[2 * n];
                y[0] = h[3 * n];
                h[0] = x[kBlock + 1];
                h[n] = x[kBlock];
                const Coefs q = coefs[k];
                for (int j = 0; j < kBlock; ++j) // the new input enters last, as in runStereo
                    y[j + 2] =
                        q.b0 * x[j + 2] + (q.b1 * x[j + 1] + (q.b2 * x[j] - q.a2 * y[j]) - q.a1 * y[j + 1]);
                for (int j = 2; j < kBlock + 2; ++j)
                    x[j] = y[j];
            }
            last[c] = x[kBlock + 1];
            last[n + c] = x[kBlock];
            for (int j = 0; j < kBlock; ++j)
                blockOut[std::size_t(j) * n + c] = x[j + 2];
        }
        for (int j = 0; j < kBlock; ++j) {
            const double* out = blockOut.data() + std::size_t(j) * n;
            double peak = 0;
            for (unsigned c = 0; c < n; ++c)
                peak = std::max(peak, std::fabs(out[c]));
            const double g = limiter.next(peak);
            for (unsigned c = 0; c < n; ++c)
                io[std::size_t(j) * n + c] = float(Limiter::knee(out[c] * g));
        }
    }
    run<0>(io, frames - f, n);
}

void StreamProcessor::Impl::runAny(float* io, std::size_t frames) noexcept
{
    if (channels == 2)
        runStereo(io, frames);
    else if (!moving)
        runSteady(io, frames);
    else if (channels == 1)
        run<1>(io, frames, 1);
    else
        run<0>(io, frames, channels);
}

void StreamProcessor::Impl::keepLastFrames(const float* io, std::size_t frames) noexcept
{
    if (frames >= 2) {
        std::copy_n(io + (frames - 1) * channels, channels, lastFrames.begin());
        std::copy_n(io + (frames - 2) * channels, channels, lastFrames.begin() + channels);
    } else if (frames == 1) {
        std::copy_n(lastFrames.begin(), channels, lastFrames.begin() + channels);
        std::copy_n(io, channels, lastFrames.begin());
    }
}

// A NaN or infinity that reached the filters would stay in them for good: start them from silence.
void StreamProcessor::Impl::sanitize() noexcept
{
    for (unsigned c = 0; c < channels; ++c) {
        const double v = state[std::size_t(kStages) * 2 * channels + c];
        if (!std::isfinite(v)) {
            std::fill(state.begin(), state.end(), 0.0);
            limiter.reset();
            return;
        }
    }
}

StreamProcessor::StreamProcessor(EngineState& state, double sampleRate, unsigned channels,
                                 std::string executableName)
    : state_(state), sampleRate_(0), channels_(0), executableName_(std::move(executableName))
{
    setFormat(sampleRate, channels);
}

StreamProcessor::~StreamProcessor() = default;

void StreamProcessor::setFormat(double sampleRate, unsigned channels)
{
    sampleRate_ = sampleRate > 0 && std::isfinite(sampleRate) ? sampleRate : 48000;
    channels_ = channels;
    if (!impl_ || impl_->design.sampleRate() != sampleRate_)
        impl_ = std::make_unique<Impl>(sampleRate_);
    impl_->setFormat(channels);
}

void StreamProcessor::process(float* io, std::size_t frames) noexcept
{
    Impl& d = *impl_;
    if (!io || frames == 0 || d.channels == 0)
        return;
    if (state_.version() != d.seenVersion) {
        Levels levels;
        d.seenVersion = state_.levelsFor(executableName_, levels);
        if (levels != d.target)
            d.retarget(levels);
    }
    if (d.mode == Impl::Mode::Bypass) {
        d.keepLastFrames(io, frames);
        return;
    }

    DenormalFlush flush(flushDenormals_);
    const unsigned ch = d.channels;
    while (frames > 0) {
        if (d.segmentLeft == 0) {
            if (d.mode == Impl::Mode::Active && !d.gliding() && d.target == kFlatLevels) {
                d.mode = Impl::Mode::FadeOut;
                d.fadeLeft = d.fadeFrames;
            }
            d.startSegment();
        }
        const std::size_t n = std::min(frames, d.segmentLeft);
        if (d.mode == Impl::Mode::FadeOut) {
            // Cross-fade frame by frame from the filtered to the untouched signal.
            for (std::size_t f = 0; f < n && d.fadeLeft > 0; ++f, --d.fadeLeft) {
                float* frame = io + f * ch;
                std::copy_n(frame, ch, d.dry.begin());
                d.runAny(frame, 1);
                const double w = double(d.fadeLeft) / double(d.fadeFrames + 1);
                for (unsigned c = 0; c < ch; ++c)
                    frame[c] = float(w * frame[c] + (1 - w) * d.dry[c]);
            }
            if (d.fadeLeft == 0) {
                d.mode = Impl::Mode::Bypass;
                d.segmentLeft = 0;
                d.keepLastFrames(io, frames);
                return;
            }
        } else {
            d.runAny(io, n);
        }
        d.segmentLeft -= n;
        io += n * ch;
        frames -= n;
    }
    d.sanitize();
}
