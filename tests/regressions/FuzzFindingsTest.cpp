// Inputs the fuzzers found faults with (tests/regressions/inputs/<target>/): each must now get
// the answer any bad input gets. Add a finding by dropping its input file into the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "game/GameData.h"
#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/replay/Replay.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(COIL_TEST_DIR) / "regressions" / "inputs" / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// number-overflow.json: a float literal beyond double's range (0.1e927) made the JSON parser
// throw an out_of_range exception that left the loader as no ContentError (exit code 1, no path).
// template-chain-2000.json, children-2500-deep.json: each link of a template chain, and each level
// of nested children, was a level of recursion in the loader, which overflowed the stack
// (segmentation fault) under the asan build; now both are bounded while reading.
TEST(FuzzFindings, GameDataLoadsOrFailsWithAContentError) {
    const std::vector<fs::path> inputs = Inputs("game_data");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        Engine engine;
        engine.log = [](const std::string&) {};
        try {
            GameData::LoadFromText(engine, Read(input), input.string());
        } catch (const ContentError& e) {
            EXPECT_FALSE(e.path().empty());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a ContentError: " << e.what();
        }
    }
}

// options/: the command line, arguments split at NUL bytes. line-break-in-flag: an unknown flag
// with a line break in it was quoted raw, so the refusal came out as two lines.
TEST(FuzzFindings, CommandLineRefusalsAreOnePrintableLine) {
    const std::vector<fs::path> inputs = Inputs("options");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::vector<std::string> args(1);
        for (const char c : Read(input)) {
            if (c == '\0')
                args.emplace_back();
            else
                args.back() += c;
        }
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error).has_value());
        EXPECT_FALSE(error.empty());
        for (const char c : error) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << error;
        }
    }
}

// replay/: huge-axis-delta: a varint axis delta near the 64-bit limit overflowed when added to
// the last axis (undefined behaviour, caught by the sanitizer build); now refused first.
TEST(FuzzFindings, ReplaysAreRefusedInOneLine) {
    const std::vector<fs::path> inputs = Inputs("replay");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        ReplayFile file;
        const std::string error = DecodeReplay(Read(input), file);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace coil
