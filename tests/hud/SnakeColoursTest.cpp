// Every pair of snake types stays apart for colour-blind players: the shipped bodies and heads
// (which the start screen's swatches and the bots show too), seen through the Machado, Oliveira
// and Fernandes (2009) simulations at full severity, are at least CIE76 dE 20 apart in Lab.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace coil {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

// Applied to linear RGB.
struct Vision {
    const char* name;
    Matrix m;
};
const Vision kVisions[] = {
    {"full colour vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB (D65) to CIE Lab, through the simulation.
Rgb LabSeenBy(const Rgb& srgb, const Matrix& m) {
    Rgb lin{}, seen{};
    for (int i = 0; i < 3; ++i) lin[i] = Linear(srgb[i]);
    for (int i = 0; i < 3; ++i)
        seen[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
    const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
    const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
    const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(const Rgb& a, const Rgb& b, const Matrix& m) {
    const Rgb la = LabSeenBy(a, m), lb = LabSeenBy(b, m);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

Rgb ColourOf(const nlohmann::json& object) {
    for (const auto& c : object.at("components"))
        if (c.at("type") == "MeshRenderer") {
            const auto& v = c.at("color");
            return {v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()};
        }
    ADD_FAILURE() << "no MeshRenderer on " << object.value("name", "?");
    return {};
}

struct SnakeColours {
    std::string name;
    Rgb body, head;
};

std::vector<SnakeColours> ShippedSnakes() {
    std::ifstream in(std::filesystem::path(COIL_ASSET_DIR) / "game.json");
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json data = nlohmann::json::parse(text.str());
    const auto& templates = data.at("templates");
    std::vector<SnakeColours> out;
    for (const auto& type : data.at("assets").at("SnakeTypes")) {
        const std::string name = type.at("Snake");
        const auto& snake = templates.at(name);
        std::string body;
        for (const auto& c : snake.at("components"))
            if (c.at("type") == "Snake") body = c.at("bodyTemplate");
        SnakeColours s{name, ColourOf(templates.at(body)), {}};
        for (const auto& child : snake.at("children"))
            if (child.at("name") == "Head") s.head = ColourOf(child);
        out.push_back(s);
    }
    return out;
}

TEST(SnakeColoursTest, EveryPairStaysApartUnderEachColourBlindness) {
    const std::vector<SnakeColours> snakes = ShippedSnakes();
    ASSERT_GE(snakes.size(), 4u);
    for (const Vision& v : kVisions)
        for (size_t i = 0; i < snakes.size(); ++i)
            for (size_t j = i + 1; j < snakes.size(); ++j) {
                const SnakeColours &a = snakes[i], &b = snakes[j];
                EXPECT_GE(DeltaE(a.body, b.body, v.m), 20.0)
                    << a.name << " and " << b.name << " bodies, " << v.name;
                EXPECT_GE(DeltaE(a.head, b.head, v.m), 20.0)
                    << a.name << " and " << b.name << " heads, " << v.name;
            }
}

TEST(SnakeColoursTest, TheSimulationGivesTheKnownFiguresForTheOldColours) {
    // The blue and the purple shipped before: near one under deuteranopia and protanopia, far
    // apart otherwise. Pins the matrices and the order they are applied in.
    const Rgb ocean{0.2, 0.5, 0.95}, royal{0.65, 0.35, 0.95};
    EXPECT_NEAR(DeltaE(ocean, royal, kVisions[2].m), 5.0, 0.3);
    EXPECT_NEAR(DeltaE(ocean, royal, kVisions[1].m), 9.9, 0.3);
    EXPECT_NEAR(DeltaE(ocean, royal, kVisions[3].m), 45.5, 0.3);
    EXPECT_NEAR(DeltaE(ocean, royal, kVisions[0].m), 42.2, 0.3);
}

}  // namespace
}  // namespace coil
