// The UI model measures text headless; the renderer lays it out from its atlas. Both must agree,
// or wrapped and kept-on-screen labels would still run off the edge.
#include <gtest/gtest.h>

#include <string>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontData.h"
#include "platform/ui/TextMetrics.h"

namespace coil {
namespace {

TEST(TextMeasure, TheUiModelsWidthsMatchTheRenderersLayout) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Build(coilFontData, coilFontDataSize, error)) << error;
    const TextMetrics& m = TextMetrics::Default();
    for (const std::string text : {"Avoid the other snakes' bodies", "#14 You 107", "Reach 2500 to unlock",
                                   "WAVE Tokyo", "Cut them off\nto win their food", "J\xC3\xBCrgen"}) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(m.Width(text, 1.0f), atlas.MeasureWidth(text), 1e-3f);
    }
}

}  // namespace
}  // namespace coil
