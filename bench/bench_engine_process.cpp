// Throughput of the equalizer on one stream, the cost of silence after sound (denormals), and the
// cost of designing a new setting. Compare with sox through bench/compare_sox.sh.
#include "stream_processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr std::size_t kBlock = 1024; // frames per call, as a sound server hands them over

// Gain +4 dB, bands alternating +12/-12.
EngineState& shapedState()
{
    static EngineState state;
    static bool published = false;
    if (!published) {
        ProfileRecord r{};
        r.active = 1;
        const uint8_t levels[kProfileLevels] = {8, 0, 24, 0, 24, 0, 24, 0, 24, 0, 24};
        std::copy(std::begin(levels), std::end(levels), r.levels);
        state.publish(&r);
        published = true;
    }
    return state;
}

std::vector<float> noise(std::size_t samples)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.1f, 0.1f);
    std::vector<float> v(samples);
    for (auto& x : v)
        x = d(rng);
    return v;
}

void runBlocks(benchmark::State& st, StreamProcessor& p, std::vector<float>& buf, unsigned channels)
{
    const std::vector<float> source = buf;
    for (auto _ : st) {
        std::copy(source.begin(), source.end(), buf.begin()); // the same input every round (~1% of the time)
        p.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kBlock)); // frames
    st.counters["channels"] = channels;
}

// Frames per second for a shaped stream; the argument is the channel count.
void BM_Shaped48k(benchmark::State& st)
{
    const unsigned ch = unsigned(st.range(0));
    StreamProcessor p(shapedState(), 48000, ch, "player");
    auto buf = noise(kBlock * ch);
    for (int i = 0; i < 100; ++i) // past the glide into the setting
        p.process(buf.data(), kBlock);
    buf = noise(kBlock * ch);
    runBlocks(st, p, buf, ch);
}
BENCHMARK(BM_Shaped48k)->Arg(1)->Arg(2)->Arg(6);

// Flat levels: the samples pass untouched.
void BM_Flat48kStereo(benchmark::State& st)
{
    static EngineState flat;
    StreamProcessor p(flat, 48000, 2, "player");
    auto buf = noise(kBlock * 2);
    runBlocks(st, p, buf, 2);
}
BENCHMARK(BM_Flat48kStereo);

// Silence after a tone: the filter state decays towards zero. Argument 1 flushes denormals (as the
// engine does), 0 leaves them, to show what the flush saves.
void BM_SilenceAfterTone48kStereo(benchmark::State& st)
{
    StreamProcessor p(shapedState(), 48000, 2, "player");
    p.setFlushDenormals(st.range(0) != 0);
    std::vector<float> buf(kBlock * 2);
    for (std::size_t n = 0; n < kBlock; ++n)
        buf[2 * n] = buf[2 * n + 1] = float(0.5 * std::sin(2 * M_PI * 70 * double(n) / 48000));
    for (int i = 0; i < 50; ++i)
        p.process(buf.data(), kBlock);
    std::vector<float> silence(kBlock * 2, 0.0f);
    for (int i = 0; i < 48000 * 20 / int(kBlock); ++i) { // 20 s of decay, into the denormal range
        std::fill(silence.begin(), silence.end(), 0.0f);
        p.process(silence.data(), kBlock);
    }
    std::fill(silence.begin(), silence.end(), 0.0f);
    runBlocks(st, p, silence, 2);
}
BENCHMARK(BM_SilenceAfterTone48kStereo)->ArgName("flush")->Arg(1)->Arg(0);

// Designing the filters of a new setting (done on the audio thread when a setting arrives).
void BM_DesignSetting48k(benchmark::State& st)
{
    const GraphicEqDesign design(48000);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pos(0, 24);
    std::vector<BandGains> settings(64);
    for (auto& s : settings)
        for (auto& db : s)
            db = pos(rng) - 12;
    std::size_t i = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(design.solve(settings[i++ % settings.size()]).levelDb);
}
BENCHMARK(BM_DesignSetting48k);

} // namespace

BENCHMARK_MAIN();
