#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"

namespace coil {

namespace {
// Frame times summed in floats land a hair short of an end; that hair still counts as the end.
constexpr double kEndSlack = 1e-6;
}  // namespace

Tween::Tween(bool sequence, Transform* target, const Vec3& endValue, double duration)
    : sequence_(sequence), target_(target), end_(endValue), duration_(duration) {}

// ------------------------------------------------------------------------------- setters

TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
    if (loops == 0 || loops < -1)
        throw std::invalid_argument("Tween::SetLoops: loops must be -1 (forever) or at least 1, not " +
                                    std::to_string(loops));
    if (nested_)
        throw std::logic_error(
            "Tween::SetLoops: the tween is inside a sequence; set its loops before adding it");
    loops_ = loops;
    loopType_ = type;
    return shared_from_this();
}

TweenPtr Tween::From(const Vec3& startValue) {
    from_ = startValue;
    hasFrom_ = true;
    return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return shared_from_this();
}

float Tween::TotalDuration() const {
    return static_cast<float>(Total());
}

double Tween::Total() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

// ----------------------------------------------------------------------------- sequences

void Tween::CheckAddable(const TweenPtr& tween, const char* operation) const {
    const std::string where = std::string("Tween::") + operation + ": ";
    if (!sequence_) throw std::logic_error(where + "only a sequence holds other tweens");
    if (nested_) throw std::logic_error(where + "the sequence is inside another sequence already");
    if (started_ || killed_)
        throw std::logic_error(where + "the sequence already plays; fill it in the frame it is made");
    if (!tween) throw std::invalid_argument(where + "no tween given");
    if (tween.get() == this) throw std::invalid_argument(where + "a sequence cannot hold itself");
    if (tween->nested_) throw std::invalid_argument(where + "the tween is in a sequence already");
    if (tween->started_ || tween->killed_)
        throw std::invalid_argument(where + "the tween already played or was killed");
    if (!std::isfinite(tween->Total()))
        throw std::invalid_argument(where + "an endless tween cannot be part of a sequence");
}

void Tween::Add(double start, const TweenPtr& tween) {
    tween->nested_ = true;
    items_.push_back({start, tween});
    lastItemStart_ = start;
    duration_ = std::max(duration_, start + tween->Total());
}

TweenPtr Tween::Append(const TweenPtr& tween) {
    CheckAddable(tween, "Append");
    Add(duration_, tween);
    return shared_from_this();
}

TweenPtr Tween::Join(const TweenPtr& tween) {
    CheckAddable(tween, "Join");
    Add(items_.empty() ? 0.0 : lastItemStart_, tween);
    return shared_from_this();
}

TweenPtr Tween::Insert(float time, const TweenPtr& tween) {
    CheckAddable(tween, "Insert");
    if (!(time >= 0.0f) || !std::isfinite(time))
        throw std::invalid_argument("Tween::Insert: the time must be finite and at least 0, not " +
                                    std::to_string(time));
    Add(time, tween);
    return shared_from_this();
}

void Tween::Kill() {
    if (killed_) return;
    killed_ = true;
    for (Item& it : items_) it.tween->Kill();
}

// ------------------------------------------------------------------------------ playing

void Tween::Locate(double position, int64_t& loop, double& t) const {
    if (duration_ <= 0) {
        loop = loops_ > 0 ? loops_ - 1 : 0;
        t = 1;
        return;
    }
    // A position on a loop boundary belongs to the loop that ends there.
    const double q = position / duration_;
    loop = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(q)) - 1);
    if (loops_ > 0 && loop >= loops_) {
        loop = loops_ - 1;
        t = 1;
        return;
    }
    t = std::clamp(q - static_cast<double>(loop), 0.0, 1.0);
}

double Tween::LoopStart(int64_t loop) const {
    return loopType_ == LoopType::Yoyo && loop % 2 == 1 ? duration_ : 0.0;
}
double Tween::LoopEnd(int64_t loop) const {
    return loopType_ == LoopType::Yoyo && loop % 2 == 1 ? 0.0 : duration_;
}

void Tween::Begin() {
    started_ = true;
    complete_ = false;
    position_ = 0;
    renderedLoop_ = 0;
    renderedLocal_ = 0;
    if (sequence_) return;
    if (hasFrom_) {
        start_ = from_;
    } else if (!startCaptured_ && target_) {
        start_ = target_->localScale();
    }
    startCaptured_ = true;
}

