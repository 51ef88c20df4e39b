#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace coil::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Partial {
    double ratio;  // of the note's frequency
    double level;
};

// One voice: a frequency that glides exponentially from `from` to `to`, a raised-cosine
// attack, an exponential decay, and a raised-cosine release that ends the note on zero.
struct Note {
    double start;  // seconds into the effect
    double length;
    double from, to;  // Hz
    double attack, decay, release;
    double level;
    std::array<Partial, 3> partials;
};

struct Recipe {
    double duration;
    float peak;
    std::vector<Note> notes;
};

const Recipe& RecipeOf(SoundId id) {
    // A soft pop that bends upward: reads as "got it" without tiring over hundreds of meals.
    static const Recipe eat{
        0.08, 0.4f, {{0.0, 0.08, 520, 900, 0.004, 0.03, 0.02, 1.0, {{{1, 1}, {2, 0.25}, {3, 0}}}}}};
    static const Recipe tap{
        0.045, 0.3f, {{0.0, 0.045, 1500, 1150, 0.002, 0.012, 0.015, 1.0, {{{1, 1}, {2, 0.1}, {3, 0}}}}}};
    // Two rising notes a fifth apart.
    static const Recipe kill{
        0.27,
        0.45f,
        {{0.0, 0.11, 784, 784, 0.004, 0.08, 0.03, 0.8, {{{1, 1}, {2, 0.3}, {3, 0.1}}}},
         {0.08, 0.19, 1175, 1175, 0.004, 0.09, 0.06, 1.0, {{{1, 1}, {2, 0.3}, {3, 0.1}}}}}};
    // A falling, hollow tone (odd partials, as a triangle wave has).
    static const Recipe death{
        0.7, 0.5f, {{0.0, 0.7, 392, 98, 0.01, 0.35, 0.12, 1.0, {{{1, 1}, {3, 1.0 / 9}, {5, 1.0 / 25}}}}}};
    // A rising major arpeggio of bells.
    static const Recipe tier{
        1.0,
        0.45f,
        {{0.00, 0.55, 523.25, 523.25, 0.003, 0.22, 0.1, 0.7, {{{1, 1}, {2, 0.4}, {3, 0.15}}}},
         {0.11, 0.55, 659.25, 659.25, 0.003, 0.22, 0.1, 0.75, {{{1, 1}, {2, 0.4}, {3, 0.15}}}},
         {0.22, 0.55, 783.99, 783.99, 0.003, 0.22, 0.1, 0.8, {{{1, 1}, {2, 0.4}, {3, 0.15}}}},
         {0.33, 0.67, 1046.5, 1046.5, 0.003, 0.3, 0.2, 1.0, {{{1, 1}, {2, 0.4}, {3, 0.15}}}}}};
    switch (id) {
        case SoundId::Eat:
            return eat;
        case SoundId::Death:
            return death;
        case SoundId::Kill:
            return kill;
        case SoundId::Tap:
            return tap;
        case SoundId::Tier:
            return tier;
    }
    return tap;
}

// Rises from 0 to 1 over `length` with zero slope at both ends.
double RaisedCosine(double t, double length) {
    if (length <= 0 || t >= length) return 1.0;
    if (t <= 0) return 0.0;
    return 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * t / length);
}

void AddNote(const Note& n, int rate, std::vector<float>& out) {
    const size_t first = static_cast<size_t>(std::llround(n.start * rate));
    const size_t count = static_cast<size_t>(std::llround(n.length * rate));
    // The glide and the decay advance by a constant factor per sample.
    const double glideStep = std::exp(std::log(n.to / n.from) / (n.length * rate));
    const double decayStep = std::exp(-1.0 / (n.decay * rate));
    double frequency = n.from, decay = 1.0;
    double phase = 0;  // in cycles; accumulated so the glide has no phase jumps
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = RaisedCosine(t, n.attack) * decay *
                                RaisedCosine(static_cast<double>(count - 1 - i) / rate, n.release);
        double v = 0;
        for (const Partial& p : n.partials)
            if (p.level != 0) v += p.level * std::sin(kTwoPi * p.ratio * phase);
        out[first + i] += static_cast<float>(n.level * envelope * v);
        phase += frequency / rate;
        phase -= std::floor(phase);  // keeps sin's argument small and exact
        frequency *= glideStep;
        decay *= decayStep;
    }
}

}  // namespace

float DurationOf(SoundId id) {
    return static_cast<float>(RecipeOf(id).duration);
}

float PeakOf(SoundId id) {
    return RecipeOf(id).peak;
}

std::vector<float> Render(SoundId id, int sampleRate) {
    const int rate = std::clamp(sampleRate, kMinSampleRate, kMaxSampleRate);
    const Recipe& r = RecipeOf(id);
    std::vector<float> out(static_cast<size_t>(std::llround(r.duration * rate)), 0.0f);
    for (const Note& n : r.notes) AddNote(n, rate, out);
    float high = 0;
    for (float v : out) high = std::max(high, std::abs(v));
    if (high > 0)
        for (float& v : out) v *= r.peak / high;
    if (!out.empty()) out.front() = out.back() = 0.0f;
    return out;
}

std::vector<float> TailPeaks(const std::vector<float>& samples, int blockFrames) {
    const size_t block = static_cast<size_t>(std::max(blockFrames, 1));
    std::vector<float> peaks((samples.size() + block - 1) / block, 0.0f);
    float high = 0;
    for (size_t i = samples.size(); i-- > 0;) {
        high = std::max(high, std::abs(samples[i]));
        if (i % block == 0) peaks[i / block] = high;
    }
    return peaks;
}

std::vector<short> ToPcm16(const std::vector<float>& samples) {
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

}  // namespace coil::synth
