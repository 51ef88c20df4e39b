/*
 * Plays tweens on a live engine and checks the scales they leave on transforms, their completion
 * callbacks and the number still active. Most tests create parts at a known scale, step the tween
 * system directly and read the scale after a frame or at the end. The tests about destroyed
 * objects and time scale run whole engine frames instead, because object removal and scaled time
 * belong to the engine. The last test samples the easing curves by themselves, without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tweens.h"

namespace coil::test {
namespace {

class TweenTest : public ::testing::Test {
  protected:
    // The destructor body runs while the engine member is still whole, so the objects go before
    // the engine does.
    ~TweenTest() override { engine.DestroyAllNow(); }
    Engine engine;
    // Bound to the engine above, so the engine must stay declared first: members are initialised
    // in declaration order.
    TweenSystem& tweens = engine.tweens();

    // The scale is uniform, so a test may read whichever axis it likes. The engine holds the
    // object; the returned reference is good only until that object is destroyed.
    Transform& Part(const char* name, float scale = 1.0f) {
        GameObject* g = engine.CreateGameObject(name);
        g->transform().SetLocalScale(Vec3(scale));
        return g->transform();
    }
    // Runs the tweens for `seconds` in frames of `dt`, calling `each` after every frame with the time.
    void Play(float seconds, float dt, const std::function<void(double)>& each = {}) {
        double t = 0;
        // Rounded rather than truncated, since a float quotient just under a whole number would
        // otherwise lose a frame. A span shorter than half a frame plays nothing.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            tweens.Advance(dt);
            t += dt;
            if (each) each(t);
        }
    }
};

TEST_F(TweenTest, YoyoPulseOfTwoLoopsEndsExactlyAtTheStart) {
    // The engine's own frame length (not exact in binary) and an overshooting curve.
    for (Ease ease : {Ease::Linear, Ease::OutBack, Ease::InOutElastic}) {
        Transform& part = Part("part");
        const float d = 0.25f, m = 1.3f;
        int completed = 0;
        TweenPtr t = tweens.LocalScale(part, Vec3(m), d);
        t->From(Vec3(1.0f))->SetEase(ease)->SetLoops(2, LoopType::Yoyo)->OnComplete([&] { ++completed; });
        EXPECT_EQ(t->Duration(), d);
        // Duration covers one loop and TotalDuration all of them: 0.25 s and 0.5 s here.
        EXPECT_EQ(t->TotalDuration(), 2 * d);

        Play(d, 0.02f * 0.5f);  // 25 half frames: the far end
        // Twenty-five inexact steps may sum to a hair off 0.25 s, so the turning point gets a
        // tolerance. The end of the second loop gets none: there the start value must be back
        // exactly.
        EXPECT_NEAR(part.localScale().x, m, 1e-4f);
        EXPECT_TRUE(t->IsActive());
        Play(d, 0.02f * 0.5f);
        EXPECT_EQ(part.localScale(), Vec3(1.0f)) << EaseName(ease);
        EXPECT_TRUE(t->IsComplete());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
        // Plays on past the end (12.5 frames, rounded up to 13) to show that the callback does not
        // fire again.
        Play(d, 0.02f);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, LinearScaleHitsItsMidpointAndStartsFromTheCurrentScale) {
    Transform& part = Part("part", 2.0f);
    TweenPtr t = tweens.LocalScale(part, Vec3(4.0f), 1.0f);
    part.SetLocalScale(Vec3(3.0f));  // changed before it starts playing: this is the start
    Play(0.5f, 0.0625f);
    // Halfway from 3 to 4. A start captured when the tween was created would give 3 instead,
    // halfway from 2 to 4.
    EXPECT_FLOAT_EQ(part.localScale().y, 3.5f);
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.5f);
}

TEST_F(TweenTest, SequenceWritesEachPartOnlyInsideItsInterval) {
    // A head pulse joined at 0, then four parts appended one after another, each a 2-loop yoyo
    // from 1 to m; parts rest at 0.5 so any write outside their interval shows.
    const float d = 0.125f, m = 1.5f;
    Transform& head = Part("head", 0.5f);
    std::vector<Transform*> parts;
    TweenPtr seq = tweens.Sequence();
    auto pulse = [&](Transform& t) {
        return tweens.LocalScale(t, Vec3(m), d)->From(Vec3(1.0f))->SetLoops(2, LoopType::Yoyo);
    };
    seq->Join(pulse(head));
    Transform& extra = Part("extra", 0.5f);
    for (int k = 1; k <= 4; ++k) {
        parts.push_back(&Part("part", 0.5f));
        seq->Append(pulse(*parts.back()));
        // Join starts with the item added last: this one shares part 1's interval.
        if (k == 1) seq->Join(pulse(extra));
    }
    // The head takes 2d and the four appended pulses 2d each, so 10d, or 1.25 s. The extra pulse
    // runs alongside part 1 and adds no length.
    EXPECT_FLOAT_EQ(seq->Duration(), 10 * d);
    EXPECT_EQ(tweens.ActiveCount(), 1u);  // items play inside the sequence

    // Frames that fall on a boundary count as inside. At the very moment an interval begins the
    // part must therefore already have left 0.5 and taken its From value of 1.
    auto check = [&](Transform& t, double begin, double end, double now) {
        const float s = t.localScale().x;
        const double slack = 1e-6;
        SCOPED_TRACE(t.gameObject()->name);
        if (now < begin - slack) {
            EXPECT_EQ(s, 0.5f) << "written before its interval, at " << now;
        } else if (now > end + slack) {
            EXPECT_EQ(t.localScale(), Vec3(1.0f)) << "not exactly back at 1 after its interval, at " << now;
        } else {
            EXPECT_GE(s, 1.0f - 1e-5f) << now;
            EXPECT_LE(s, m + 1e-5f) << now;
        }
    };
    bool sawPeak[5] = {};
    // Steps of 1/64 s are exact in binary, so frames land right on the boundaries and peaks. Part
    // 1, for example, runs from 0.25 to 0.5 s and peaks at 0.375 s, the 24th frame. The last 2d
    // run past the end, to catch late writes.
    Play(12 * d, d / 8, [&](double now) {
        check(head, 0, 2 * d, now);
        for (int k = 1; k <= 4; ++k) {
            check(*parts[static_cast<size_t>(k - 1)], 2 * k * d, 2 * (k + 1) * d, now);
            if (std::fabs(now - (2 * k + 1) * d) < 1e-6)
                sawPeak[k] = std::fabs(parts[static_cast<size_t>(k - 1)]->localScale().x - m) < 1e-5f;
        }
        if (std::fabs(now - d) < 1e-6) sawPeak[0] = std::fabs(head.localScale().x - m) < 1e-5f;
        check(extra, 2 * d, 4 * d, now);
    });
    // The flags start false, so a peak whose frame never came up fails as well as one with the
    // wrong scale.
    for (bool peak : sawPeak) EXPECT_TRUE(peak);
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, EndlessYoyoSwingsBetweenItsEnds) {
    Transform& part = Part("part");
    const float d = 0.25f;
    TweenPtr t = tweens.LocalScale(part, Vec3(1.2f), d)->SetLoops(-1, LoopType::Yoyo);
    EXPECT_TRUE(std::isinf(t->TotalDuration()));
    for (int half = 1; half <= 12; ++half) {
        Play(d / 2, d / 8);
        // Each half loop is four frames. The scale passes 1.1 going out, reaches 1.2, passes 1.1
        // coming back and returns to 1.0, so the pattern repeats every four halves; twelve halves
        // make three round trips.
        const float expected = half % 4 == 1 || half % 4 == 3 ? 1.1f : half % 4 == 2 ? 1.2f : 1.0f;
        EXPECT_NEAR(part.localScale().z, expected, 1e-5f) << "after " << half << " half loops";
    }
    EXPECT_TRUE(t->IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    // Killing takes the tween off the active count at once and leaves the scale where it stands,
    // with no jump to either end.
    t->Kill();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    const Vec3 left = part.localScale();
    Play(d, d / 8);
    EXPECT_EQ(part.localScale(), left);
}

TEST_F(TweenTest, RestartLoopsOfASequenceReplayEachItemInItsOwnInterval) {
    Transform& a = Part("a");
    Transform& b = Part("b");
    int done = 0;
    TweenPtr seq = tweens.Sequence();
    seq->Append(tweens.LocalScale(a, Vec3(2.0f), 1.0f))->Append(tweens.LocalScale(b, Vec3(2.0f), 1.0f));
    seq->SetLoops(2)->OnComplete([&] { ++done; });
    // One round lasts 2 s, so 2.5 s is half a second into the second. Item a has to go back to its
    // first start of 1 to show 1.5; starting again from the 2 it had reached, it would not move at
    // all.
    Play(2.5f, 0.125f);
    EXPECT_FLOAT_EQ(a.localScale().x, 1.5f);  // second round, from its first start value
    EXPECT_EQ(b.localScale(), Vec3(2.0f));    // untouched until its interval comes round
    Play(1.5f, 0.125f);
    EXPECT_EQ(a.localScale(), Vec3(2.0f));
    EXPECT_EQ(b.localScale(), Vec3(2.0f));
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TweenOfADestroyedObjectStops) {
    Transform& gone = Part("gone");
    Transform& kept = Part("kept");
    bool completed = false;
    TweenPtr lone = tweens.LocalScale(gone, Vec3(2.0f), 1.0f)->OnComplete([&] { completed = true; });
    TweenPtr inSeq = tweens.LocalScale(gone, Vec3(2.0f), 1.0f);
    TweenPtr seq = tweens.Sequence()->Join(inSeq)->Join(tweens.LocalScale(kept, Vec3(3.0f), 1.0f));
    engine.Frame(0.1f);  // the tweens start and write while both objects live
    EXPECT_GT(gone.localScale().x, 1.0f);
    engine.Destroy(gone.gameObject());
    engine.Frame(0.1f);  // still there during this frame; gone at its end
    engine.Frame(0.1f);
    EXPECT_FALSE(lone->IsActive());
    EXPECT_FALSE(inSeq->IsActive());
    EXPECT_TRUE(seq->IsActive());  // the rest of the sequence plays on
    // With the three frames above this makes ten of 0.1 s, the whole second that the kept item
    // needs.
    for (int i = 0; i < 7; ++i) engine.Frame(0.1f);
    EXPECT_EQ(kept.localScale(), Vec3(3.0f));
    // Losing its target stops a tween without counting as completion, so the callback stays
    // silent.
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroFreezesEverything) {
    Transform& part = Part("part");
    TweenPtr t = tweens.LocalScale(part, Vec3(2.0f), 1.0f)->From(Vec3(5.0f));
    engine.time().timeScale = 0;
    for (int i = 0; i < 5; ++i) engine.Frame(0.05f);
    EXPECT_EQ(part.localScale(), Vec3(1.0f));  // not even started: From not applied yet
    EXPECT_EQ(t->Elapsed(), 0.0f);
    engine.time().timeScale = 1;
    engine.Frame(0.0625f);
    const Vec3 moving = part.localScale();
    // One frame of 1/16 s on the way from 5 to 2: 5 - 3 * 0.0625 = 4.8125.
    EXPECT_NEAR(moving.x, 5.0f - 3.0f * 0.0625f, 1e-5f);
    engine.time().timeScale = 0;
    engine.Frame(0.05f);
    // A step of zero length given to the system directly must leave scale and elapsed time alone
    // too.
    tweens.Advance(0.0f);
    EXPECT_EQ(part.localScale(), moving);
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.0625f);
}

TEST_F(TweenTest, MisuseIsRefusedWithAClearError) {
    Transform& part = Part("part");
    TweenPtr plain = tweens.LocalScale(part, Vec3(2.0f), 1.0f);
    TweenPtr seq = tweens.Sequence();
    TweenPtr endless = tweens.LocalScale(part, Vec3(2.0f), 1.0f)->SetLoops(-1);
    TweenPtr nested = tweens.LocalScale(part, Vec3(2.0f), 1.0f);
    seq->Append(nested);
    TweenPtr played = tweens.LocalScale(part, Vec3(2.0f), 1.0f);
    // One step sets the plain, endless and played tweens and the sequence going, which the cases
    // for played items and playing sequences rely on.
    tweens.Advance(0.1f);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Bad values and unusable items throw std::invalid_argument. Each item goes to a fresh
    // sequence, so no case depends on what an earlier one left behind.
    const Case invalid[] = {
        {"negative duration", [&] { tweens.LocalScale(part, Vec3(1.0f), -1.0f); }},
        {"no loops", [&] { plain->SetLoops(0); }},
        {"loops below -1", [&] { plain->SetLoops(-2); }},
        {"null item", [&] { tweens.Sequence()->Append(nullptr); }},
        {"endless item", [&] { tweens.Sequence()->Append(endless); }},
        {"item twice", [&] { tweens.Sequence()->Append(nested); }},
        {"item already played", [&] { tweens.Sequence()->Join(played); }},
        {"negative insert time",
         [&] { tweens.Sequence()->Insert(-1.0f, tweens.LocalScale(part, Vec3(1.0f), 1.0f)); }},
    };
    for (const Case& c : invalid) EXPECT_THROW(c.call(), std::invalid_argument) << c.what;
    // Here the arguments are fine but the tween is in no state to take the call, which is reported
    // as std::logic_error, the base class of std::invalid_argument.
    const Case wrongState[] = {
        {"append to a plain tween", [&] { plain->Append(tweens.LocalScale(part, Vec3(1.0f), 1.0f)); }},
        {"append to a playing sequence", [&] { seq->Append(tweens.LocalScale(part, Vec3(1.0f), 1.0f)); }},
        {"loops of a nested item", [&] { nested->SetLoops(3); }},
    };
    for (const Case& c : wrongState) EXPECT_THROW(c.call(), std::logic_error) << c.what;
}

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    // Relies on the enum values being contiguous with Linear first and InOutBounce last; a curve
    // added after that one would not be visited.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        const std::string name(EaseName(e));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << name;
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << name;
        // Continuous into its ends, not only clamped there.
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f) << name;
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f) << name;
        // The round trip also needs the names to be distinct, since two curves sharing one could
        // not both map back to themselves.
        EXPECT_EQ(EaseFromName(name), e) << name;
    }
}

}  // namespace
}  // namespace coil::test
