// Input a hostile user can hand the game: game data, flags and settings files that are deep,
// long, huge, looping, non-regular or links. Each case runs in a child process (the loader in
// a fork, the game as its binary), so a crash or a hang fails that row alone; each must get its
// one clear line, or play on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::ChildResult;
using coil::test::RunInChild;
using coil::test::RunProgram;
using coil::test::TempFolder;
using coil::test::WriteBytes;

// Passed to every child run below, so a run that never ends by itself is still bounded.
constexpr int kTimeoutSeconds = 60;

// The file is read once per process, on first use, and callers copy the text before they change
// it. If it cannot be opened the text is empty, and WithTemplates and Replaced then throw because
// they find nothing to anchor on.
const std::string& Shipped() {
    static const std::string text = [] {
        std::ifstream in(std::string(COIL_ASSET_DIR) + "/game.json", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}

// The final size is reserved first, so tens of thousands of appends do not reallocate. `times`
// must not be negative, since the cast would turn it into a huge size; zero gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The shipped data with `entries` (`"Name": {...},` pairs) added to its templates.
std::string WithTemplates(const std::string& entries) {
    // The entries land directly behind the opening brace, ahead of the shipped templates, so they
    // need a trailing comma to leave valid JSON. The anchor has to match the file byte for byte,
    // including its one space; a reformatted file makes this throw instead of testing unchanged
    // data.
    std::string text = Shipped();
    const std::string anchor = "\"templates\": {";
    const std::size_t at = text.find(anchor);
    if (at == std::string::npos) throw std::runtime_error("the shipped data has no templates");
    return text.insert(at + anchor.size(), entries);
}

// The shipped data with the first `from` replaced by `to`. A `from` that ends in ": " stands
// for that key with whatever whole number the data gives it, so tuning the data keeps the cases.
std::string Replaced(const std::string& from, const std::string& to) {
    std::string text = Shipped();
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the shipped data has no " + from);
    // The length check keeps `size() - 2` from wrapping for a very short `from`. After a key
    // ending in ": " the end moves past the digits, so a shipped value of 20 goes as a whole.
    // Digits are all it skips, not a sign or a fraction. Any other `from` is replaced exactly as
    // written, which ties cases such as `"nutrition": 5` to the shipped number.
    std::size_t end = at + from.size();
    if (from.size() >= 2 && from.compare(from.size() - 2, 2, ": ") == 0)
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return text.replace(at, end - at, to);
}

// The text is a function, so a document of a megabyte exists only while its case runs, and an
// exception from building it fails that test instead of ending the program during static
// initialisation. `name` becomes part of the test's name and `says` is a piece of the expected
// line.
struct DataCase {
    const char* name;
    std::function<std::string()> text;
    const char* says;
};

// A row is meant to break one rule and stay within the others, so that `says` proves which check
// refused it. When a limit changes, look at the rows that sit just inside it as well as those
// beyond it.
const DataCase kDataCases[] = {
    // deep
    {"ChildrenTwentyThousandDeep",
     [] {
         // Opening and closing pieces are repeated equally often, so the text is well formed and
         // depth is its only fault. The expected path stops near the top instead of listing 20000
         // levels.
         return WithTemplates("\"Deep\": " + Repeat("{\"children\": [", 20000) + "{}" + Repeat("]}", 20000) +
                              ",");
     },
     "nested deeper than 32 levels at templates.Deep.children[0]"},
    {"ArraysEightyThousandDeep",
     [] { return WithTemplates("\"Deep\": " + Repeat("[", 80000) + Repeat("]", 80000) + ","); },
     "nested deeper than 32 levels at templates.Deep"},
    {"ObjectsNestedUnderTheLimitByTemplates",
     [] {
         // Each template is shallow; together they stack 37 levels of objects.
         std::string entries;
         // The innermost object of each template is the root of the next, so a template adds three
         // levels: 12 * 3 + 1 = 37, over the limit of 32. Twelve templates stay under the limit of
         // 16 in a chain, which leaves object depth as the rule that is broken. The last one ends
         // in an empty object, so no name is left unresolved.
         for (int i = 0; i < 12; ++i)
             entries += "\"L" + std::to_string(i) + "\": {\"children\": [{\"children\": [{\"children\": [{" +
                        (i < 11 ? "\"use\": \"L" + std::to_string(i + 1) + "\"" : std::string()) + "}]}]}]},";
         return WithTemplates(entries);
     },
     "objects nested more than 32 levels deep"},
    // looping
    {"TemplateChainTenThousandLong",
     [] {
         std::string entries;
         // T0 uses T1, and so on up to T9999, which uses the empty T10000 added below. Every name
         // resolves and nothing loops, so the length of the chain is the only fault.
         for (int i = 0; i < 10000; ++i)
             entries += "\"T" + std::to_string(i) + "\": {\"use\": \"T" + std::to_string(i + 1) + "\"},";
         return WithTemplates(entries + "\"T10000\": {},");
     },
     "more than 16 templates in a chain"},
    {"TemplateCycle",
     [] { return WithTemplates(R"("A": {"use": "B"}, "B": {"children": [{"use": "A"}]},)"); },
     "contains itself"},
    // huge
    {"RepeatInsideRepeat",
     [] {
         // Each repeat is the highest value its own range allows; only their product, 256 * 256 =
         // 65536 objects, breaks the limit for one template.
         return WithTemplates(R"("Many": {"children": [{"repeat": 256, "children": [{"repeat": 256}]}]},)");
     },
     "creates more than 256 objects in one template"},
    {"RepeatBeyondItsRange", [] { return WithTemplates(R"("Many": {"children": [{"repeat": 1000000}]},)"); },
     "repeat: an integer out of range [0, 256]"},
    {"NeededFoodCount", [] { return Replaced("\"neededFoodCount\": ", "\"neededFoodCount\": 100000000"); },
     "neededFoodCount: an integer out of range [0, 10000]"},
    {"NeededBotsCount", [] { return Replaced("\"neededBotsCount\": ", "\"neededBotsCount\": 1000001"); },
     "neededBotsCount: an integer out of range [0, 1000]"},
    {"Nutrition", [] { return Replaced("\"nutrition\": 5", "\"nutrition\": 2147483647"); },
     "nutrition: an integer out of range [0, 1000]"},
    {"BodyPartCostThatOverflowedTheScore",
     [] { return Replaced("\"bodyPartCost\": 10", "\"bodyPartCost\": 2147483647"); },
     "bodyPartCost: an integer out of range [0, 1000]"},
    {"ThousandBotsWithLongSnakes",
     [] {
         std::string text = Replaced("\"neededBotsCount\": ", "\"neededBotsCount\": 1000");
         // A thousand bots and a repeat of 200 are each within range, but together they ask for
         // 200000 objects or more. The search text is 13 characters long and includes the comma,
         // so a repeat of 100 is not touched. The search resumes at the replaced spot and still
         // ends, because the new text no longer matches.
         for (std::size_t at = 0; (at = text.find("\"repeat\": 10,", at)) != std::string::npos;)
             text.replace(at, 13, "\"repeat\": 200,");
         return text;
     },
     "scenes.GameScene: its bots, their snakes and its food would create"},
    {"PositionBeyondAnyArena", [] { return WithTemplates(R"("Far": {"position": [3e38, 0, 0]},)"); },
     "templates.Far.position[0]: a number out of range"},
    {"NumberBeyondDouble", [] { return Replaced("\"neededBotsCount\": ", "\"neededBotsCount\": 1e999"); },
     "not valid JSON"},
    // long
    {"NameOfAMegabyte",
     [] { return WithTemplates("\"Long\": {\"use\": \"" + std::string(1 << 20, 'x') + "\"},"); },
     "no template named \"xxxxxxxx"},
    {"KeyOfAMegabyte", [] { return WithTemplates("\"" + std::string(1 << 20, 'k') + "\": {},"); },
     "a key longer than 256 bytes at templates.kkkkkkkk"},
    {"UnterminatedStringOfAMegabyte",
     [] { return WithTemplates("\"Long\": \"" + std::string(1 << 20, 'x')); },
     "not valid JSON: parse error at line"},
    {"NumberOfAMegabyteOfDigits",
     [] {
         // The grammar allows this number, but its value is far beyond a double. The token is over
         // a million characters, so a message quoting it would fail the length check in
         // ExpectOneClearLine.
         return Replaced("\"neededBotsCount\": ",
                         "\"neededBotsCount\": 1" + std::string(1 << 20, '0') + ".5");
     },
     "not valid JSON: at byte"},
};

// Both tests below take the same rows, so each document is tried twice: once by the loader alone
// and once by the whole game.
class HostileGameData : public ::testing::TestWithParam<DataCase> {};

// The refusal is one short line: a value is never quoted whole, nor a path followed to its end.
void ExpectOneClearLine(const std::string& line, const char* says) {
    EXPECT_NE(line.find(says), std::string::npos) << line.substr(0, 400);
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    // The first newline has to be the last character, which rules out both a second line and a
    // missing line end. For empty output both sides are npos and this passes; the search for
    // `says` above is what fails then.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line.substr(0, 400);
}

TEST_P(HostileGameData, TheLoaderRefusesItWithAContentError) {
    const DataCase& c = GetParam();
    // Built before the child starts, so trouble in making the document shows up as a failure of
    // this test and not as an exit code of the loader.
    const std::string text = c.text();
    // The exit code tells the outcomes apart: 2 for a ContentError, 1 for another exception, 0 if
    // the document was accepted.
    const ChildResult r = RunInChild(
        [&] {
            Engine engine;
            // Silences the engine's log, so that its messages cannot add a second line to the
            // output that is checked.
            engine.log = [](const std::string&) {};
            try {
                GameData::LoadFromText(engine, text, "game.json");
            } catch (const ContentError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 2;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "not a ContentError: %s\n", e.what());
                return 1;
            }
            return 0;
        },
        kTimeoutSeconds);
    // Fatal, because the output is worth comparing only once the run is known to have ended in a
    // refusal.
    ASSERT_EQ(r.exitCode, 2) << r.Describe() << ": " << r.output.substr(0, 400);
    ExpectOneClearLine(r.output, c.says);
}

TEST_P(HostileGameData, TheGameRefusesItWithExitCodeTwo) {
    const DataCase& c = GetParam();
    TempFolder folder;
    const fs::path data = folder.Path() / "game.json";
    WriteBytes(data, c.text());
    // The data directory is a folder of this test's own, which keeps the run apart from a player's
    // saved progress. `--seconds 1` keeps the run short if the data is wrongly accepted.
    const ChildResult r = RunProgram({COIL_BINARY, "--headless", "--seconds", "1", "--data", data.string(),
                                      "--data-dir", (folder.Path() / "d").string()},
                                     kTimeoutSeconds);
    ASSERT_EQ(r.exitCode, 2) << r.Describe() << ": " << r.output.substr(0, 400);
    ExpectOneClearLine(r.output, c.says);
    // `rfind` from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.output.rfind("coil: bad game data", 0), 0u) << r.output.substr(0, 400);
}

// Uses the row's name in place of an index, giving for example
// Cases/HostileGameData.TheGameRefusesItWithExitCodeTwo/Nutrition. GoogleTest needs these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileGameData, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
    const char* name;
    std::vector<std::string> flags;
    const char* says;
};

