// Damaged copies of the shipped game data: each is refused with a ContentError that names the
// JSON path of the fault and what was expected there.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/GameData.h"
#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"

namespace coil {
namespace {

using nlohmann::json;

// Reads the file as raw bytes, with no newline translation. A file that can't be opened gives an
// empty string rather than an error, which is why the damage test checks for that.
std::string ShippedText() {
    std::ifstream in(std::string(COIL_ASSET_DIR) + "/game.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds an object by name, so the cases don't depend on its place in the scene. The reference
// points into data, so assigning through it edits the document. A missing name throws, so a
// renamed object fails its case loudly instead of leaving the data undamaged.
json& SceneObject(json& data, const std::string& name) {
    for (json& node : data["scenes"]["GameScene"])
        if (node["name"] == name) return node;
    throw std::runtime_error("the shipped scene has no object " + name);
}

// One row of the table: how to spoil the shipped text, and what the refusal must then report.
struct DamageCase {
    // Becomes the test's name suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<std::string(const std::string& shipped)> damage;  // the damaged text
    // Left empty where the case finds its target by name or by text search; the path is then not
    // compared and the message alone is checked.
    const char* path;                                               // ContentError::path()
    const char* says;                                               // part of the message
};

// Parses, lets the caller change the tree and writes it out again. The result is compact, without
// the shipped file's spacing, so a case that searches for exact text must work on the shipped
// string instead.
std::string Edit(const std::string& shipped, const std::function<void(json&)>& edit) {
    json data = json::parse(shipped);
    edit(data);
    return data.dump();
}

// The first three rows replace or cut the raw text, since no edited tree could be invalid JSON.
// The later rows each make one change to a valid document, so only one fault can be reported.
const DamageCase kCases[] = {
    {"Truncated", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "game.json",
     "not valid JSON"},
    {"Empty", [](const std::string&) { return std::string(); }, "game.json", "not valid JSON"},
    {"RootNotAnObject", [](const std::string&) { return std::string("[1, 2]"); }, "(root)",
     "expected an object"},
    {"WrongTypeDeepInATemplate",
     [](const std::string& s) {
         // The chain of keys and indexes here is the same one the expected path spells out:
         // children[0], then components[0], then the field.
         return Edit(s, [](json& d) {
             d["templates"]["SnakeMint"]["children"][0]["components"][0]["sphereRadius"] = "big";
         });
     },
     "templates.SnakeMint.children[0].components[0].sphereRadius", "expected a number"},
    {"StepOutOfRange",
     [](const std::string& s) { return Edit(s, [](json& d) { d["game"]["fixedDeltaTime"] = 5; }); },
     "game.fixedDeltaTime", "out of range"},
    {"NegativeBotCount",
     [](const std::string& s) {
         // The count is still an integer, so the type check has nothing to say and the range check
         // must catch it: -3 lies below 0.
         return Edit(s, [](json& d) { SceneObject(d, "Bots")["components"][0]["neededBotsCount"] = -3; });
     },
     "", "neededBotsCount: an integer out of range [0, 1000]"},
    {"UnknownSnakeTemplate",
     [](const std::string& s) {
         // The value is a well-formed string; it fails only when the name is looked up among the
         // templates.
         return Edit(s, [](json& d) { d["assets"]["SnakeTypes"][1]["Snake"] = "SnakeNope"; });
     },
     "assets.SnakeTypes[1].Snake", "no template named \"SnakeNope\""},
    {"UnknownFoodTemplateInTheScene",
     [](const std::string& s) {
         return Edit(s,
                     [](json& d) { SceneObject(d, "FoodField")["components"][0]["foods"][1] = "FoodNope"; });
     },
     "", "foods[1]: no template named \"FoodNope\""},
    {"UnknownComponentType",
     [](const std::string& s) {
         return Edit(s, [](json& d) { d["templates"]["Bot"]["components"][0]["type"] = "Nope"; });
     },
     "templates.Bot.components[0].type", "unknown component type \"Nope\""},
    {"MisspeltField",
     [](const std::string& s) {
         // The key is added and nothing is removed, so the refusal is for the unknown name itself
         // and not for a field gone missing.
         return Edit(s, [](json& d) { d["templates"]["Bot"]["components"][0]["speeed"] = 3; });
     },
     "templates.Bot.components[0].speeed", "unknown field"},
    {"MissingField",
     [](const std::string& s) {
         // The opposite case: a required field is absent, and the loader must say so rather than
         // fall back on a default.
         return Edit(s, [](json& d) { d["templates"]["SnakeMint"]["components"][0].erase("speed"); });
     },
     "templates.SnakeMint.components[0].speed", "missing"},
    {"DanglingReference",
     [](const std::string& s) {
         // A reference holds the id of another object; this one has the right type but matches no
         // id.
         return Edit(s, [](json& d) { d["templates"]["SnakeMint"]["components"][0]["head"] = "nohead"; });
     },
     "templates.SnakeMint.components[0].head", "no object with id \"nohead\""},
    {"NoGameScene",
     [](const std::string& s) { return Edit(s, [](json& d) { d["scenes"].erase("GameScene"); }); },
     "scenes.GameScene", "missing"},
    {"NoTexts", [](const std::string& s) { return Edit(s, [](json& d) { d["assets"].erase("Texts"); }); },
     "assets.Texts", "missing"},
    {"TextTheGameShowsIsMissing",
     [](const std::string& s) { return Edit(s, [](json& d) { d["assets"]["Texts"].erase("EndRanInto"); }); },
     "assets.Texts.EndRanInto", "missing"},
    {"TextWithAFieldTheGameDoesNotFill",
     [](const std::string& s) {
         // The braces are well formed, but this text is only ever given name, so {killer} could
         // never be filled.
         return Edit(s, [](json& d) { d["assets"]["Texts"]["EndRanInto"] = "You ran into {killer}"; });
     },
     "assets.Texts.EndRanInto", "unknown field {killer} (it takes name)"},
    {"TextWithAnUnclosedBrace",
     [](const std::string& s) {
         return Edit(s, [](json& d) { d["assets"]["Texts"]["YourLength"] = "Your length: {length"; });
     },
     "assets.Texts.YourLength", "does not close"},
    {"TextNotAString",
     [](const std::string& s) { return Edit(s, [](json& d) { d["assets"]["Texts"]["Retry"] = 3; }); },
     "assets.Texts.Retry", "expected a string"},
    {"SceneTextWithAField",
     [](const std::string& s) {
         // The same placeholder syntax that EndRanInto accepts is refused here, because Retry
         // takes no fields at all.
         return Edit(s, [](json& d) { d["assets"]["Texts"]["Retry"] = "Retry {now}"; });
     },
     "assets.Texts.Retry", "this text takes none"},
    {"LabelNamingNoText",
     [](const std::string& s) {
         // Works on the raw text: the pattern includes the space after the colon, which Edit's
         // dump would drop. Only the first match is changed. If there were none, replace would
         // throw std::out_of_range and the case would fail.
         std::string out = s;
         const std::string key = R"("textKey": "Retry")";
         out.replace(out.find(key), key.size(), R"("textKey": "Retyr")");
         return out;
     },
     "", "no text \"Retyr\" in assets.Texts"},
};

class GameDataErrorsTest : public ::testing::TestWithParam<DamageCase> {};

// The baseline for the table: if the untouched data were refused, a refusal of a damaged copy
// would prove nothing.
TEST(GameDataErrors, TheShippedDataLoads) {
    Engine engine;
    EXPECT_NO_THROW(GameData::LoadFromText(engine, ShippedText(), "game.json"));
}

TEST_P(GameDataErrorsTest, IsRefusedNamingThePathAndWhatWasExpected) {
    const DamageCase& c = GetParam();
    const std::string shipped = ShippedText();
    // An unreadable file would otherwise look like the Empty case and let it pass for the wrong
    // reason.
    ASSERT_FALSE(shipped.empty());
    Engine engine;
    // Keeps whatever loading logs out of the test output.
    engine.log = [](const std::string&) {};
    try {
        GameData::LoadFromText(engine, c.damage(shipped), "game.json");
        // Reached only when nothing was thrown. An exception of another type skips the handler
        // below and gtest reports it as a failure.
        FAIL() << "damaged data loaded";
    } catch (const ContentError& e) {
        const std::string what = e.what();
        if (*c.path != '\0') {
            EXPECT_EQ(e.path(), c.path) << what;
        }
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << "one line: " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Damaged, GameDataErrorsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameDataErrors, AMissingFileIsNamed) {
    Engine engine;
    // The folder doesn't exist, so opening fails before there is any JSON; the error's path is
    // then the file's own path, not a place inside the document.
    const std::string file = std::string(COIL_ASSET_DIR) + "/no-such-folder/game.json";
    try {
        GameData::Load(engine, file);
        FAIL() << "loaded a file that does not exist";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.path(), file);
        EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace coil
