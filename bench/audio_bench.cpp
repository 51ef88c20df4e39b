#include <benchmark/benchmark.h>

#include "platform/audio/Synth.h"

namespace {

// Every effect is made at start-up, before the first frame: this is what a phone waits for.
void BM_SynthesiseEveryEffect(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < coil::kSoundCount; ++i)
            benchmark::DoNotOptimize(
                coil::synth::ToPcm16(coil::synth::Render(static_cast<coil::SoundId>(i), rate)));
}
BENCHMARK(BM_SynthesiseEveryEffect)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