// 1001 and 10001 are one past the accepted maximum, so an off-by-one in the range check shows. The
// longest number does not fit in 64 bits and must be refused, not wrapped or clamped into range.
// "/" exists but is a directory, so checking only that the path exists would not be enough.
const FlagCase kFlagCases[] = {
    {"SnakesBeyondTheStressScene", {"--snakes", "1001"}, "--snakes: expected an integer from 0 to 1000"},
    {"SnakesAMillion", {"--snakes", "1000000"}, "--snakes: expected an integer from 0 to 1000"},
    {"FoodBeyondTheStressScene", {"--food", "10001"}, "--food: expected an integer from 0 to 10000"},
    {"FoodOverflowingLong", {"--food", "99999999999999999999999"}, "--food: expected an integer"},
    {"GameDataIsADirectory", {"--data", "/"}, "is not a file"},
    // An empty value would act as if the flag were absent.
    {"EmptyReplay", {"--replay", ""}, "option --replay needs a value, got an empty one"},
    {"EmptyData", {"--data", ""}, "option --data needs a value, got an empty one"},
    {"EmptyDataDir", {"--data-dir", ""}, "option --data-dir needs a value, got an empty one"},
    {"EmptySeed", {"--seed", ""}, "option --seed needs a value, got an empty one"},
};

class HostileFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(HostileFlags, AreRefusedWithExitCodeTwo) {
    // The row's flags are appended to a short headless run, so a flag that is wrongly accepted
    // gives a finished game and another exit code instead of an open window.
    std::vector<std::string> args = {COIL_BINARY, "--headless", "--seconds", "1"};
    args.insert(args.end(), GetParam().flags.begin(), GetParam().flags.end());
    const ChildResult r = RunProgram(args, kTimeoutSeconds);
    ASSERT_EQ(r.exitCode, 2) << r.Describe() << ": " << r.output.substr(0, 400);
    ExpectOneClearLine(r.output, GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFlags, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The other side of the 1001 and 10001 rows: the maxima themselves, both at once, must start and
// play.
TEST(HostileFlags, TheStressSceneIsWithinTheBounds) {
    TempFolder folder;
    const ChildResult r = RunProgram({COIL_BINARY, "--headless", "--seconds", "0.1", "--snakes", "1000",
                                      "--food", "10000", "--data-dir", folder.Path().string()},
                                     kTimeoutSeconds);
    EXPECT_EQ(r.exitCode, 0) << r.Describe() << ": " << r.output.substr(0, 400);
}

// A settings file the game meets at start: it is kept aside (or refused) with one line, and play
// goes on from defaults.
struct SettingsCase {
    // `plant` puts the hostile file into the folder before the game starts. It returns void
    // because the fatal GoogleTest assertion used in one of the rows needs that; such a failure
    // leaves only the lambda, not the test that called it.
    const char* name;
    std::function<void(const fs::path& folder)> plant;
    const char* says;
};

// The Huge row is one byte over a mebibyte, and its expected text does not claim that the file was
// kept. Opening a FIFO for reading normally blocks until a writer appears, so the game has to look
// at the file type first or that row hangs.
const SettingsCase kSettingsCases[] = {
    {"ArraysEightyThousandDeep",
     [](const fs::path& d) { WriteBytes(d / "settings.json", Repeat("[", 80000) + Repeat("]", 80000)); },
     "is damaged (nested deeper than 32 levels at [0][0][0][0][0][0]...); kept it as"},
    {"DeepValueOfAKey",
     [](const fs::path& d) {
         // The two enclosing objects and 25 arrays make 27 levels, under the limit of 32, so the
         // refusal has to come from the check on the value's type.
         WriteBytes(d / "settings.json", R"({"version": 1, "values": {"reachedScore": )" + Repeat("[", 25) +
                                             Repeat("]", 25) + "}}");
     },
     "is damaged (value of \"reachedScore\" is not a 32-bit integer); kept it as"},
    {"KeyOfAHundredKilobytes",
     [](const fs::path& d) {
         WriteBytes(d / "settings.json",
                    R"({"version": 1, "values": {")" + std::string(100000, 'k') + R"(": 1}})");
     },
     "is damaged (a key longer than 256 bytes at values.kkkk"},
    {"Huge", [](const fs::path& d) { WriteBytes(d / "settings.json", std::string((1 << 20) + 1, ' ')); },
     "is damaged (cannot read it: File too large)"},
    {"Fifo", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "settings.json").c_str(), 0644), 0); },
     "is damaged (not a regular file); kept it as"},
    {"LinkToAnotherFile",
     [](const fs::path& d) {
         // The target holds valid settings, so the link itself is the only thing left to object
         // to.
         WriteBytes(d / "elsewhere.json", R"({"version": 1, "values": {"reachedScore": 5}})");
         fs::create_symlink(d / "elsewhere.json", d / "settings.json");
     },
     "is damaged (a symbolic link, not the file itself); kept it as"},
};

class HostileSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HostileSettings, AreKeptAsideAndPlayGoesOn) {
    TempFolder folder;
    GetParam().plant(folder.Path());
    // The tutorial is played through in this run, so a save must happen after the damaged file was
    // met.
    const ChildResult r = RunProgram(
        {COIL_BINARY, "--headless", "--tutorial", "--seconds", "120", "--data-dir", folder.Path().string()},
        kTimeoutSeconds);
    // Unlike bad game data, which ends the run with code 2, bad settings must not stop the game.
    ASSERT_EQ(r.exitCode, 0) << r.Describe() << ": " << r.output.substr(0, 400);
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output.substr(0, 600);
    // This text can appear only if play got as far as finishing the tutorial, which a clean exit
    // alone would not show.
    EXPECT_NE(r.output.find("tutorialCompleted 1"), std::string::npos) << "played on and saved";
    // Putting the damaged file aside must also leave its place free for a new one.
    EXPECT_EQ(r.output.find("progress cannot be saved"), std::string::npos) << r.output.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileSettingsFolder, AFileSizeLimitMeansProgressCannotBeSaved) {
    TempFolder folder;
    const ChildResult r = RunProgram(
        {COIL_BINARY, "--headless", "--tutorial", "--seconds", "120", "--data-dir", folder.Path().string()},
        kTimeoutSeconds, [] {
            // With a limit of zero no file can grow, so creating one may work but writing to it
            // fails. By default the system also sends SIGXFSZ, which ends the process; the exit
            // code of 0 expected below therefore requires the game to survive that signal and see
            // the failed write as an error. Setting the hard limit too keeps an ordinary process
            // from raising it again.
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
        });
    ASSERT_EQ(r.exitCode, 0) << r.Describe() << ": " << r.output.substr(0, 400);
    // The message is matched in two parts, here and below, which leaves the text between them
    // unchecked.
    EXPECT_NE(r.output.find("coil: progress cannot be saved: cannot write"), std::string::npos)
        << r.output.substr(0, 600);
    EXPECT_NE(r.output.find("File too large; playing on without saving"), std::string::npos);
}

}  // namespace
}  // namespace coil
