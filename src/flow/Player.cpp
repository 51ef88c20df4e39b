/*
 * Runs one player from spawn to end screen. Start creates the snake, ties the camera to its head
 * and subscribes to its score and death; Update then turns the joystick into a target point. The
 * death handler copies what the end screen needs while the snake can still be read, and parks the
 * camera on an anchor. A delayed ActivateDeathScreen then raises the shared ended event. Without a
 * usable template Start stops early, and playerSnake stays empty, which the later steps check for.
 */
#include "flow/Player.h"

#include <string>

#include "flow/InputActionsWrapper.h"
#include "platform/camera/Camera.h"
#include "platform/camera/PositionConstraint.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

namespace {

constexpr Color kNameColor{0.08220887f, 1.0f, 0.0f, 1.0f};

// Null when there is no main camera or it has no constraint; the callers then leave the camera
// alone.
PositionConstraint* CameraFollow(const Engine& engine) {
    Camera* cam = Camera::main(engine);
    return cam != nullptr ? cam->gameObject()->GetComponent<PositionConstraint>() : nullptr;
}

}  // namespace

void Player::Fields(FieldVisitor& v) {
    v.Field("snakeTemplate", snakeTemplate);
}

// OnSnakeDied passes the same string to Invoke, so the two must be changed together.
bool Player::CallOperation(std::string_view name) {
    if (name != "ActivateDeathScreen") return false;
    ActivateDeathScreen();
    return true;
}

void Player::Start() {
    if (snakeTemplate == nullptr) {
        engine().Log("Player: no snake template; the run has no snake");
        return;
    }
    // Placed by its template relative to the controller; the snake's set-up runs in here.
    Snake* snake = engine().Instantiate(*snakeTemplate, transform())->GetComponent<Snake>();
    if (snake == nullptr) {
        engine().Log("Player: template \"" + snakeTemplate->name() + "\" has no Snake; the run has no snake");
        return;
    }
    playerSnake = snake;
    if (Label* name = snake->nameField.get()) {
        name->SetText(TextOf(engine(), "You"));
        name->SetColor(kNameColor);
    }
    if (GameObject* arrow = snake->arrow.get()) arrow->SetActive(true);
    snake->player = true;

    input = std::make_shared<InputActionsWrapper>();
    input->Enable();
    joystick = Joystick::Active(engine());

    if (PositionConstraint* follow = CameraFollow(engine())) {
        follow->AddSource(snake->head, 1.0f);
        follow->SetLocked(true);  // keeps the offset set in the editor
        follow->SetActive(true);
    }

    // Shown once by hand, because the subscription below reports just the changes that come after
    // it.
    ShowLength(snake->score);
    scoreToken_ = snake->scoreChanged.Subscribe([this](int32_t score) { ShowLength(score); });
    diedToken_ = snake->died.Subscribe([this] { OnSnakeDied(); });
}

void Player::Update() {
    Snake* snake = playerSnake.get();
    if (snake == nullptr) return;
    Transform* head = snake->head.get();
    if (head == nullptr) return;
    const Joystick* stick = joystick.get();
    const float h = stick != nullptr ? stick->horizontal() : 0.0f;
    const float v = stick != nullptr ? stick->vertical() : 0.0f;
    // Stick x is world x and stick y world z, whatever the camera shows; only the direction counts.
    if (h != 0.0f || v != 0.0f)
        snake->targetPoint = head->position() + Vec3(h, 0.0f, v);
    else
        snake->targetPoint = head->position() + head->forward();
}

void Player::ShowLength(int32_t score) {
    // Stored before the label is looked up, so finalScore is right even without a label.
    lastScore_ = score;
    if (Label* label = scoreText.get())
        label->SetText(TextOf(engine(), "YourLength", {{"length", std::to_string(score)}}));
}

// Runs inside the snake's death, before its corpse is left and before it is destroyed.
void Player::OnSnakeDied() {
    Snake* snake = playerSnake.get();
    if (snake == nullptr) return;
    lastScore_ = snake->score;
    facts_.died = true;
    const SnakeRegistry& registry = SnakeRegistry::Of(engine());
    facts_.rank = registry.RankOf(snake);
    facts_.snakeCount = static_cast<int>(registry.size());
    // With no killer to be found, wall keeps its default of true and the name stays empty.
    if (const Snake* killer = snake->killedBy.get()) {
        facts_.wall = false;
        const Label* name = killer->nameField.get();
        facts_.killerName = name != nullptr ? name->plainText() : std::string();
    }

    // The camera stays where the head was: the anchor is never moved or removed.
    GameObject* anchor = engine().CreateGameObject("CameraAnchor");
    if (Transform* head = snake->head.get()) anchor->transform().SetPosition(head->position());
    anchor_ = &anchor->transform();
    if (PositionConstraint* follow = CameraFollow(engine())) {
        // The old source goes before the anchor is added; otherwise the camera would be pulled
        // between the head and the anchor.
        if (follow->sourceCount() > 0) follow->RemoveSource(0);
        follow->AddSource(anchor_, 1.0f);
    }

    Invoke("ActivateDeathScreen", kDeathScreenDelay);

    Progress progress(engine().settings);
    if (progress.kept()) {
        // Read before the raise below, or a record run would be compared with its own score. When
        // progress is not kept, bestBefore stays 0.
        facts_.bestBefore = progress.reachedScore();
        progress.RaiseReachedScore(lastScore_);
    }
}

void Player::ActivateDeathScreen() {
    ended().Raise(*this);
}

Event<Player&>& Player::ended() {
    // Created on first use and shared by all players, so a listener can subscribe before any
    // player exists.
    static Event<Player&> event;
    return event;
}

void Player::OnDestroy() {
    // Both handlers capture this, so a snake that outlives the controller must not keep them. If
    // the snake is already gone there is nothing to unsubscribe from.
    if (Snake* snake = playerSnake.get()) {
        snake->scoreChanged.Unsubscribe(scoreToken_);
        snake->died.Unsubscribe(diedToken_);
    }
}

}  // namespace coil
