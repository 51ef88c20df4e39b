/*
 * Checks how LoadSnakeTypes turns a JSON list into a keeper: the order and values it keeps, and
 * the path it reports for bad data. The fixture first lets a Snake list its own fields to
 * NeutralFields, which writes a harmless value for each, and uses the result as the only component
 * of two templates. A third template has no components, so it can be found by name but cannot
 * serve as a snake. The loader must have this template source before any type is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "snake/Snake.h"
#include "snake/SnakeTypes.h"

namespace coil {
namespace {

using nlohmann::json;

// Every field of a component with a neutral value, so the data follows the component's own list.
class NeutralFields final : public FieldVisitor {
  public:
    json out = json::object();
    // Zero is moved into the allowed range, so a field limited to 1 to 10 is written as 1 and is
    // not rejected as out of range.
    void Field(const char* n, int&, Range<int> r) override { out[n] = std::clamp(0, r.min, r.max); }
    void Field(const char* n, float&, Range<float> r) override { out[n] = std::clamp(0.0f, r.min, r.max); }
    void Field(const char* n, bool&) override { out[n] = false; }
    void Field(const char* n, std::string&) override { out[n] = ""; }
    void Field(const char* n, Vec3&) override { out[n] = {0, 0, 0}; }
    void Field(const char* n, Vec2&) override { out[n] = {0, 0}; }
    void Field(const char* n, Color&) override { out[n] = {1, 1, 1, 1}; }
    // An ease is stored by its name, not by its number.
    void Field(const char* n, Ease&) override { out[n] = std::string(EaseName(Ease::Linear)); }
    void Field(const char* n, TemplateRef&) override { out[n] = nullptr; }
    void Field(const char* n, std::vector<TemplateRef>&) override { out[n] = json::array(); }
    void Field(const char* n, Ref<GameObject>&) override { out[n] = nullptr; }
    void Field(const char* n, Ref<Transform>&) override { out[n] = nullptr; }
    void Field(const char* n, std::vector<Ref<GameObject>>&) override { out[n] = json::array(); }

  protected:
    void ComponentField(const char* n, Component*&, std::type_index, bool (*)(Component*)) override {
        out[n] = nullptr;
    }
    void AssetField(const char* n, const void*&, std::type_index) override { out[n] = nullptr; }
};

class SnakeTypesTest : public ::testing::Test {
  protected:
    SnakeTypesTest() {
        registry.Register<Snake>();
        Snake prototype;
        NeutralFields fields;
        // Fields only walks the prototype here; a field added to Snake later reaches the test data
        // without a change in this fixture.
        prototype.Fields(fields);
        // The type is no field of the component, so the visitor does not write it and it has to be
        // added by hand.
        fields.out["type"] = "Snake";
        templates = {{"Viper", {{"components", {fields.out}}}},
                     {"Boa", {{"components", {fields.out}}}},
                     {"Rock", json::object()}};
        loader.SetTemplateSource(templates, "templates");
    }

    // Members are built in this order, and the loader takes the engine and the registry, so both
    // must stand above it.
    Engine engine;
    ComponentRegistry registry;
    ContentLoader loader{engine, registry};
    json templates;
};

// Covers keys in either order, a negative pointCount, and a template used twice: entries 0 and 2
// must point at the same template, not at two copies.
TEST_F(SnakeTypesTest, ReadsTypesInOrder) {
    const json j = json::parse(R"([{"Snake": "Viper", "pointCount": 0}, {"pointCount": -5, "Snake": "Boa"},
                                   {"Snake": "Viper", "pointCount": 900}])");
    const SnakeTypesKeeperSO keeper = LoadSnakeTypes(j, "snakeTypes", loader);
    ASSERT_EQ(keeper.SnakeTypes.size(), 3u);
    EXPECT_EQ(keeper.SnakeTypes[0].Snake->name(), "Viper");
    EXPECT_EQ(keeper.SnakeTypes[1].Snake->name(), "Boa");
    EXPECT_EQ(keeper.SnakeTypes[1].pointCount, -5);
    EXPECT_EQ(keeper.SnakeTypes[2].Snake, keeper.SnakeTypes[0].Snake);
    EXPECT_EQ(keeper.SnakeTypes[2].pointCount, 900);
}

TEST_F(SnakeTypesTest, BadDataNamesItsPath) {
    struct Case {
        const char* data;
        const char* path;
    };
    // The path leads to the innermost thing at fault: the list itself when it is no array or is
    // empty, the entry when it is no object, and otherwise the key, whether it is absent, wrong or
    // unknown.
    const std::vector<Case> cases = {
        {R"({"Snake": "Viper", "pointCount": 0})", "snakeTypes"},
        {R"([])", "snakeTypes"},
        {R"([{"Snake": "Viper", "pointCount": 0}, 7])", "snakeTypes[1]"},
        {R"([{"pointCount": 0}])", "snakeTypes[0].Snake"},
        {R"([{"Snake": "Viper"}])", "snakeTypes[0].pointCount"},
        {R"([{"Snake": 3, "pointCount": 0}])", "snakeTypes[0].Snake"},
        {R"([{"Snake": "Mamba", "pointCount": 0}])", "snakeTypes[0].Snake"},
        {R"([{"Snake": "Rock", "pointCount": 0}])", "snakeTypes[0].Snake"},
        {R"([{"Snake": "Viper", "pointCount": 1.5}])", "snakeTypes[0].pointCount"},
        {R"([{"Snake": "Viper", "pointCount": 0, "colour": "red"}])", "snakeTypes[0].colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        try {
            LoadSnakeTypes(json::parse(c.data), "snakeTypes", loader);
            // Reached only if nothing was thrown. An exception other than ContentError is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
        }
    }
}

}  // namespace
}  // namespace coil
