// Recording a run costs the host one Record and one AfterFrame per fixed step. The inputs are
// an autopilot's worst case: the stick moves every step, by a different amount each time,
// with a tap now and then. Each step's bytes are reported as a counter. Both stay under 1 µs a
// step, streamed or not.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/replay/Replay.h"

namespace {

void BM_RecordStep(benchmark::State& state) {
    coil::ReplayStart start;
    start.screen = {720, 1280};
    auto recorder = std::make_unique<coil::ReplayRecorder>(start);
    // Ten minutes at 50 steps a second.
    std::vector<coil::ReplayInput> inputs(30000);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float a = static_cast<float>(i % 997) * 0.013f + std::sin(static_cast<float>(i) * 0.7f) * 0.3f;
        inputs[i].axes = coil::SnapAxes({std::cos(a), std::sin(a)});
        inputs[i].dt = 0.02f;
        inputs[i].tapCount = i % 1500 == 0 ? 1 : 0;
        inputs[i].taps[0] = {360, 640};
    }
    uint64_t step = 0;
    for (auto _ : state) {
        recorder->Record(inputs[step % inputs.size()]);
        recorder->AfterFrame(step * 0x9E3779B97F4A7C15ULL);
        ++step;
        if (recorder->frames() == inputs.size()) {
            state.PauseTiming();
            state.counters["bytes_per_10_min"] = static_cast<double>(recorder->Finish(0).size());
            recorder = std::make_unique<coil::ReplayRecorder>(start);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordStep);

// The same steps streamed as a run records them: a chunk written to a file whenever one is due,
// so the recorder's memory stays at one chunk. Reports the chunk's largest size.
void BM_RecordStepStreamed(benchmark::State& state) {
    coil::ReplayStart start;
    start.screen = {720, 1280};
    coil::ReplayRecorder recorder(start);
    std::vector<coil::ReplayInput> inputs(30000);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float a = static_cast<float>(i % 997) * 0.013f + std::sin(static_cast<float>(i) * 0.7f) * 0.3f;
        inputs[i].axes = coil::SnapAxes({std::cos(a), std::sin(a)});
        inputs[i].dt = 0.02f;
        inputs[i].tapCount = i % 1500 == 0 ? 1 : 0;
        inputs[i].taps[0] = {360, 640};
    }
    std::string path = (std::filesystem::temp_directory_path() / "coil-bench-stream-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("cannot make a temporary file");
        return;
    }
    ::unlink(path.c_str());
    if (::write(fd, recorder.StreamHeader().data(), recorder.StreamHeader().size()) < 0)
        state.SkipWithError("write");
    uint64_t step = 0;
    size_t largest = 0;
    for (auto _ : state) {
        recorder.Record(inputs[step % inputs.size()]);
        if (recorder.CheckpointDue()) recorder.AfterFrame(step * 0x9E3779B97F4A7C15ULL);
        if (recorder.ChunkDue()) {
            const std::string chunk = recorder.TakeChunk();
            largest = std::max(largest, chunk.size());
            if (::write(fd, chunk.data(), chunk.size()) < 0) state.SkipWithError("write");
            // A long run would fill the disk: start the file over now and then.
            if (recorder.frames() % 3000000 == 0) (void)::ftruncate(fd, 0);
        }
        ++step;
    }
    state.counters["largest_chunk_bytes"] = static_cast<double>(largest);
    ::close(fd);
}
BENCHMARK(BM_RecordStepStreamed);

}  // namespace
