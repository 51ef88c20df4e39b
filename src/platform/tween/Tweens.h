#pragma once
// Scale tweens and sequences of them. A tween or sequence plays by itself from creation and is
// advanced once per frame by the engine with the frame's scaled time; a time scale of 0 freezes
// everything (nothing moves, nothing starts). A tween whose target object is gone stops.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Easing.h"

namespace coil {

class Transform;
class Tween;
class TweenSystem;
using TweenPtr = std::shared_ptr<Tween>;

// Restart: every loop runs start -> end. Yoyo: odd loops run back, end -> start.
enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    // Setters chain: tweens.LocalScale(t, v, d)->SetEase(Ease::OutQuad)->SetLoops(2, LoopType::Yoyo).
    // A tween already inside a sequence keeps its timing: SetLoops throws there.
    TweenPtr SetEase(Ease ease);
    // loops >= 1, or -1 for forever; anything else throws std::invalid_argument.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    // Start value instead of the target's local scale when the tween starts playing.
    TweenPtr From(const Vec3& startValue);
    // Runs once, when the last loop ends (never for a killed tween).
    TweenPtr OnComplete(std::function<void()> callback);

    // Sequences only (std::logic_error on a plain tween or a sequence that already plays or is
    // nested; std::invalid_argument for a null, playing, nested, endless or the same tween).
    // Append: starts when everything before it ends. Join: starts with the item added last
    // (at 0 on an empty sequence). Insert: starts at `time` seconds into the sequence.
    TweenPtr Append(const TweenPtr& tween);
    TweenPtr Join(const TweenPtr& tween);
    TweenPtr Insert(float time, const TweenPtr& tween);

    // Stops where it is, without the end value or OnComplete; a sequence stops its items too.
    void Kill();
    bool IsActive() const { return !killed_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool IsSequence() const { return sequence_; }
    // One loop, in seconds; TotalDuration covers every loop (infinity for endless loops).
    float Duration() const { return static_cast<float>(duration_); }
    float TotalDuration() const;
    // Seconds played, over all loops.
    float Elapsed() const { return static_cast<float>(position_); }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }

  private:
    friend class TweenSystem;
    struct Item {
        double start;
        TweenPtr tween;
    };

    Tween(bool sequence, Transform* target, const Vec3& endValue, double duration);
    void CheckAddable(const TweenPtr& tween, const char* operation) const;
    void Add(double start, const TweenPtr& tween);
    double Total() const;
    // Loop index and position inside the loop (0..1 forward in the tween's own direction).
    void Locate(double position, int64_t& loop, double& t) const;
    double LoopStart(int64_t loop) const;  // local time at which a loop begins (sequence)
    double LoopEnd(int64_t loop) const;
    void Begin();
    void Render(double position);
    void RenderItems(double from, double to);
    void Rewind();
    void Finish();

    bool sequence_;
    Ref<Transform> target_;
    Vec3 start_{1.0f}, end_{1.0f}, from_{1.0f};
    bool hasFrom_ = false, startCaptured_ = false;
    double duration_;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::Linear;
    std::function<void()> onComplete_;

    double position_ = 0;
    int64_t renderedLoop_ = 0;
    double renderedLocal_ = 0;
    bool started_ = false, killed_ = false, complete_ = false, nested_ = false;

    std::vector<Item> items_;
    double lastItemStart_ = 0;
};

class TweenSystem {
  public:
    // Scales `target` from its local scale (or From) to `endValue` over `duration` seconds
    // (>= 0, else std::invalid_argument).
    TweenPtr LocalScale(Transform& target, const Vec3& endValue, float duration);
    // An empty sequence; fill it in the same frame, before it starts playing.
    TweenPtr Sequence();

    // Called by the engine once per frame, after delayed calls, with the frame's scaled time.
    void Advance(float scaledDeltaTime);
    // Tweens and sequences playing by themselves (items of sequences are not counted).
    size_t ActiveCount() const;
    // Kills the free-standing tweens that scale `target`; returns how many.
    size_t Kill(const Transform& target);
    void KillAll();

  private:
    std::vector<TweenPtr> playing_;
};

}  // namespace coil
