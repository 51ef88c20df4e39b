#pragma once
// The component on every snake, the player's and each bot's: its parts, its movement toward
// targetPoint, growth with the score, eating and death.
#include <cstdint>
#include <vector>

#include "grid/GridElement.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace coil {

class Label;
struct Match;
class SnakeRegistry;
class SnakeStepBatch;

class Snake : public ComponentT<Snake> {
  public:
    static constexpr const char* kTypeName = "Snake";
    static constexpr size_t kPulseSegments = 4;            // the eating pulse runs down this many segments
    static constexpr float kStraightAheadDegrees = 0.05f;  // below this a target counts as dead ahead

    Event<int32_t> scoreChanged;  // the new score, each time it is set
    Event<> died;                 // before anything else of the death happens
    // Then, with the snake still complete, what the death leaves on the field: the food rules
    // sit above the snakes and listen here for every snake of the process.
    static Event<Snake&>& remainsDue();
    Event<> deathEffects;  // last, before the destruction: what is heard, felt and seen of it
    Event<> ate;           // a meal's effects, once the score has grown
    Ref<Transform> head;
    TemplateRef bodyTemplate = nullptr;
    Ref<GameObject> bodyPartsGO;
    Ref<Transform> tail;
    int32_t bodyPartCost = 0;
    float overTime = 0;
    float speed = 0;
    float angleChangePerSecond = 0;
    Ease eatingEasing = Ease::Linear;
    float scaleMultiplier = 0;
    float eatingTweenDuration = 0;
    Ref<GameObject> arrow;
    Ref<Label> nameField;
    bool player = false;
    std::vector<Ref<Transform>> bodyParts;       // index 0 right behind the head
    std::vector<Ref<GridElement>> gridElements;  // head, segments, tail
    std::vector<Vec3> segmentVelocities;
    Vec3 tailVelocity{0.0f};
    Vec3 targetPoint{0.0f};
    int32_t score = 0;
    int32_t initialPartCount = 0;
    TemplateRef corpseMeat = nullptr;

    void Fields(FieldVisitor& v) override;
    void Awake() override;  // set-up: files every part in the grid and registers the snake
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Unit direction from the head to targetPoint in the ground plane, or zero.
    Vec3 DirectionToTarget() const;

    // One fixed step of the snake's motion, in two halves. Planning works the step out from the
    // present poses and changes nothing, so it may run ahead on another thread while the main
    // thread applies earlier snakes; applying then sets the transforms and files the parts in
    // the step's order, to the bits the step would give done in one go.
    struct StepPlan {
        struct Part {
            Vec3 local{0.0f};  // new local position
            Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
            Vec3 world{0.0f};  // where the part is filed
            Vec3 velocity{0.0f};
            Pose now;            // the world pose before the step
            bool turns = false;  // localRotation applies
        };
        std::vector<Part> parts;  // head, segments, tail
        std::vector<Pose> parentPoses;
        std::vector<uint8_t> hasParent;
    };
    // Main thread: the parents' world poses the plan reads.
    void PrepareStep(StepPlan& plan) const;
    // Any thread: reads this snake's own parts and settings only.
    void PlanStep(float dt, StepPlan& plan) const;
    void ApplyStep(const StepPlan& plan);
    // The batch this snake was planned in, and its slot there (set by SnakeStepBatch).
    long long plannedStep = -1;
    size_t plannedSlot = 0;

    int32_t GetScore() const { return score; }
    void SetScore(int32_t newScore);
    void AddBodyPart();
    void Eat(int32_t nutrition);
    TweenPtr MakePulseTween(Transform& part);
    // Once per life; killer may be null (the wall).
    void Die(Snake* killer);
    // The snake whose body this one ran into, set as the death begins; none for the wall.
    Ref<Snake> killedBy;
    bool dead() const { return dead_; }

  private:
    void RegisterGridElement(Transform& part);
    void InsertGridElement(Transform& part, size_t index);

    // The scene's, which outlive the snake.
    Match* match_ = nullptr;
    SnakeRegistry* registry_ = nullptr;
    SnakeStepBatch* steps_ = nullptr;
    // The chain walked every step, head to tail in the order of gridElements, side by side: the
    // parts' transforms and grid elements (children of this snake, gone only with it) and the
    // cells they are filed in, so the walk can ask for a cell ahead without reading its element.
    std::vector<Transform*> chain_;
    std::vector<GridElement*> chainElements_;
    std::vector<uint32_t> chainCells_;
    // Each chain part's parent, as an index into parents_ (the few distinct ones).
    std::vector<uint32_t> chainParent_;
    std::vector<Transform*> parents_;
    bool ready_ = false;  // set-up found every part it needs
    bool dead_ = false;
};

}  // namespace coil
