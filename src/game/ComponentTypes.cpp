// The component types the game data may name, and the scene's start-up order.
#include "bots/Bot.h"
#include "bots/BotsManager.h"
#include "bots/BotsOptimizer.h"
#include "flow/FollowZoom.h"
#include "flow/Player.h"
#include "flow/SnakeChoiceButton.h"
#include "flow/SnakeSwatch.h"
#include "flow/StartScreen.h"
#include "flow/TapStart.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "game/GameData.h"
#include "grid/GridElement.h"
#include "hud/DeathScreen.h"
#include "hud/EndScreenFacts.h"
#include "hud/LeaderBoard.h"
#include "hud/LeaderBoardLine.h"
#include "hud/MonoTutorial.h"
#include "hud/Name.h"
#include "hud/PlayerRankRow.h"
#include "hud/RetryButton.h"
#include "hud/TapText.h"
#include "hud/TutorialMaskLook.h"
#include "hud/WatchButton.h"
#include "match/Grid.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/camera/PositionConstraint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/MirrorPlace.h"
#include "platform/ui/Ring.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/TextGrow.h"
#include "platform/ui/TextPlate.h"
#include "platform/ui/TextSizeRect.h"
#include "platform/ui/TextStack.h"
#include "platform/ui/Triangle.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"
#include "services/AnalyticsStarter.h"
#include "services/SocialStarter.h"
#include "snake/AnyBodyPart.h"
#include "snake/Head.h"
#include "snake/Snake.h"
#include "snake/SnakeStripes.h"
#include "snake/Tooth.h"
#include "snake/Wall.h"
#include "snake/WallGlow.h"

namespace coil {

void RegisterComponentTypes(ComponentRegistry& r) {
    // Engine facilities.
    r.Register<Camera>();
    r.Register<CameraShaker>();
    r.Register<PositionConstraint>();
    r.Register<Collider>();
    r.Register<Rigidbody>();
    r.Register<MeshRenderer>();
    r.Register<ParticleBurst>();
    r.Register<Canvas>();
    r.Register<UiRect>();
    r.Register<LandscapeRect>();
    r.Register<Label>();
    r.Register<Image>();
    r.Register<Button>();
    r.Register<Joystick>();
    r.Register<Ring>();
    r.Register<Triangle>();
    r.Register<TextBox>();
    r.Register<UiGroup>();
    r.Register<TextPlate>();
    r.Register<TextGrow>();
    r.Register<TextFit>();
    r.Register<TextSizeRect>();
    r.Register<TextStack>();
    r.Register<MirrorPlace>();
    // The game.
    r.Register<Grid>();
    r.Register<GridElement>();
    r.Register<Snake>();
    r.Register<SnakeStripes>();
    r.Register<AnyBodyPart>();
    r.Register<Head>();
    r.Register<Wall>();
    r.Register<WallGlow>();
    r.Register<Tooth>();
    r.Register<Food>();
    r.Register<FoodManager>();
    r.Register<Bot>();
    r.Register<BotsManager>();
    r.Register<BotsOptimizer>();
    r.Register<TapStart>();
    r.Register<SnakeChoiceButton>();
    r.Register<SnakeSwatch>();
    r.Register<StartScreen>();
    r.Register<Player>();
    r.Register<FollowZoom>();
    r.Register<LeaderBoard>();
    r.Register<LeaderBoardLine>();
    r.Register<PlayerRankRow>();
    r.Register<DeathScreen>();
    r.Register<EndScreenFacts>();
    r.Register<RetryButton>();
    r.Register<WatchButton>();
    r.Register<MonoTutorial>();
    r.Register<Name>();
    r.Register<TapText>();
    r.Register<TutorialMaskLook>();
    r.Register<AnalyticsStarter>();
    r.Register<SocialStarter>();

    // Counts and costs: what each one multiplies decides its bound. A snake's score is its
    // parts times bodyPartCost; one meal adds nutrition / bodyPartCost parts at once.
    r.Limit(BotsManager::kTypeName, "neededBotsCount", Range<int>{0, GameData::kMaxBots});
    r.Limit(FoodManager::kTypeName, "neededFoodCount", Range<int>{0, GameData::kMaxFood});
    r.Limit(Snake::kTypeName, "bodyPartCost", Range<int>{0, 1000});
    r.Limit(Food::kTypeName, "nutrition", Range<int>{0, 1000});
    r.Limit(ParticleBurst::kTypeName, "count", Range<int>{0, 1000});
}

void SetExecutionOrders(Engine& engine) {
    // The grid exists before anything is filed in it.
    engine.SetExecutionOrder(Grid::kTypeName, -200);
    // The leaderboard's start empties the registry, so it runs before the first snake of the
    // match registers (bots create their snakes when they start) or those would go unranked.
    engine.SetExecutionOrder(LeaderBoard::kTypeName, -100);
    // The food field is stocked before the tutorial looks for the food nearest the origin.
    engine.SetExecutionOrder(FoodManager::kTypeName, -50);
    engine.SetExecutionOrder(MonoTutorial::kTypeName, 10);
    RegisterCameraExecutionOrder(engine);
}

}  // namespace coil
