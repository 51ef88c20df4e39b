/*
 * Turns the game's JSON data into engine content, from a file or from a string, and stops with a
 * ContentError at the first problem. Load reads the bytes and hands them to LoadFromText, which
 * parses them into json_ and runs Build. Build works in a fixed order: time settings, text table,
 * text keys, component registry and loader, snake types, templates, scene prototypes, overrides,
 * the limit on start objects, and last the scene's registration. The engine borrows the text table
 * from the GameData, whose destructor takes it back.
 */
#include "game/GameData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bots/BotsManager.h"
#include "food/FoodManager.h"
#include "platform/content/JsonText.h"
#include "platform/content/TextTable.h"
#include "snake/SnakeTypes.h"

namespace coil {

using nlohmann::json;

namespace {

// Every text the game's code shows, with the fields its template may use.
const std::vector<std::pair<std::string, std::vector<std::string_view>>>& CodeTexts() {
    // Built on the first call and shared by later ones, so the returned reference stays valid. An
    // empty list marks a text that takes no fields.
    static const std::vector<std::pair<std::string, std::vector<std::string_view>>> kTexts = {
        {"BestLength", {"best"}},
        {"PlayingAs", {"snake"}},
        {"You", {}},
        {"YourLength", {"length"}},
        {"RankedYou", {"rank"}},
        {"Goal", {"goal"}},
        {"EndLength", {"length"}},
        {"EndNewBest", {}},
        {"EndBest", {"best"}},
        {"EndRank", {"rank", "count"}},
        {"EndWall", {}},
        {"EndRanIntoSnake", {}},
        {"EndRanInto", {"name"}},
        {"EndProgress", {"length", "goal"}},
        {"EndProgressTop", {"length"}},
        {"Paused", {}},
        {"TapToResume", {}},
        {"Settings", {}},
        {"SettingsTitle", {}},
        {"SettingsVersion", {"version"}},
        {"SettingsLeftHanded", {}},
        {"SettingsVibration", {}},
        {"SettingsFrameRate", {}},
        {"SettingsEffects", {}},
        {"SettingsEffectsAuto", {}},
        {"SettingsEffectsFull", {}},
        {"SettingsEffectsLow", {}},
        {"SettingsReducedMotion", {}},
        {"SettingsTextSize", {}},
        {"SettingsTextSizeStep", {"percent"}},
        {"SettingsVolume", {}},
        {"SettingsFrameCap", {"fps"}},
        {"SettingsVolumeValue", {"volume"}},
        {"On", {}},
        {"Off", {}},
        {"Done", {}},
        {"Controls", {}},
        {"ControlsPressAKey", {}},
        {"ControlsBack", {}},
        {"ControlsNoKey", {}},
        {"ControlsMoreKeys", {"keys", "more"}},
        {"ControlsDefaults", {}},
        {"ActionLeft", {}},
        {"ActionRight", {}},
        {"ActionUp", {}},
        {"ActionDown", {}},
        {"ActionPause", {}},
        {"ActionConfirm", {}},
        {"ActionBack", {}},
        {"Replay", {}},
        {"ReplayLeave", {}},
        {"WatchSpeed", {"speed"}},
        {"SaveRun", {}},
    };
    return kTexts;
}

// A Label of the data names its text by key ("textKey"); it gets the table's text before the
// loader sees it, so the scene's words live in the table alone.
void ResolveTextKeys(json& node, const std::string& path, const TextTable& texts) {
    // The path grows with the recursion, so an error names the exact node: the third entry of an
    // array at "templates" is "templates[2]".
    if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i)
            ResolveTextKeys(node[i], path + "[" + std::to_string(i) + "]", texts);
        return;
    }
    if (!node.is_object()) return;
    if (const auto key = node.find("textKey"); key != node.end()) {
        const std::string at = path + ".textKey";
        if (!key->is_string()) throw ContentError(at, "expected the key of a text in assets.Texts");
        const std::string name = key->get<std::string>();
        if (!texts.Has(name)) throw ContentError(at, "no text \"" + name + "\" in assets.Texts");
        // The empty field list is deliberate: the raw template is copied into the node below, and
        // nothing here supplies values for fields.
        texts.Require(name, {});
        if (node.contains("text")) throw ContentError(path, "has both \"text\" and \"textKey\"");
        node["text"] = texts.Template(name);
        // Both edits are finished before the loop below takes its iterators, so the object does
        // not change size while it is walked.
        node.erase("textKey");
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        ResolveTextKeys(it.value(), path + "." + it.key(), texts);
}

}  // namespace

