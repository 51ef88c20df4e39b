#include "snake/Snake.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "snake/SnakeEffects.h"
#include "snake/SnakeLook.h"
#include "snake/SnakeRegistry.h"
#include "snake/SnakeStepBatch.h"

namespace coil {

void Snake::Fields(FieldVisitor& v) {
    v.Field("head", head);
    v.Field("bodyTemplate", bodyTemplate);
    v.Field("bodyPartsGO", bodyPartsGO);
    v.Field("tail", tail);
    v.Field("bodyPartCost", bodyPartCost, {0, INT_MAX});
    v.Field("overTime", overTime, {0.0f, 1.0f});
    v.Field("speed", speed);
    v.Field("angleChangePerSecond", angleChangePerSecond, {0.0f, kMaxFloat});
    v.Field("eatingEasing", eatingEasing);
    v.Field("scaleMultiplier", scaleMultiplier);
    v.Field("eatingTweenDuration", eatingTweenDuration, {0.0f, kMaxFloat});
    v.Field("arrow", arrow);
    v.Field("corpseMeat", corpseMeat);
}

// ------------------------------------------------------------------------------------ set-up

void Snake::Awake() {
    match_ = &Match::Of(engine());
    registry_ = &SnakeRegistry::Of(engine());
    steps_ = &SnakeStepBatch::Of(engine());
    nameField = gameObject()->GetComponentInChildren<Label>();
    // What is heard and felt of the snake sits beside the rules, not in them.
    if (gameObject()->GetComponent<SnakeEffects>() == nullptr) gameObject()->AddComponent<SnakeEffects>();

    // A template without its parts cannot move; say so once and leave the snake inert.
    auto lacksElement = [](const Transform* t) {
        return t == nullptr || t->gameObject()->GetComponent<GridElement>() == nullptr;
    };
    const char* fault = nullptr;
    if (!head || !tail || !bodyPartsGO) {
        fault = "needs head, tail and bodyPartsGO";
    } else if (lacksElement(head.get()) || lacksElement(tail.get())) {
        fault = "head and tail need a GridElement";
    } else if (bodyPartsGO->transform().childCount() == 0) {
        fault = "needs at least one body segment";
    } else {
        for (Transform* child : bodyPartsGO->transform().children())
            if (lacksElement(child)) fault = "every body segment needs a GridElement";
    }
    if (fault != nullptr) {
        engine().Log("Snake \"" + gameObject()->name + "\": " + fault);
        return;
    }

    RegisterGridElement(*head);
    for (Transform* child : bodyPartsGO->transform().children()) {
        bodyParts.emplace_back(child);
        RegisterGridElement(*child);
    }
    RegisterGridElement(*tail);
    segmentVelocities.assign(bodyParts.size(), Vec3(0.0f));
    initialPartCount = static_cast<int32_t>(bodyParts.size());
    score = initialPartCount * bodyPartCost;
    ready_ = true;
    registry_->Register(this);
    // The look (grace shimmer, the player's glow) sits beside the rules, not in them.
    if (gameObject()->GetComponent<SnakeLook>() == nullptr) gameObject()->AddComponent<SnakeLook>();
}

void Snake::RegisterGridElement(Transform& part) {
    InsertGridElement(part, gridElements.size());
}

void Snake::InsertGridElement(Transform& part, size_t index) {
    if (steps_->Plans(*this)) steps_->Finish();  // a thread may read the chain
    GridElement* e = part.gameObject()->GetComponent<GridElement>();
    const auto at = static_cast<std::ptrdiff_t>(index);
    gridElements.insert(gridElements.begin() + at, Ref<GridElement>(e));
    chain_.insert(chain_.begin() + at, &part);
    chainElements_.insert(chainElements_.begin() + at, e);
    chainCells_.insert(chainCells_.begin() + at, match_->grid.Add(*e));
    Transform* parent = part.parent();
    auto known = std::find(parents_.begin(), parents_.end(), parent);
    if (known == parents_.end()) known = parents_.insert(parents_.end(), parent);
    chainParent_.insert(chainParent_.begin() + at, static_cast<uint32_t>(known - parents_.begin()));
}

// -------------------------------------------------------------------------------- locomotion

void Snake::FixedUpdate() {
    if (!ready_) return;
    const float dt = engine().time().fixedDeltaTime;
    SnakeStepBatch& batch = *steps_;
    batch.BeginStep(engine().time().fixedStepCount, registry_->snakes(), dt);
    if (const StepPlan* planned = batch.Take(*this)) {
        ApplyStep(*planned);
        batch.Applied();
        return;
    }
    StepPlan& plan = batch.scratch();
    PrepareStep(plan);
    PlanStep(dt, plan);
    ApplyStep(plan);
}

namespace {

Vec3 GroundDirection(const Vec3& from, const Vec3& to) {
    const Vec3 v(to.x - from.x, 0.0f, to.z - from.z);
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

}  // namespace

Vec3 Snake::DirectionToTarget() const {
    if (!head) return Vec3(0.0f);
    return GroundDirection(head->position(), targetPoint);
}

void Snake::PrepareStep(StepPlan& plan) const {
    plan.parentPoses.resize(parents_.size());
    plan.hasParent.resize(parents_.size());
    for (size_t i = 0; i < parents_.size(); ++i) {
        plan.hasParent[i] = parents_[i] != nullptr;
        if (parents_[i] != nullptr) plan.parentPoses[i] = parents_[i]->pose();
    }
}

void Snake::PlanStep(float dt, StepPlan& plan) const {
    const size_t count = chain_.size();
    plan.parts.resize(count);
    // What a transform computes, from its parent's pose (a root's world values are its own).
    auto parentOf = [&](size_t k) -> const Pose* {
        const uint32_t i = chainParent_[k];
        return plan.hasParent[i] ? &plan.parentPoses[i] : nullptr;
    };
    auto worldPose = [&](size_t k, const Vec3& localPosition, const Quat& localRotation) {
        const Vec3& localScale = chain_[k]->localScale();
        const Pose* p = parentOf(k);
        return p != nullptr ? p->Child(localPosition, localRotation, localScale)
                            : Pose{localPosition, localRotation, localScale};
    };
    auto worldPosition = [&](size_t k, const Vec3& localPosition) {
        const Pose* p = parentOf(k);
        return p != nullptr ? p->ChildPosition(localPosition) : localPosition;
    };
    auto localFor = [&](size_t k, const Vec3& world) {
        const Pose* p = parentOf(k);
        return p != nullptr ? p->InverseTransformPoint(world) : world;
    };
    auto localRotationFor = [&](size_t k, const Quat& world) {
        const Pose* p = parentOf(k);
        return p != nullptr ? p->LocalRotation(world) : world;
    };

    // The head: ahead at its speed, then turned toward the target.
    const Transform& h = *chain_[0];
    const Pose before = worldPose(0, h.localPosition(), h.localRotation());
    const Vec3 p = before.position + Forward(before.rotation) * speed * dt;
    StepPlan::Part& headPlan = plan.parts[0];
    headPlan.now = before;
    headPlan.local = localFor(0, p);
    headPlan.world = p;
    headPlan.turns = false;
    const Pose moved = worldPose(0, headPlan.local, h.localRotation());
    const Vec3 local = moved.InverseTransformPoint(targetPoint);
    const float side = local.x > 0.0f ? 1.0f : (local.x < 0.0f ? -1.0f : 0.0f);  // NaN: no side
    const float a = Angle(Forward(moved.rotation), GroundDirection(moved.position, targetPoint));
    // A target straight ahead, recomputed from the head's position in floats, comes out at
    // about 0.02 degrees; turning by that noise every step would let the heading wander.
    if (!(a < kStraightAheadDegrees)) {
        const float turn = side * std::min(angleChangePerSecond * dt, a);
        if (turn != 0.0f) {  // else the rotation stays exactly as it is
            Vec3 euler = ToEuler(moved.rotation);
            euler.y += turn;
            headPlan.localRotation = localRotationFor(0, FromEuler(euler));
            headPlan.turns = true;
        }
    }

    // Every other part eases toward the one in front, where that one has just gone.
    Vec3 leader = moved.position;
    for (size_t k = 1; k < count; ++k) {
        StepPlan::Part& part = plan.parts[k];
        part.now = worldPose(k, chain_[k]->localPosition(), chain_[k]->localRotation());
        const Vec3 c = part.now.position;
        const Vec3 g = leader;
        part.velocity = k + 1 < count ? segmentVelocities[k - 1] : tailVelocity;
        part.world = SmoothDamp(c, g, part.velocity, overTime, dt);
        part.local = localFor(k, part.world);
        // A follower sitting on its leader has no look direction and keeps its rotation.
        const auto look = LookRotation(g - c, Vec3(0.0f, 1.0f, 0.0f));
        part.turns = look.has_value();
        if (look) part.localRotation = localRotationFor(k, *look);
        leader = worldPosition(k, part.local);
    }
}

void Snake::ApplyStep(const StepPlan& plan) {
    CellGrid& grid = match_->grid;
    const size_t last = chain_.size() - 1;  // the tail
    // Filing reads no transform, so each part's pose is set in one change before it is filed.
    auto setPose = [](Transform& t, const StepPlan::Part& part) {
        t.SetLocalPose(part.local, part.turns ? &part.localRotation : nullptr, part.now.position,
                       part.now.rotation);
    };
    const StepPlan::Part& headPlan = plan.parts[0];
    setPose(*chain_[0], headPlan);
    chainCells_[0] = grid.Move(*chainElements_[0], headPlan.world);
    // Each part costs a chain of cache misses (its transform and grid element, then the grid
    // cell they are filed in): ask for those of the parts further down while this one is worked
    // on. The cell comes from the snake's own list, so asking reads nothing cold.
    constexpr size_t kObjectsAhead = 3, kCellAhead = 4, kEntriesAhead = 2;
    auto prefetchObjects = [&](size_t k) {
        if (k > last) return;
        const char* t = reinterpret_cast<const char*>(chain_[k]);
        const char* g = reinterpret_cast<const char*>(chainElements_[k]);
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
        __builtin_prefetch(t + sizeof(Transform) - 1);
        __builtin_prefetch(g);
        __builtin_prefetch(g + sizeof(GridElement) - 1);
    };
    for (size_t k = 1; k <= kObjectsAhead; ++k) prefetchObjects(k);
    for (size_t k = 1; k <= last; ++k) {
        prefetchObjects(k + kObjectsAhead);
        if (k + kCellAhead <= last) {
            // The cell the part is in, and the one it moves to (the same, mostly).
            grid.PrefetchCellNumber(chainCells_[k + kCellAhead]);
            grid.PrefetchCellNumber(grid.CellNumberOf(plan.parts[k + kCellAhead].world));
        }
        // The next part's cell is in by now: the elements whose indices its move rewrites.
        if (k + kEntriesAhead <= last) grid.PrefetchCellEntries(chainCells_[k + kEntriesAhead]);
        const StepPlan::Part& part = plan.parts[k];
        setPose(*chain_[k], part);
        chainCells_[k] = grid.Move(*chainElements_[k], part.world);
        (k < last ? segmentVelocities[k - 1] : tailVelocity) = part.velocity;
    }
}

// ------------------------------------------------------------------------------------ growth

void Snake::SetScore(int32_t newScore) {
    score = newScore;
    scoreChanged.Raise(newScore);
    if (!ready_) return;
    const int64_t q = bodyPartCost == 0 ? 0 : newScore / bodyPartCost;
    const int64_t n = q + initialPartCount - static_cast<int64_t>(bodyParts.size());
    for (int64_t i = 0; i < n; ++i) AddBodyPart();
}

void Snake::AddBodyPart() {
    if (bodyTemplate == nullptr || !ready_) return;
    GameObject* segment = engine().Instantiate(*bodyTemplate, &bodyPartsGO->transform());
    Transform& t = segment->transform();
    t.SetPosition(bodyParts.back()->position());
    segmentVelocities.emplace_back(0.0f);
    tailVelocity = Vec3(0.0f);
    bodyParts.emplace_back(&t);
    InsertGridElement(t, gridElements.size() - 1);
}

// ------------------------------------------------------------------------------------ eating

void Snake::Eat(int32_t nutrition) {
    const int64_t raised = static_cast<int64_t>(score) + nutrition;
    SetScore(static_cast<int32_t>(std::clamp<int64_t>(raised, INT32_MIN, INT32_MAX)));
    TweenPtr sequence = engine().tweens().Sequence();
    ate.Raise();
    if (head) sequence->Join(MakePulseTween(*head));
    const size_t pulsed = std::min(kPulseSegments, bodyParts.size());
    for (size_t i = 0; i < pulsed; ++i)
        if (bodyParts[i]) sequence->Append(MakePulseTween(*bodyParts[i]));
}

TweenPtr Snake::MakePulseTween(Transform& part) {
    TweenPtr t = engine().tweens().LocalScale(part, Vec3(scaleMultiplier), eatingTweenDuration);
    t->From(Vec3(1.0f));
    t->SetEase(eatingEasing);
    t->SetLoops(2, LoopType::Yoyo);
    return t;
}

// ------------------------------------------------------------------------------------- death

void Snake::Die(Snake* killer) {
    // Further contacts in the fixed steps left before the destruction find a corpse already left.
    if (dead_) return;
    dead_ = true;
    killedBy = killer;
    died.Raise();
    if (ready_) remainsDue().Raise(*this);
    deathEffects.Raise();
    engine().Destroy(gameObject());
}

Event<Snake&>& Snake::remainsDue() {
    static Event<Snake&> event;
    return event;
}

void Snake::OnDisable() {
    // A thread may still be planning this snake's step.
    if (match_ != nullptr) steps_->Finish();
}

void Snake::OnDestroy() {
    if (match_ == nullptr) return;  // never set up
    steps_->Finish();
    for (const Ref<GridElement>& e : gridElements)
        if (GridElement* g = e.get()) match_->grid.Remove(*g);
    registry_->Unregister(this);
}

}  // namespace coil
