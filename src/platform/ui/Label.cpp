/*
 * Handles a label's text size and its markup. ParseRichText strips the known tags and picks out a
 * leading colour with ParseColor; Cached keeps that result until the text changes, and
 * displayColor blends it with the label's own colour and fade.
 */
#include "platform/ui/Label.h"

#include <array>
#include <cctype>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace coil {

namespace {

constexpr std::array<std::string_view, 10> kTags = {"b",    "i",     "u",    "s",   "color",
                                                    "size", "alpha", "mark", "sub", "sup"};

bool IsTagName(std::string_view name) {
    for (std::string_view t : kTags)
        if (t == name) return true;
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Label::isWorld() const {
    return Canvas::Of(*gameObject()) == nullptr;
}

void Label::ScaleText(float scale) {
    if (authoredSize == 0.0f && scale == 1.0f) return;
    // Zero means not scaled yet, so the authored size is taken once and scales never compound: 36
    // at 1.5 gives 54, and then at 2 gives 72, not 108.
    if (authoredSize == 0.0f) authoredSize = fontSize;
    fontSize = authoredSize * scale;
}

std::optional<Color> Label::ParseColor(std::string_view v) {
    // The length check keeps a lone quote from matching itself as a pair, which would make `size()
    // - 2` wrap around.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        std::array<int, 8> d{};
        for (size_t i = 0; i < v.size(); ++i) {
            // The index is checked first, so a ninth digit is refused before it could be written
            // past the array.
            if (i >= d.size() || (d[i] = HexDigit(v[i])) < 0) return std::nullopt;
        }
        auto pair = [&](size_t i) { return static_cast<float>(d[i] * 16 + d[i + 1]) / 255.0f; };
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as hex 88, and F becomes
        // 255.
        auto single = [&](size_t i) { return static_cast<float>(d[i] * 17) / 255.0f; };
        if (v.size() == 3) return Color{single(0), single(1), single(2), 1};
        if (v.size() == 6) return Color{pair(0), pair(2), pair(4), 1};
        if (v.size() == 8) return Color{pair(0), pair(2), pair(4), pair(6)};
        return std::nullopt;
    }
    struct Named {
        std::string_view name;
        Color c;
    };
    static constexpr std::array<Named, 12> kNames = {{
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},
        {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    }};
    for (const Named& n : kNames)
        if (n.name == v) return n.c;
    return std::nullopt;
}

// A '<' that starts no known tag is copied as one character and the scan goes on right after it.
// In "x < y <b>z</b>" the first '<' pairs with the '>' of <b>, fails the name check and is kept,
// and <b> is still found later, which gives "x < y z".
Label::Parsed Label::ParseRichText(std::string_view s) {
    Parsed out;
    out.plain.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inner = s.substr(i + 1, close - i - 1);
                const bool closing = !inner.empty() && inner.front() == '/';
                if (closing) inner.remove_prefix(1);
                const size_t eq = inner.find('=');
                const std::string_view name = inner.substr(0, eq);
                // Closing tags carry no value; opening ones may.
                if (IsTagName(name) && !(closing && eq != std::string_view::npos)) {
                    // Only a colour that parses counts as leading, so after an unreadable one a
                    // second <color> tag can still set it, as long as no character has been kept
                    // yet.
                    if (!closing && name == "color" && eq != std::string_view::npos && out.plain.empty() &&
                        !out.leadingColor)
                        out.leadingColor = ParseColor(inner.substr(eq + 1));
                    i = close + 1;
                    continue;
                }
            }
        }
        out.plain.push_back(s[i]);
        ++i;
    }
    return out;
}

const Label::Parsed& Label::Cached() const {
    // Compares the contents, so writing to `text` directly is noticed as well as SetText. A
    // reparse overwrites `parsed_`, and references handed out earlier then see the new result.
    if (!parsedOnce_ || parsedFrom_ != text) {
        parsed_ = ParseRichText(text);
        parsedFrom_ = text;
        parsedOnce_ = true;
    }
    return parsed_;
}

Color Label::displayColor() const {
    const Parsed& p = Cached();
    Color c = p.leadingColor ? *p.leadingColor : color;
    // A tag's own alpha is multiplied in too: 0.5 in the tag, 0.5 in `color` and a fade of 0.5
    // give 0.125.
    c.a *= p.leadingColor ? color.a * fade : fade;
    return c;
}

}  // namespace coil