GameData::~GameData() {
    // The engine may have been given another table since, and that one must stay. engine_ is still
    // null if Build threw before lending the table. The engine must outlive this object, as it is
    // read here.
    if (engine_ != nullptr && engine_->texts == texts_.get()) engine_->texts = nullptr;
}

std::unique_ptr<GameData> GameData::Load(Engine& engine, const std::filesystem::path& file,
                                         const GameOverrides& overrides) {
    // Non-blocking and type-checked before reading: a FIFO or a device must not hang the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ContentError(file.string(),
                           std::string("cannot open the game data file: ") + std::strerror(errno));
    std::string text;
    // Failures after the open are gathered here instead of thrown at once, so that they all pass
    // the one close below.
    std::string problem;
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        problem = std::string("cannot read the game data file: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        problem = "the game data is not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes)
        problem = "the game data file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    char buffer[65536];
    while (problem.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before it delivered bytes; the same read is tried
            // again.
            if (errno == EINTR) continue;
            problem = std::string("cannot read the game data file: ") + std::strerror(errno);
        } else if (text.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
            // The limit is tested again on the bytes really read, because the file can grow after
            // fstat. The shift turns bytes into MiB: (4 << 20) >> 20 is 4.
            problem = "the game data file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!problem.empty()) throw ContentError(file.string(), problem);
    return LoadFromText(engine, text, file.string(), overrides);
}

// The origin names the source in syntax errors only; errors from Build carry a JSON path instead.
// If Build throws, the unique_ptr destroys the half-built object, and its destructor takes the
// text table back from the engine.
std::unique_ptr<GameData> GameData::LoadFromText(Engine& engine, const std::string& text,
                                                 const std::string& origin, const GameOverrides& overrides) {
    std::unique_ptr<GameData> data(new GameData());
    // Syntax errors, numbers too large for a double, and nesting too deep.
    std::string problem;
    // Parsed straight into the member, because Build works on references into json_ and edits it
    // in place.
    if (!ParseJsonText(text, data->json_, problem)) throw ContentError(origin, problem);
    data->Build(engine, overrides);
    return data;
}

