/*
 * Packs a run's inputs into a compact byte stream and reads them back, either as one whole file or
 * as a header followed by chunks. ReplayRecorder turns frames into records of what changed;
 * EncodeReplay or Chunk wraps these with checkpoints, a length and a checksum. DecodeReplay
 * recognises the kind of file by its magic, checks the records and fills a ReplayFile, which
 * ReplayPlayer steps through. Writer and reader must carry the last input forward in the same way,
 * since records hold mostly differences.
 */
#include "platform/replay/Replay.h"

#include <cmath>
#include <cstring>

namespace coil {

namespace {

constexpr char kMagic[8] = {'C', 'O', 'I', 'L', 'R', 'U', 'N', '\n'};
constexpr std::size_t kHeaderBytes = 8 + 2 + 2 + 4 + 8;

// A record is the next frame with only its axes changed, in as few bytes as the change needs:
//   1xxx xyyy                     both moved by [-4, 3] units
//   01xx xxxx  xyyy yyyy          both moved by [-64, 63] units
//   001x xxxx  xxxx xyyy  yyyy yyyy   both set, 10 bits each, offset by 512
// or a flags byte 0000 ffff, a varint count of unchanged frames before it, and what the flags
// say changed in its own frame.
constexpr uint32_t kTiny = 0x80;
constexpr uint32_t kMedium = 0x40;
constexpr uint32_t kAbsolute = 0x20;
constexpr uint32_t kSmallAxes = 1;  // both deltas in [-8, 7]: one byte
constexpr uint32_t kBigAxes = 2;    // two zigzag varints
constexpr uint32_t kTaps = 4;       // a count, then the points
constexpr uint32_t kDt = 8;         // the frame time's bits

// memcpy rather than std::bit_cast: the browser build's library has no bit_cast.
uint32_t Bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}
float FromBits(uint32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Seven bits to a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Reads from a bounded span; every read checks what is left first.
struct Reader {
    const unsigned char* p;
    std::size_t n;
    std::size_t at = 0;
    bool ok = true;

    // A failed read clears ok for good, and later reads return 0 without moving. Callers can
    // therefore read several fields and test ok once. The test subtracts rather than adds so that
    // a huge k cannot wrap; it relies on at not exceeding n.
    bool Need(std::size_t k) {
        if (!ok || n - at < k) ok = false;
        return ok;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    uint64_t U64() {
        if (!Need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[at + i]) << (8 * i);
        at += 8;
        return v;
    }
    uint8_t U8() {
        if (!Need(1)) return 0;
        return p[at++];
    }
    uint64_t Varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8();
            if (!ok) return 0;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        ok = false;  // more than ten bytes
        return 0;
    }
    float F32() { return FromBits(U32()); }
};

// Axis value to whole grid steps, dropping any fraction toward zero as SnapAxes does. The value
// must be finite and fit int32_t after the division, or the cast is undefined.
int32_t Units(float axis) {
    return static_cast<int32_t>(axis / kAxisGrid);
}

// One record of the step stream: `skip` frames repeating `last`, then, when `has`, one frame
// with the record's changes applied to `last`.
bool ReadRecord(Reader& r, ReplayInput& last, uint32_t& skip, bool& has) {
    const uint8_t first = r.U8();
    if (!r.ok) return false;
    // Bytes from 0x20 up are the short axes-only forms. The highest mark decides, so the order of
    // the tests matters: data bits below it may set a lower mark too, as in A5, a tiny record with
    // the 0x20 bit on.
    if (first >= kAbsolute) {
        int64_t x = 0, y = 0;
        if (first & kTiny) {
            x = Units(last.axes.x) + ((first >> 3) & 7) - 4;
            y = Units(last.axes.y) + (first & 7) - 4;
        } else if (first & kMedium) {
            // Fourteen bits over two bytes: 65 3D gives 9533, whose upper part 74 means x +10 and
            // whose lower part 61 means y -3.
            const uint32_t bits = ((first & 0x3Fu) << 8) | r.U8();
            x = Units(last.axes.x) + static_cast<int64_t>(bits >> 7) - 64;
            y = Units(last.axes.y) + static_cast<int64_t>(bits & 0x7F) - 64;
        } else {
            // Read in a statement of its own, because two U8 calls in one expression could run in
            // either order. These bits hold places on the grid, not deltas.
            const uint32_t hi = r.U8();
            const uint32_t bits = ((first & 0x1Fu) << 16) | (hi << 8) | r.U8();
            x = static_cast<int64_t>(bits >> 10) - 512;
            y = static_cast<int64_t>(bits & 0x3FF) - 512;
        }
        constexpr int64_t kLimit = static_cast<int64_t>(1.0f / kAxisGrid);
        if (!r.ok || x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
        skip = 0;
        has = true;
        last.axes = Vec2(static_cast<float>(x) * kAxisGrid, static_cast<float>(y) * kAxisGrid);
        last.tapCount = 0;
        return true;
    }
    if (first > 0xF) return false;  // 0001 xxxx is kept for later versions
    const uint64_t count = r.Varint();
    if (!r.ok || count > kMaxReplayFrames) return false;
    skip = static_cast<uint32_t>(count);
    const uint32_t flags = first;
    // A zero flags byte is a bare run of repeats, as FlushUnchanged writes it; no changed frame
    // follows and last is left alone.
    has = flags != 0;
    if ((flags & kSmallAxes) && (flags & kBigAxes)) return false;
    ReplayInput next = last;
    next.tapCount = 0;
    if (flags & (kSmallAxes | kBigAxes)) {
        int64_t dx = 0, dy = 0;
        if (flags & kSmallAxes) {
            // One nibble per axis, offset by 8: 7A gives x -1 and y +2.
            const uint8_t b = r.U8();
            dx = (b >> 4) - 8;
            dy = (b & 0xF) - 8;
        } else {
            dx = UnZigZag(r.Varint());
            dy = UnZigZag(r.Varint());
        }
        constexpr int64_t kLimit = static_cast<int64_t>(1.0f / kAxisGrid);
        // Checked before the sum: a varint's delta can be any 64-bit value.
        if (dx < -2 * kLimit || dx > 2 * kLimit || dy < -2 * kLimit || dy > 2 * kLimit) return false;
        const int64_t x = Units(last.axes.x) + dx, y = Units(last.axes.y) + dy;
        if (!r.ok || x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
        next.axes = Vec2(static_cast<float>(x) * kAxisGrid, static_cast<float>(y) * kAxisGrid);
    }
    if (flags & kTaps) {
        const uint8_t count = r.U8();
        if (!r.ok || count == 0 || count > ReplayInput::kMaxTaps) return false;
        next.tapCount = count;
        for (uint8_t i = 0; i < count; ++i) {
            next.taps[i].x = r.F32();
            next.taps[i].y = r.F32();
            if (!std::isfinite(next.taps[i].x) || !std::isfinite(next.taps[i].y)) return false;
        }
    }
    if (flags & kDt) {
        next.dt = r.F32();
        if (!std::isfinite(next.dt) || next.dt < 0.0f || next.dt > 1.0f) return false;
    }
    // A short read gives 0, which passes the checks on tap points and dt; this test is what
    // refuses a record cut off there.
    if (!r.ok) return false;
    if (has) last = next;
    return true;
}

}  // namespace

uint64_t Fnv1a(const void* data, std::size_t n, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

// Brings axes onto the grid the records can hold. A run has to be played with the snapped values,
// or its playback, which only knows grid steps, would part from it. NaN and infinity become 0,
// since they have no grid step.
Vec2 SnapAxes(Vec2 a) {
    const auto snap = [](float v) {
        if (!std::isfinite(v)) return 0.0f;
        return std::trunc(v / kAxisGrid) * kAxisGrid;
    };
    return {snap(a.x), snap(a.y)};
}

namespace {

constexpr char kStreamMagic[8] = {'C', 'O', 'I', 'L', 'R', 'U', 'N', 'C'};
constexpr std::size_t kChunkHeaderBytes = 4 + 8;

// What a run starts from, as both kinds of file hold it.
void PutStart(std::string& out, const ReplayStart& s, uint32_t checkpointEvery) {
    // 64 bytes with no tags between the fields, so the order here must match ReadStart exactly.
    PutU64(out, s.seed);
    PutU64(out, s.dataHash);
    PutU32(out, Bits(s.screen.x));
    PutU32(out, Bits(s.screen.y));
    PutU32(out, Bits(s.fixedStep));
    for (float v : {s.safe.left, s.safe.bottom, s.safe.right, s.safe.top}) PutU32(out, Bits(v));
    PutU32(out, static_cast<uint32_t>(s.snakes));
    PutU32(out, static_cast<uint32_t>(s.food));
    PutU32(out, static_cast<uint32_t>(s.reachedScore));
    PutU32(out, static_cast<uint32_t>(s.tutorialCompleted));
    PutU32(out, checkpointEvery);
}

std::string ReadStart(Reader& r, ReplayFile& out) {
    // An empty result means success, otherwise it is the reason for refusing. All fields are read
    // before ok is looked at, because a failed read only yields zeros.
    out.start.seed = r.U64();
    out.start.dataHash = r.U64();
    out.start.screen.x = r.F32();  // one read per statement: argument order is unspecified
    out.start.screen.y = r.F32();
    out.start.fixedStep = r.F32();
    for (float* v :
         {&out.start.safe.left, &out.start.safe.bottom, &out.start.safe.right, &out.start.safe.top})
        *v = r.F32();
    out.start.snakes = static_cast<int32_t>(r.U32());
    out.start.food = static_cast<int32_t>(r.U32());
    out.start.reachedScore = static_cast<int32_t>(r.U32());
    out.start.tutorialCompleted = static_cast<int32_t>(r.U32());
    out.checkpointEvery = r.U32();
    if (!r.ok) return "damaged (the start is cut short)";
    const Vec2 s = out.start.screen;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.x < 1 || s.y < 1 || s.x > kMaxReplayScreen ||
        s.y > kMaxReplayScreen)
        return "damaged (screen size out of range)";
    // Written as a negated range so that NaN, which fails any ordered comparison, is refused too;
    // the fixed step below is tested the same way.
    for (float v : {out.start.safe.left, out.start.safe.bottom, out.start.safe.right, out.start.safe.top})
        if (!(v >= 0 && v <= kMaxReplayScreen)) return "damaged (safe area out of range)";
    if (!(out.start.fixedStep >= 1e-4f && out.start.fixedStep <= 1.0f))
        return "damaged (fixed step out of range)";
    if (out.checkpointEvery != kReplayCheckpointEvery)
        return "damaged (checkpoints every " + std::to_string(out.checkpointEvery) + " frames, not " +
               std::to_string(kReplayCheckpointEvery) + ")";
    return {};
}

// Checks that `steps` holds exactly `frames` frames, going on from `last`.
std::string CheckSteps(const std::string& steps, uint64_t firstFrame, uint64_t frames, ReplayInput& last) {
    // last comes in as the input before firstFrame and goes out as the input of the final record,
    // so a streamed file can pass it from chunk to chunk.
    Reader r{reinterpret_cast<const unsigned char*>(steps.data()), steps.size()};
    uint64_t seen = 0;
    while (r.at < r.n) {
        uint32_t skip = 0;
        bool has = false;
        if (!ReadRecord(r, last, skip, has))
            return "damaged (bad input at frame " + std::to_string(firstFrame + seen) + ")";
        seen += skip + (has ? 1 : 0);
        if (seen > frames) return "damaged (more inputs than frames)";
    }
    if (seen != frames) return "damaged (fewer inputs than frames)";
    return {};
}

// Reads the header and start, then whole chunks until one is flagged as the last or the bytes give
// out. An unfinished file is accepted up to its last whole chunk and marked cut; f is written only
// on success.
std::string DecodeStreamed(const std::string& bytes, ReplayFile& f) {
    Reader h{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sizeof kStreamMagic};
    const uint32_t versionWord = h.U32();
    const uint32_t length = h.U32();
    const uint64_t sum = h.U64();
    if (!h.ok) return "truncated (the header is cut short)";
    const uint32_t version = versionWord & 0xFFFF;
    if (version > kStreamedReplayVersion)
        return "made by a newer version of the game (streamed replay format " + std::to_string(version) +
               ", this one reads " + std::to_string(kStreamedReplayVersion) + ")";
    if (version == 0 || (versionWord >> 16) != 0) return "damaged (bad version field)";
    if (bytes.size() - h.at < length) return "truncated (the start is cut short)";
    if (Fnv1a(bytes.data() + h.at, length) != sum) return "damaged (checksum mismatch)";
    ReplayFile out;
    Reader start{reinterpret_cast<const unsigned char*>(bytes.data()) + h.at, length};
    if (std::string why = ReadStart(start, out); !why.empty()) return why;
    if (start.at != length) return "damaged (bytes after the start)";

    std::size_t at = h.at + length;
    // Carried across chunks, as the recorder keeps its last input when it cuts one; starting
    // afresh would misplace the deltas that follow.
    ReplayInput last{};
    bool ended = false;
    while (!ended) {
        const std::size_t left = bytes.size() - at;
        // What a killed writer left: the run up to its last whole chunk.
        if (left < kChunkHeaderBytes) break;
        Reader c{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), at};
        const uint32_t chunkBytes = c.U32();
        const uint64_t chunkSum = c.U64();
        if (left - kChunkHeaderBytes < chunkBytes) break;
        if (Fnv1a(bytes.data() + c.at, chunkBytes) != chunkSum) {
            // A bad sum is forgiven only in a chunk that ends exactly where the file does; with
            // bytes after it, the file is refused.
            if (left - kChunkHeaderBytes == chunkBytes) break;  // the torn last write
            return "damaged (checksum mismatch in the chunk at byte " + std::to_string(at) + ")";
        }
        Reader p{reinterpret_cast<const unsigned char*>(bytes.data()) + c.at, chunkBytes};
        const uint8_t flags = p.U8();
        const uint32_t frames = p.U32();
        const uint32_t stepBytes = p.U32();
        if (!p.ok || flags > 1) return "damaged (bad chunk at byte " + std::to_string(at) + ")";
        ended = flags == 1;
        const uint64_t before = out.frames;
        if (before + frames > kMaxReplayFrames) return "damaged (frame counts out of range)";
        // Only the last chunk may end between checkpoints. The writer has to call Chunk at a
        // multiple of the spacing, or the file is refused here.
        if (!ended && frames % kReplayCheckpointEvery != 0)
            return "damaged (a chunk of " + std::to_string(frames) + " frames)";
        if (!p.Need(stepBytes)) return "damaged (the inputs run past the chunk's end)";
        const std::string steps(bytes.data() + c.at + p.at, stepBytes);
        p.at += stepBytes;
        if (std::string why = CheckSteps(steps, before, frames, last); !why.empty()) return why;
        const uint32_t count = p.U32();
        // Checkpoints that fall within this chunk. If the spacing were 60, a chunk of 90 frames
        // after 120 would owe 210/60 - 120/60 = 3 - 2 = 1, the one at frame 180.
        const uint64_t due = (before + frames) / kReplayCheckpointEvery - before / kReplayCheckpointEvery;
        if (!p.ok || count != due) return "damaged (checkpoint count)";
        if (!p.Need(static_cast<std::size_t>(count) * 8 + 4))
            return "damaged (the checkpoints run past the end)";
        for (uint32_t i = 0; i < count; ++i) out.checkpoints.push_back(p.U64());
        out.bestLength = static_cast<int32_t>(p.U32());
        if (ended) out.finalChecksum = p.U64();
        if (!p.ok || p.at != chunkBytes) return "damaged (bad chunk at byte " + std::to_string(at) + ")";
        out.steps += steps;
        out.frames = static_cast<uint32_t>(before + frames);
        at = c.at + chunkBytes;
    }
    if (ended && at != bytes.size())
        return "damaged (" + std::to_string(bytes.size() - at) + " bytes past its end)";
    out.cut = !ended;
    if (out.cut && out.frames == 0) return "cut before its first chunk (nothing to play)";
    f = std::move(out);
    return {};
}

}  // namespace

// f.steps must already be complete: repeats still held in a recorder's counter are not in it,
// which is why Finish flushes first. The payload is built before the header because its length and
// checksum go in front of it.
std::string EncodeReplay(const ReplayFile& f) {
    std::string payload;
    PutStart(payload, f.start, f.checkpointEvery);
    PutU32(payload, f.frames);
    PutU32(payload, static_cast<uint32_t>(f.bestLength));
    PutU32(payload, static_cast<uint32_t>(f.steps.size()));
    payload += f.steps;
    PutU32(payload, static_cast<uint32_t>(f.checkpoints.size()));
    for (uint64_t c : f.checkpoints) PutU64(payload, c);
    PutU64(payload, f.finalChecksum);

    std::string out(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kReplayVersion & 0xFF));
    out.push_back(static_cast<char>(kReplayVersion >> 8));
    out.push_back(0);
    out.push_back(0);
    PutU32(out, static_cast<uint32_t>(payload.size()));
    PutU64(out, Fnv1a(payload.data(), payload.size()));
    return out + payload;
}

// Checks run from the outside in: size, magic, version, length, checksum, then the fields and
// finally the records. A refusal returns its reason and leaves f as it was; an empty string means
// f holds the replay.
std::string DecodeReplay(const std::string& bytes, ReplayFile& f) {
    if (bytes.empty()) return "the file is empty";
    if (bytes.size() > kMaxReplayBytes) return "too large for a replay";
    if (bytes.size() >= sizeof kStreamMagic &&
        std::memcmp(bytes.data(), kStreamMagic, sizeof kStreamMagic) == 0)
        return DecodeStreamed(bytes, f);
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return "not a replay file";
    Reader h{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sizeof kMagic};
    const uint32_t versionWord = h.U32();
    const uint32_t length = h.U32();
    const uint64_t sum = h.U64();
    if (!h.ok) return "truncated (the header is cut short)";
    const uint32_t version = versionWord & 0xFFFF;
    if (version > kReplayVersion)
        return "made by a newer version of the game (replay format " + std::to_string(version) +
               ", this one reads " + std::to_string(kReplayVersion) + ")";
    if (version == 0 || (versionWord >> 16) != 0) return "damaged (bad version field)";
    // Cannot wrap: ok above means all 24 header bytes were there.
    const std::size_t have = bytes.size() - kHeaderBytes;
    if (have < length)
        return "truncated (" + std::to_string(have) + " of " + std::to_string(length) + " bytes)";
    if (have > length) return "damaged (" + std::to_string(have - length) + " bytes past its end)";
    if (Fnv1a(bytes.data() + kHeaderBytes, length) != sum) return "damaged (checksum mismatch)";

    Reader r{reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderBytes, length};
    ReplayFile out;
    if (std::string why = ReadStart(r, out); !why.empty()) return why;
    out.frames = r.U32();
    out.bestLength = static_cast<int32_t>(r.U32());
    const uint32_t stepBytes = r.U32();
    if (!r.ok) return "damaged (the start is cut short)";
    if (out.frames > kMaxReplayFrames) return "damaged (frame counts out of range)";
    // Each whole spacing of frames has a checkpoint of 8 bytes after it: the file's size bounds
    // the frames it may claim.
    if (static_cast<uint64_t>(out.frames / kReplayCheckpointEvery) * 8 > length)
        return "damaged (" + std::to_string(out.frames) + " frames claimed in " +
               std::to_string(bytes.size()) + " bytes)";
    if (!r.Need(stepBytes)) return "damaged (the inputs run past the end)";
    out.steps.assign(bytes.data() + kHeaderBytes + r.at, stepBytes);
    r.at += stepBytes;
    const uint32_t count = r.U32();
    // One checkpoint per whole spacing: 250 frames at a spacing of 100 would need 2. Settled
    // before the reserve below, so a false count cannot ask for a huge allocation.
    if (!r.ok || count != out.frames / out.checkpointEvery) return "damaged (checkpoint count)";
    if (!r.Need(static_cast<std::size_t>(count) * 8 + 8)) return "damaged (the checkpoints run past the end)";
    out.checkpoints.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.checkpoints.push_back(r.U64());
    out.finalChecksum = r.U64();
    if (r.at != length) return "damaged (bytes after the last checkpoint)";

    // The inputs must describe exactly the recorded number of frames.
    ReplayInput last{};
    if (std::string why = CheckSteps(out.steps, 0, out.frames, last); !why.empty()) return why;
    f = std::move(out);
    return {};
}

ReplayRecorder::ReplayRecorder(const ReplayStart& start) {
    file_.start = start;
    file_.checkpointEvery = kReplayCheckpointEvery;
}

// Takes one frame's input, already snapped: an axis between grid steps would differ from last_
// each time and cost a record per frame. A frame that repeats the last input without taps only
// raises unchanged_; the next record or a flush writes that count out. Call once per frame, before
// AfterFrame.
void ReplayRecorder::Record(const ReplayInput& in) {
    ++file_.frames;
    const bool sameAxes = in.axes == last_.axes;
    // Compared as bits because playback must hand back the very same float; == would treat 0 and
    // -0 as equal.
    const bool sameDt = Bits(in.dt) == Bits(last_.dt);
    if (sameAxes && sameDt && in.tapCount == 0) {
        ++unchanged_;
        return;
    }
    uint32_t flags = 0;
    const int32_t dx = Units(in.axes.x) - Units(last_.axes.x), dy = Units(in.axes.y) - Units(last_.axes.y);
    if (!sameAxes) flags |= (dx >= -8 && dx <= 7 && dy >= -8 && dy <= 7) ? kSmallAxes : kBigAxes;
    const uint8_t taps = in.tapCount > ReplayInput::kMaxTaps ? ReplayInput::kMaxTaps : in.tapCount;
    if (taps) flags |= kTaps;
    if (!sameDt) flags |= kDt;
    std::string& out = file_.steps;
    // The short forms have no room for a repeat count, taps or a frame time, so they serve only
    // when the axes alone changed and no repeats are waiting.
    if ((flags & ~(kSmallAxes | kBigAxes)) == 0 && unchanged_ == 0) {
        // x unchanged and y +1 gives 0x80 | 4 << 3 | 5, the byte A5.
        if (dx >= -4 && dx <= 3 && dy >= -4 && dy <= 3) {
            out.push_back(static_cast<char>(kTiny | static_cast<uint32_t>((dx + 4) << 3) |
                                            static_cast<uint32_t>(dy + 4)));
        } else if (dx >= -64 && dx <= 63 && dy >= -64 && dy <= 63) {
            const uint32_t bits = (static_cast<uint32_t>(dx + 64) << 7) | static_cast<uint32_t>(dy + 64);
            out.push_back(static_cast<char>(kMedium | (bits >> 8)));
            out.push_back(static_cast<char>(bits & 0xFF));
        } else {
            // Ten bits per axis hold -512 to 511 grid steps. The axes have to lie within -1 to 1,
            // the range ReadRecord accepts.
            const uint32_t bits = (static_cast<uint32_t>(Units(in.axes.x) + 512) << 10) |
                                  static_cast<uint32_t>(Units(in.axes.y) + 512);
            out.push_back(static_cast<char>(kAbsolute | (bits >> 16)));
            out.push_back(static_cast<char>((bits >> 8) & 0xFF));
            out.push_back(static_cast<char>(bits & 0xFF));
        }
        // Rebuilt from whole steps just as ReadRecord does, so both sides take the next delta from
        // the same value and cannot drift apart.
        last_.axes = Vec2(static_cast<float>(Units(in.axes.x)) * kAxisGrid,
                          static_cast<float>(Units(in.axes.y)) * kAxisGrid);
        return;
    }
    // After five repeats, y up by one unit is written as 01 05 89: flags, count, then (0 + 8) << 4
    // | (1 + 8).
    out.push_back(static_cast<char>(flags));
    PutVarint(out, unchanged_);
    unchanged_ = 0;
    if (flags & kSmallAxes) out.push_back(static_cast<char>(((dx + 8) << 4) | (dy + 8)));
    if (flags & kBigAxes) {
        PutVarint(out, ZigZag(dx));
        PutVarint(out, ZigZag(dy));
    }
    if (taps) {
        out.push_back(static_cast<char>(taps));
        for (uint8_t i = 0; i < taps; ++i) {
            PutU32(out, Bits(in.taps[i].x));
            PutU32(out, Bits(in.taps[i].y));
        }
    }
    if (flags & kDt) PutU32(out, Bits(in.dt));
    last_.axes = Vec2(static_cast<float>(Units(in.axes.x)) * kAxisGrid,
                      static_cast<float>(Units(in.axes.y)) * kAxisGrid);
    last_.dt = in.dt;
}

void ReplayRecorder::AfterFrame(uint64_t checksum) {
    // frames already counts the frame just recorded, so this must follow Record. A call before the
    // first one would add a checkpoint at frame 0 and upset the count the decoder expects.
    if (file_.frames % file_.checkpointEvery == 0) file_.checkpoints.push_back(checksum);
}

// 300 waiting frames become 00 AC 02: no flags, then the count. With nothing waiting, nothing is
// written.
void ReplayRecorder::FlushUnchanged() {
    if (unchanged_ > 0) {
        file_.steps.push_back(0);
        PutVarint(file_.steps, unchanged_);
    }
    unchanged_ = 0;
}

// Closes a run kept whole in memory. It does not mix with Chunk, which empties steps and
// checkpoints while frames goes on counting, so the two would no longer agree.
std::string ReplayRecorder::Finish(uint64_t finalChecksum) {
    FlushUnchanged();
    file_.finalChecksum = finalChecksum;
    return EncodeReplay(file_);
}

// Goes at the front of a streamed file, before the first chunk. It has no frame count, as each
// chunk brings its own.
std::string ReplayRecorder::StreamHeader() const {
    std::string start;
    PutStart(start, file_.start, file_.checkpointEvery);
    std::string out(kStreamMagic, sizeof kStreamMagic);
    out.push_back(static_cast<char>(kStreamedReplayVersion & 0xFF));
    out.push_back(static_cast<char>(kStreamedReplayVersion >> 8));
    out.push_back(0);
    out.push_back(0);
    PutU32(out, static_cast<uint32_t>(start.size()));
    PutU64(out, Fnv1a(start.data(), start.size()));
    return out + start;
}

std::string ReplayRecorder::Chunk(bool last, uint64_t finalChecksum) {
    // A chunk starts on a record of its own: the frames repeating the last input end here.
    FlushUnchanged();
    // Holds what was recorded since the previous chunk; the buffers are emptied below, which
    // bounds memory on a long run. last_ survives the cut, so the next chunk's first delta builds
    // on this one's final input. Only the last chunk carries finalChecksum, and its flag tells the
    // decoder that the run was closed.
    std::string payload;
    payload.push_back(last ? 1 : 0);
    PutU32(payload, file_.frames - chunkStart_);
    PutU32(payload, static_cast<uint32_t>(file_.steps.size()));
    payload += file_.steps;
    PutU32(payload, static_cast<uint32_t>(file_.checkpoints.size()));
    for (uint64_t c : file_.checkpoints) PutU64(payload, c);
    PutU32(payload, static_cast<uint32_t>(file_.bestLength));
    if (last) PutU64(payload, finalChecksum);
    file_.steps.clear();
    file_.checkpoints.clear();
    chunkStart_ = file_.frames;
    std::string out;
    out.reserve(kChunkHeaderBytes + payload.size());
    PutU32(out, static_cast<uint32_t>(payload.size()));
    PutU64(out, Fnv1a(payload.data(), payload.size()));
    return out + payload;
}

ReplayPlayer::ReplayPlayer(const ReplayFile& file) : file_(file) {}

// Hands out one frame per call, and false at the end of the stream. A record is unfolded in order:
// first the repeats of the old current_, then the changed frame from pending_, and only then is
// the next one read. For 01 05 89 that means five calls with the old input and a sixth with y one
// unit higher.
bool ReplayPlayer::Next(ReplayInput& in) {
    for (;;) {
        if (repeat_ > 0) {
            --repeat_;
            in = current_;
            // current_ may still hold the taps of its own frame, which must not fire again in the
            // repeats.
            in.tapCount = 0;
            ++frame_;
            return true;
        }
        if (hasPending_) {
            hasPending_ = false;
            current_ = pending_;
            in = current_;
            ++frame_;
            return true;
        }
        if (at_ >= file_.steps.size()) return false;
        Reader r{reinterpret_cast<const unsigned char*>(file_.steps.data()), file_.steps.size(), at_};
        ReplayInput next = current_;
        uint32_t skip = 0;
        bool has = false;
        if (!ReadRecord(r, next, skip, has)) return false;  // DecodeReplay has checked the stream
        at_ = r.at;
        repeat_ = skip;
        hasPending_ = has;
        pending_ = next;
    }
}

// Judges the state after the frame Next last handed out, so call it once that frame has run. True
// can also mean there was nothing to compare: no checkpoint falls here, or the file has none left.
// With a spacing of 100, frame 200 looks at index 1.
bool ReplayPlayer::Check(uint64_t checksum) const {
    if (frame_ == 0 || frame_ % file_.checkpointEvery != 0) return true;
    const std::size_t k = frame_ / file_.checkpointEvery - 1;
    return k >= file_.checkpoints.size() || file_.checkpoints[k] == checksum;
}

}  // namespace coil
