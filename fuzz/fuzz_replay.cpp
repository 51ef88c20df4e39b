// libFuzzer target: any bytes as a replay file, whole or streamed. Reading never crashes or
// allocates from an unchecked length; a refusal is one non-empty line; what it accepts plays
// through every recorded frame, and a whole file writes back byte for byte. The mutator
// (replay_mutator.h) repairs lengths and checksums, so the decoder's body is what is fuzzed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/replay/Replay.h"
#include "replay_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    coil::ReplayFile file;
    const std::string error = coil::DecodeReplay(bytes, file);
    if (!error.empty()) {
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        return 0;
    }
    // A whole file writes back byte for byte; a streamed one's chunks are its writer's own.
    const bool streamed = bytes.compare(0, 8, "COILRUNC") == 0;
    if (!streamed && coil::EncodeReplay(file) != bytes) __builtin_trap();
    coil::ReplayPlayer player(file);
    coil::ReplayInput in;
    std::uint32_t frames = 0;
    while (player.Next(in)) {
        if (in.tapCount > coil::ReplayInput::kMaxTaps || in.axes.x < -1 || in.axes.x > 1 || in.axes.y < -1 ||
            in.axes.y > 1)
            __builtin_trap();
        ++frames;
    }
    if (frames != file.frames) __builtin_trap();
    return 0;
}