void Tween::Render(double position) {
    position_ = position;
    int64_t loop;
    double t;
    Locate(position, loop, t);
    const bool backward = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    const double u = backward ? 1.0 - t : t;
    if (!sequence_) {
        Transform* target = target_.get();
        if (target == nullptr) {  // the object is gone
            Kill();
            return;
        }
        if (u >= 1.0) {
            target->SetLocalScale(end_);
        } else if (u <= 0.0) {
            target->SetLocalScale(start_);
        } else {
            const float p = Evaluate(ease_, static_cast<float>(u));
            target->SetLocalScale(start_ + (end_ - start_) * p);
        }
        return;
    }
    const double local = u >= 1.0   ? duration_
                         : u <= 0.0 ? 0.0
                                    : Evaluate(ease_, static_cast<float>(u)) * duration_;
    if (loop != renderedLoop_) {
        // Close the loop that was playing, then open the new one from its own start.
        const double closed = LoopEnd(renderedLoop_);
        RenderItems(renderedLocal_, closed);
        if (loopType_ == LoopType::Restart) {
            Rewind();
            renderedLocal_ = 0;
        } else {
            RenderItems(closed, LoopStart(loop));
            renderedLocal_ = LoopStart(loop);
        }
        renderedLoop_ = loop;
    }
    RenderItems(renderedLocal_, local);
    renderedLocal_ = local;
}

void Tween::RenderItems(double from, double to) {
    // Items write only while the sweep from..to crosses their interval, and land exactly on an
    // end they pass. Backward sweeps visit them in reverse so the earliest writes last.
    const bool forward = to >= from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    const size_t n = items_.size();
    for (size_t k = 0; k < n; ++k) {
        Item& it = items_[forward ? k : n - 1 - k];
        Tween& c = *it.tween;
        if (c.killed_) continue;
        const double total = c.Total();
        double local = std::clamp(to - it.start, 0.0, total);
        if (total - local < kEndSlack) local = total;
        if (!c.started_) {
            if (hi < it.start || lo > it.start + total) continue;
            c.Begin();
        } else if (local == c.position_) {
            continue;
        }
        c.Render(local);
        if (c.killed_) continue;
        if (local < total) {
            c.complete_ = false;
        } else if (forward && !c.complete_) {
            c.Finish();
        }
    }
}

void Tween::Rewind() {
    for (Item& it : items_) {
        Tween& c = *it.tween;
        c.started_ = false;
        c.complete_ = false;
        c.position_ = 0;
        c.renderedLoop_ = 0;
        c.renderedLocal_ = 0;
        if (c.sequence_) c.Rewind();
    }
}

void Tween::Finish() {
    complete_ = true;
    if (onComplete_) {
        auto callback = onComplete_;  // the callback may replace itself
        callback();
    }
}

// -------------------------------------------------------------------------------- system

TweenPtr TweenSystem::LocalScale(Transform& target, const Vec3& endValue, float duration) {
    if (!(duration >= 0.0f) || !std::isfinite(duration))
        throw std::invalid_argument(
            "TweenSystem::LocalScale: the duration must be finite and at least 0, not " +
            std::to_string(duration));
    TweenPtr t(new Tween(false, &target, endValue, duration));
    playing_.push_back(t);
    return t;
}

TweenPtr TweenSystem::Sequence() {
    TweenPtr t(new Tween(true, nullptr, Vec3(1.0f), 0.0));
    playing_.push_back(t);
    return t;
}

void TweenSystem::Advance(float scaledDeltaTime) {
    if (!(scaledDeltaTime > 0.0f)) return;  // frozen (or nonsense): nothing moves, nothing starts
    const double dt = scaledDeltaTime;
    // Tweens made by callbacks join the list and wait for the next frame.
    const size_t n = playing_.size();
    for (size_t i = 0; i < n; ++i) {
        const TweenPtr t = playing_[i];
        if (!t->IsActive() || t->nested_) continue;
        if (!t->started_) t->Begin();
        const double total = t->Total();
        double to = t->position_ + dt;
        if (to >= total - kEndSlack) to = total;
        t->Render(to);
        if (t->killed_) continue;
        if (to >= total) t->Finish();
    }
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [](const TweenPtr& t) { return !t->IsActive() || t->nested_; }),
                   playing_.end());
}

size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(playing_.begin(), playing_.end(),
                                             [](const TweenPtr& t) { return t->IsActive() && !t->nested_; }));
}

size_t TweenSystem::Kill(const Transform& target) {
    size_t killed = 0;
    for (const TweenPtr& t : playing_)
        if (t->IsActive() && !t->nested_ && !t->sequence_ && t->target_.stored() == &target) {
            t->Kill();
            ++killed;
        }
    return killed;
}

void TweenSystem::KillAll() {
    for (const TweenPtr& t : playing_) t->Kill();
    playing_.clear();
}

}  // namespace coil
