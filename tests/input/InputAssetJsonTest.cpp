/*
 * Reads hand-written JSON through InputActionAsset::FromJson and checks both what is accepted and
 * how bad text is refused. Good input goes through a read, write and compare cycle: text already
 * in the writer's own form must come back unchanged, and text in a looser layout must reach that
 * form after one pass. Bad input comes from a table of cases that one parameterized test runs,
 * each pairing a text with the JSON path and reason the thrown error must contain.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/input/InputActionAsset.h"

namespace coil {
namespace {

using ::testing::HasSubstr;

// Written out by hand: two maps, an empty one, a composite, escapes, non-ASCII text and a control scheme.
const std::string kRichAsset =
    "{\r\n"
    "    \"name\": \"Rich \\\"quoted\\\" \\\\ tab\\t nl\\n \\u0001 caf\xC3\xA9\",\r\n"
    "    \"maps\": [\r\n"
    "        {\r\n"
    "            \"name\": \"Play\",\r\n"
    "            \"id\": \"map-1\",\r\n"
    "            \"actions\": [\r\n"
    "                {\r\n"
    "                    \"name\": \"Steer\",\r\n"
    "                    \"type\": \"PassThrough\",\r\n"
    "                    \"id\": \"act-1\",\r\n"
    "                    \"expectedControlType\": \"Vector2\",\r\n"
    "                    \"processors\": \"scale(factor=2)\",\r\n"
    "                    \"interactions\": \"hold\",\r\n"
    "                    \"initialStateCheck\": false\r\n"
    "                },\r\n"
    "                {\r\n"
    "                    \"name\": \"Boost\",\r\n"
    "                    \"type\": \"Button\",\r\n"
    "                    \"id\": \"act-2\",\r\n"
    "                    \"expectedControlType\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"initialStateCheck\": true\r\n"
    "                }\r\n"
    "            ],\r\n"
    "            \"bindings\": [\r\n"
    "                {\r\n"
    "                    \"name\": \"Arrows\",\r\n"
    "                    \"id\": \"b-1\",\r\n"
    "                    \"path\": \"2DVector\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"groups\": \"\",\r\n"
    "                    \"action\": \"Steer\",\r\n"
    "                    \"isComposite\": true,\r\n"
    "                    \"isPartOfComposite\": false\r\n"
    "                },\r\n"
    "                {\r\n"
    "                    \"name\": \"up\",\r\n"
    "                    \"id\": \"b-2\",\r\n"
    "                    \"path\": \"<Keyboard>/upArrow\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"groups\": \"Keys;Pad\",\r\n"
    "                    \"action\": \"act-1\",\r\n"
    "                    \"isComposite\": false,\r\n"
    "                    \"isPartOfComposite\": true\r\n"
    "                },\r\n"
    "                {\r\n"
    "                    \"name\": \"\",\r\n"
    "                    \"id\": \"b-3\",\r\n"
    "                    \"path\": \"<Mouse>/position\",\r\n"
    "                    \"interactions\": \"\",\r\n"
    "                    \"processors\": \"\",\r\n"
    "                    \"groups\": \"Desk\",\r\n"
    "                    \"action\": \"Boost\",\r\n"
    "                    \"isComposite\": false,\r\n"
    "                    \"isPartOfComposite\": false\r\n"
    "                }\r\n"
    "            ]\r\n"
    "        },\r\n"
    "        {\r\n"
    "            \"name\": \"Menu\",\r\n"
    "            \"id\": \"\",\r\n"
    "            \"actions\": [],\r\n"
    "            \"bindings\": []\r\n"
    "        }\r\n"
    "    ],\r\n"
    "    \"controlSchemes\": [\r\n"
    "        {\r\n"
    "            \"name\": \"Desktop\",\r\n"
    "            \"bindingGroup\": \"Desk\",\r\n"
    "            \"devices\": [\r\n"
    "                {\r\n"
    "                    \"devicePath\": \"<Mouse>\",\r\n"
    "                    \"isOptional\": false,\r\n"
    "                    \"isOR\": true\r\n"
    "                }\r\n"
    "            ]\r\n"
    "        },\r\n"
    "        {\r\n"
    "            \"name\": \"Phone\",\r\n"
    "            \"bindingGroup\": \"\",\r\n"
    "            \"devices\": []\r\n"
    "        }\r\n"
    "    ]\r\n"
    "}";

// The constant has to stay exactly in the form ToJson writes: CRLF line ends, four-space indents,
// the writer's field order, empty strings and arrays spelled out, and no line break after the last
// brace. A change to the writer's layout or field set needs the same change in the constant.
TEST(InputAssetJson, CanonicalTextRoundTripsByteForByte) {
    const auto asset = InputActionAsset::FromJson(kRichAsset);
    EXPECT_EQ(asset->ToJson(), kRichAsset);

    // The size checks use ASSERT so that a wrong count ends the test before the indexing below
    // reads past the end.
    ASSERT_EQ(asset->actionMaps().size(), 2u);
    const InputActionMap& play = *asset->actionMaps()[0];
    ASSERT_EQ(play.actions().size(), 2u);
    EXPECT_EQ(play.actions()[0]->type(), InputActionType::PassThrough);
    EXPECT_EQ(play.actions()[1]->type(), InputActionType::Button);
    // Checks the decoded name separately, since a reader and writer that both left escapes
    // untouched would still pass the round trip. The space after \x01 is needed: a hex escape in
    // C++ takes every hex digit that follows, so the c and a of the next word would otherwise join
    // it.
    EXPECT_EQ(asset->name(), "Rich \"quoted\" \\ tab\t nl\n \x01 caf\xC3\xA9");
    // A binding may name its action by id.
    EXPECT_EQ(play.actions()[0]->bindings().size(), 2u);
    ASSERT_EQ(asset->controlSchemes().size(), 2u);
    // Here at(0) throws if the scheme lost its device, which fails the test instead of reading
    // past an empty list.
    EXPECT_TRUE(asset->controlSchemes()[0].devices.at(0).isOR);
}

TEST(InputAssetJson, OtherLayoutsAreReadAndWrittenCanonically) {
    // LF, no indents, fields out of order, optional fields left out.
    const std::string loose = R"({"maps":[{"bindings":[{"path":"<Mouse>/position","action":"P"}],)"
                              R"("actions":[{"type":"Value","name":"P"}],"name":"M"}],"name":"A"})";
    // The bindings stand before the actions in this text, so the reader must find action "P"
    // whatever the order of the fields.
    const auto asset = InputActionAsset::FromJson(loose);
    const std::string canonical = asset->ToJson();
    // Checks every LF for a CR just before it. The i > 0 test comes first because i - 1 would wrap
    // around for an LF at index 0. EXPECT lets the loop go on, so each bare LF is reported with
    // its position.
    for (std::size_t i = 0; i < canonical.size(); ++i) {
        if (canonical[i] == '\n') {
            EXPECT_TRUE(i > 0 && canonical[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The action left this flag out, so the writer must fill in the default, false.
    EXPECT_THAT(canonical, HasSubstr("\"initialStateCheck\": false\r\n"));
    // The missing scheme list must come out as an empty array. The brace right after the line
    // break, with no indent, shows it is the last field of the root object.
    EXPECT_THAT(canonical, HasSubstr("\"controlSchemes\": []\r\n}"));
    // The loose text cannot equal its own output, so the test asks for a fixed point instead:
    // reading and writing the canonical text once more must change nothing.
    EXPECT_EQ(InputActionAsset::FromJson(canonical)->ToJson(), canonical);
}

// One row of the table below. The label becomes the end of the test's name, so it must be unique
// and made of letters, digits or underscores, as GoogleTest requires.
struct MalformedCase {
    const char* label;
    std::string text;
    std::string message;  // path and reason, as the error must state them

    // GoogleTest finds this by argument-dependent lookup and prints the label in place of the
    // whole struct.
    friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.label; }
};

class MalformedAsset : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedAsset, ThrowsNamingThePath) {
    const MalformedCase& c = GetParam();
    // A plain EXPECT_THROW would not let the test look at the message, hence the try block. FAIL
    // returns from the test when nothing was thrown, and an exception of another type passes the
    // handler and is reported by GoogleTest as a failure.
    try {
        InputActionAsset::FromJson(c.text);
        FAIL() << "accepted: " << c.text;
    } catch (const std::runtime_error& error) {
        // A substring is enough, so a row may give just the start of a message, as "Empty" does
        // with "(root): not valid JSON".
        EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
}

// Puts the given action second, after a valid one, so errors must name actions[1]; a reader that
// always reported index 0 would be caught. The argument is pasted in as it is and must already be
// JSON text.
std::string WithAction(const std::string& action) {
    return R"({"name":"A","maps":[{"name":"M","actions":[{"name":"First","type":"Value"},)" + action +
           R"(],"bindings":[]}]})";
}

// Positions in the messages count from 1: "NotJson" has 13 characters, so the error is at column
// 14, and in "NumberBeyondDouble" the last digit of 1e999 is byte 31. "NestedTooDeep" puts 40
// arrays inside the 5 levels around them, 45 in all, over the limit of 32. The duplicate rows
// differ from the earlier name only in case, "first" against "First" and "m" against "M", so names
// are compared without case and the later entry is blamed. The misspelled "initalStateCheck" must
// stay misspelled, since that row needs an unknown field.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedAsset,
    ::testing::Values(
        MalformedCase{"NotJson", "{\"name\": \"A\",",
                      "(root): not valid JSON: parse error at line 1, column 14"},
        MalformedCase{"Empty", "", "(root): not valid JSON"},
        MalformedCase{"TrailingGarbage", R"({"name":"A","maps":[]} x)", "(root): not valid JSON"},
        MalformedCase{"RootNotObject", "[]", "(root): expected an object"},
        MalformedCase{"NestedTooDeep",
                      WithAction("{\"name\":" + std::string(40, '[') + std::string(40, ']') + "}"),
                      "(root): nested deeper than 32 levels at maps[0].actions[1].name[0]..."},
        MalformedCase{"NumberBeyondDouble", R"({"name":"A","maps":[],"x":1e999})",
                      "(root): not valid JSON: at byte 31: number overflow"},
        MalformedCase{"MapsMissing", R"({"name":"A"})", "maps: missing (expected an array)"},
        MalformedCase{"MapsNotArray", R"({"name":"A","maps":{}})", "maps: expected an array"},
        MalformedCase{"MapNotObject", R"({"name":"A","maps":[3]})", "maps[0]: expected an object"},
        MalformedCase{"ActionWithoutName", WithAction(R"({"type":"Value"})"),
                      "maps[0].actions[1].name: missing (expected a string)"},
        MalformedCase{"ActionNameWrongType", WithAction(R"({"name":7,"type":"Value"})"),
                      "maps[0].actions[1].name: expected a string"},
        MalformedCase{"ActionNameEmpty", WithAction(R"({"name":"","type":"Value"})"),
                      "maps[0].actions[1].name: expected a non-empty string"},
        MalformedCase{"ActionTypeUnknown", WithAction(R"({"name":"B","type":"Axis"})"),
                      R"(maps[0].actions[1].type: expected "Value", "Button" or "PassThrough", got "Axis")"},
        MalformedCase{"FlagNotBool", WithAction(R"({"name":"B","type":"Value","initialStateCheck":"yes"})"),
                      "maps[0].actions[1].initialStateCheck: expected true or false"},
        MalformedCase{"UnknownField", WithAction(R"({"name":"B","type":"Value","initalStateCheck":true})"),
                      R"(maps[0].actions[1]: unknown field "initalStateCheck")"},
        MalformedCase{"DuplicateAction", WithAction(R"({"name":"first","type":"Value"})"),
                      R"(maps[0].actions[1].name: duplicate action name "first" in map "M")"},
        MalformedCase{
            "BindingToNoAction",
            R"({"name":"A","maps":[{"name":"M","actions":[],"bindings":[{"path":"p","action":"Gone"}]}]})",
            R"(maps[0].bindings[0].action: no action "Gone" in map "M")"},
        MalformedCase{"BindingWithoutPath",
                      R"({"name":"A","maps":[{"name":"M","actions":[],"bindings":[{"action":""}]}]})",
                      "maps[0].bindings[0].path: missing (expected a string)"},
        MalformedCase{"DuplicateMap",
                      R"({"name":"A","maps":[{"name":"M","actions":[],"bindings":[]},)"
                      R"({"name":"m","actions":[],"bindings":[]}]})",
                      R"(maps[1].name: duplicate map name "m")"},
        MalformedCase{"SchemeDeviceNotObject",
                      R"({"name":"A","maps":[],"controlSchemes":[{"name":"S","devices":[null]}]})",
                      "controlSchemes[0].devices[0]: expected an object"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace coil
