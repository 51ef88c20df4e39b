#pragma once
// The component on every snake, the player's and each bot's: its parts, its movement toward
// targetPoint, growth with the score, eating and death.
#include <cstdint>
#include <vector>

#include "grid/GridElement.h"
#include "platform/audio/RisingPitch.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"

namespace coil {

class Food;
class Label;
struct Match;

class Snake : public ComponentT<Snake> {
  public:
    static constexpr const char* kTypeName = "Snake";
    static constexpr size_t kPulseSegments = 4;            // the eating pulse runs down this many segments
    static constexpr float kStraightAheadDegrees = 0.05f;  // below this a target counts as dead ahead

    Event<int32_t> scoreChanged;  // the new score, each time it is set
    Event<> died;                 // before anything else of the death happens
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
    void OnDestroy() override;
    bool CallOperation(std::string_view name) override;

    // Unit direction from the head to targetPoint in the ground plane, or zero.
    Vec3 DirectionToTarget() const;

    int32_t GetScore() const { return score; }
    void SetScore(int32_t newScore);
    void AddBodyPart();
    void Eat(Food& food);
    TweenPtr MakePulseTween(Transform& part);
    // Once per life; killer may be null (the wall).
    void Die(Snake* killer);
    // The snake whose body this one ran into, set as the death begins; none for the wall.
    Ref<Snake> killedBy;
    void StopWiggling();
    bool dead() const { return dead_; }

  private:
    void RegisterGridElement(Transform& part);
    void InsertGridElement(Transform& part, size_t index);
    void MoveHead(float dt);
    void TurnHead(float dt);
    void MoveBody(float dt);
    void FollowPredecessor(Transform& follower, const Transform& leader, Vec3& velocity, GridElement& element,
                           uint32_t& cell, float dt);
    void LeaveCorpseFood();

    Match* match_ = nullptr;  // the scene's match, which outlives the snake
    // The chain walked every step, head to tail in the order of gridElements, side by side: the
    // parts' transforms and grid elements (children of this snake, gone only with it) and the
    // cells they are filed in, so the walk can ask for a cell ahead without reading its element.
    std::vector<Transform*> chain_;
    std::vector<GridElement*> chainElements_;
    std::vector<uint32_t> chainCells_;
    bool ready_ = false;  // set-up found every part it needs
    bool dead_ = false;
    RisingPitch mealPitch_;  // the player's quick meals pop higher and higher
};

}  // namespace coil
