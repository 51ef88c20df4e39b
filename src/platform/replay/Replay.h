#pragma once
// A run recorded so that it can be played again: what the run started from, the player's
// input of every engine frame, and position checksums to tell whether playback still matches.
//
// The host's seam is two calls around each engine frame:
//   record:   recorder.Record(input); engine.Frame(input.dt); recorder.AfterFrame(checksum)
//   playback: player.Next(input) ... engine.Frame(input.dt); player.Check(checksum)
//
// Whole file: magic "COILRUN\n", u16 version, u16 zero, u32 payload length, u64 FNV-1a of the
// payload, then the payload (little-endian). Steps are delta and run-length encoded.
//
// Streamed file, written as the run goes: magic "COILRUNC", u16 version, u16 zero, u32 start
// length, u64 FNV-1a, the start; then chunks, each u32 length, u64 FNV-1a and its payload (the
// chunk's frames, steps and checkpoints, the best length so far; the last one also the final
// checksum). A file whose process died ends on its last whole chunk: it reads as cut.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ScreenInsets.h"

namespace coil {

// One engine frame of the player's input.
struct ReplayInput {
    static constexpr std::size_t kMaxTaps = 8;
    Vec2 axes{0.0f};  // the joystick's axes as the game reads them, on the kAxisGrid
    float dt = 0.0f;  // the frame's real time
    uint8_t tapCount = 0;
    Vec2 taps[kMaxTaps];  // UI points of the buttons tapped before the frame, in order
};

// What the run starts from.
struct ReplayStart {
    uint64_t seed = 1;
    uint64_t dataHash = 0;    // FNV-1a of the game data's bytes
    Vec2 screen{0.0f};        // logical UI size
    float fixedStep = 0.02f;  // the engine's fixed step through the run
    ScreenInsets safe;        // the safe area's insets in UI pixels
    int32_t snakes = -1;      // bots asked for on the command line; -1 none
    int32_t food = -1;        // stock food asked for; -1 none
    int32_t reachedScore = 0;
    int32_t tutorialCompleted = 0;
};

struct ReplayFile {
    ReplayStart start;
    uint32_t checkpointEvery = 25;  // frames between checkpoints: kReplayCheckpointEvery
    uint32_t frames = 0;
    int32_t bestLength = 0;             // the player's best length in the run
    std::string steps;                  // encoded inputs
    std::vector<uint64_t> checkpoints;  // after frame k * checkpointEvery (k >= 1)
    uint64_t finalChecksum = 0;
    bool cut = false;  // a streamed run that ended without its last chunk: no final checksum
};

constexpr uint16_t kReplayVersion = 1;
constexpr uint16_t kStreamedReplayVersion = 1;
// A streamed run's chunk: this many frames (a whole number of checkpoint spacings).
constexpr uint32_t kReplayChunkFrames = 250;
// Axes are snapped to this grid before the game reads them, so the record is exact and small.
constexpr float kAxisGrid = 1.0f / 256.0f;
// Bounds for a file a user hands us: far beyond hours of play.
constexpr std::size_t kMaxReplayBytes = 64u << 20;
constexpr uint32_t kMaxReplayFrames = 50u * 3600u * 24u;
// The one checkpoint spacing read or written: a file cannot stretch the frames between
// checks, so it leaves the record within this many frames of where it departs from the game.
constexpr uint32_t kReplayCheckpointEvery = 25;
// The largest screen side (and safe-area inset) a file may ask for, as --size allows.
constexpr float kMaxReplayScreen = 8192.0f;

// Snaps each axis toward zero onto kAxisGrid: the result never leaves the unit disc.
Vec2 SnapAxes(Vec2 axes);
uint64_t Fnv1a(const void* data, std::size_t n, uint64_t h = 1469598103934665603ULL);

std::string EncodeReplay(const ReplayFile& replay);
// Empty on success; else one line: not a replay, damaged, truncated, or a newer version.
// Reads both the whole and the streamed file.
std::string DecodeReplay(const std::string& bytes, ReplayFile& replay);

class ReplayRecorder {
  public:
    explicit ReplayRecorder(const ReplayStart& start);
    // Before the frame runs; taps beyond kMaxTaps are not in the input.
    void Record(const ReplayInput& input);
    // Whether the frame just recorded ends on a checkpoint: then AfterFrame wants its checksum.
    bool CheckpointDue() const { return file_.frames % file_.checkpointEvery == 0; }
    // After the frame ran, with the position checksum.
    void AfterFrame(uint64_t checksum);
    void SetBestLength(int32_t length) { file_.bestLength = length; }
    uint32_t frames() const { return file_.frames; }
    // The finished file, ending on the given checksum.
    std::string Finish(uint64_t finalChecksum);

    // Streaming instead of Finish: the header once, then a chunk whenever one is due, which
    // the recorder then forgets, so its memory stays flat; the last chunk ends the file.
    std::string StreamHeader() const;
    bool ChunkDue() const { return file_.frames - chunkStart_ >= kReplayChunkFrames; }
    std::string TakeChunk() { return Chunk(false, 0); }
    std::string FinishChunk(uint64_t finalChecksum) { return Chunk(true, finalChecksum); }

  private:
    void FlushUnchanged();
    std::string Chunk(bool last, uint64_t finalChecksum);

    ReplayFile file_;
    ReplayInput last_{};
    uint32_t unchanged_ = 0;   // frames since the last record that repeat the one before
    uint32_t chunkStart_ = 0;  // the first frame not yet in a chunk
};

class ReplayPlayer {
  public:
    explicit ReplayPlayer(const ReplayFile& file);
    // The next frame's input; false when the record has ended.
    bool Next(ReplayInput& input);
    // Whether the frame just played ends on a checkpoint, to be checked with Check.
    bool CheckpointDue() const { return frame_ > 0 && frame_ % file_.checkpointEvery == 0; }
    // After the frame ran: false when the checksum differs from the record's at this frame.
    bool Check(uint64_t checksum) const;
    // Whether the final checksum matches (call after the last frame); a cut run has none, so
    // it ends well on its last checkpoint.
    bool Ended(uint64_t checksum) const { return file_.cut || checksum == file_.finalChecksum; }
    uint32_t frame() const { return frame_; }
    const ReplayFile& file() const { return file_; }

  private:
    const ReplayFile& file_;
    std::size_t at_ = 0;
    uint32_t frame_ = 0;
    uint32_t repeat_ = 0;  // frames still to repeat current_
    bool hasPending_ = false;
    ReplayInput current_{};
    ReplayInput pending_{};
};

}  // namespace coil