void GameData::Build(Engine& engine, const GameOverrides& overrides) {
    const json& root = json_;
    if (!root.is_object()) throw ContentError("(root)", "expected an object");

    const json& game = ContentLoader::Require(root, "game", "");
    // The range allows between 10 steps (0.1) and 1,000 steps (0.001) per second of game time.
    fixedDeltaTime_ = ContentLoader::ReadFloat(ContentLoader::Require(game, "fixedDeltaTime", "game"),
                                               "game.fixedDeltaTime", {0.001f, 0.1f});
    engine.time().fixedDeltaTime = fixedDeltaTime_;
    // The lower bound is the step just read: with a step of 0.02, a maximum of 0.01 is refused, so
    // a frame's limit has room for at least one step.
    engine.time().maximumDeltaTime =
        ContentLoader::ReadFloat(ContentLoader::Require(game, "maximumDeltaTime", "game"),
                                 "game.maximumDeltaTime", {fixedDeltaTime_, 1.0f});

    const json& assets = ContentLoader::Require(root, "assets", "");
    texts_ = std::make_unique<TextTable>();
    texts_->Load(ContentLoader::Require(assets, "Texts", "assets"), "assets.Texts");
    // Checked at load, so a text the code needs but the table lacks stops the start instead of
    // turning up when it is to be shown.
    for (const auto& [key, fields] : CodeTexts()) texts_->Require(key, fields);
    // Goes through json_ because root is a const view of the same object; what is read through
    // root afterwards has the texts filled in. A missing part is skipped here and reported by the
    // Require calls below.
    for (const char* part : {"templates", "scenes"})
        if (const auto it = json_.find(part); it != json_.end()) ResolveTextKeys(*it, part, *texts_);
    // Set together with the engine's pointer, so that the destructor can undo it if a later step
    // throws.
    engine_ = &engine;
    engine.texts = texts_.get();

    // Must exist before the loader, which is constructed with it. It is also declared before
    // loader_, so it is destroyed after it.
    registry_ = std::make_unique<ComponentRegistry>();
    RegisterComponentTypes(*registry_);
    SetExecutionOrders(engine);
    loader_ = std::make_unique<ContentLoader>(engine, *registry_);
    loader_->SetTemplateSource(ContentLoader::Require(root, "templates", ""), "templates");

    snakeTypes_ = std::make_unique<SnakeTypesKeeperSO>(LoadSnakeTypes(
        ContentLoader::Require(assets, "SnakeTypes", "assets"), "assets.SnakeTypes", *loader_));
    // Added before the templates and the scene are built, so the asset is known when they are. The
    // loader gets a plain pointer; snakeTypes_ remains the owner.
    loader_->AddAsset("SnakeTypes", typeid(SnakeTypesKeeperSO), snakeTypes_.get());
    loader_->BuildAllTemplates();

    const json& scenes = ContentLoader::Require(root, "scenes", "");
    scenePrototypes_ = loader_->BuildPrototypes(ContentLoader::Require(scenes, kSceneName, "scenes"),
                                                std::string("scenes.") + kSceneName);

    // An override of 0 is valid and differs from an empty optional, which leaves the data's own
    // count in place.
    if (overrides.bots && (*overrides.bots < 0 || *overrides.bots > kMaxBots))
        throw ContentError("neededBotsCount", "more bots than " + std::to_string(kMaxBots) + " asked for");
    if (overrides.food && (*overrides.food < 0 || *overrides.food > kMaxFood))
        throw ContentError("neededFoodCount", "more food than " + std::to_string(kMaxFood) + " asked for");
    // The counts are written into the prototypes, from which the scene is instantiated. Each
    // manager found gets the full number, not a share of it.
    for (GameObject* proto : scenePrototypes_) {
        std::vector<BotsManager*> bots;
        proto->GetComponentsInChildren(bots, true);
        for (BotsManager* b : bots)
            if (overrides.bots) b->neededBotsCount = *overrides.bots;
        std::vector<FoodManager*> foods;
        proto->GetComponentsInChildren(foods, true);
        for (FoodManager* f : foods)
            if (overrides.food) f->neededFoodCount = *overrides.food;
    }

    // Runs after the overrides, so that it measures the counts really used, and before the
    // registration, so that a scene over the limit is not registered.
    CheckStartObjects();
    // The scene function captures a copy of this list and so does not depend on the member. The
    // copy holds pointers, not objects: the prototypes must still exist when the scene starts.
    const std::vector<GameObject*> prototypes = scenePrototypes_;
    engine.RegisterScene(kSceneName, [prototypes](Engine& e) { e.InstantiateGroup(prototypes); });
}

void GameData::CheckStartObjects() const {
    // Each count is bounded alone; together with the size of what they create they could still
    // ask for millions of objects (a thousand bots, each a snake of 256 parts).
    long long objects = 0;
    // Which type a bot will get is not known here, so each bot is charged for the biggest one.
    int biggestSnake = 0;
    for (const SnakeTypeSO& type : snakeTypes_->SnakeTypes)
        biggestSnake = std::max(biggestSnake, loader_->ObjectCount(type.Snake));
    for (GameObject* proto : scenePrototypes_) {
        // Counts the root and its descendants with an explicit stack, so a deep hierarchy does not
        // deepen the call stack.
        std::vector<Transform*> stack = {&proto->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            ++objects;
            for (Transform* c : t->children()) stack.push_back(c);
        }
        std::vector<BotsManager*> bots;
        proto->GetComponentsInChildren(bots, true);
        // The count is widened before the multiplication, so the product is formed in 64 bits.
        // With a bot template of 2 objects and a biggest snake of 28, 1,000 bots add 30,000.
        for (BotsManager* b : bots)
            objects += static_cast<long long>(b->neededBotsCount) *
                       (loader_->ObjectCount(b->botTemplate) + biggestSnake);
        std::vector<FoodManager*> foods;
        proto->GetComponentsInChildren(foods, true);
        for (FoodManager* f : foods) {
            // Charged at the biggest food of the list; an empty list adds nothing.
            int biggestFood = 0;
            for (TemplateRef food : f->foods) biggestFood = std::max(biggestFood, loader_->ObjectCount(food));
            objects += static_cast<long long>(f->neededFoodCount) * biggestFood;
        }
    }
    // Exactly kMaxStartObjects still passes.
    if (objects > kMaxStartObjects)
        throw ContentError(std::string("scenes.") + kSceneName,
                           "its bots, their snakes and its food would create " + std::to_string(objects) +
                               " objects at the start, more than " + std::to_string(kMaxStartObjects));
}

}  // namespace coil
