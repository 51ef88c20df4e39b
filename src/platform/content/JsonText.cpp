#include "platform/content/JsonText.h"

#include <vector>

namespace coil {

namespace {

using nlohmann::json;

// Segments of a path shown in a message; the rest is cut, as are long keys.
constexpr std::size_t kShownLevels = 6;
constexpr std::size_t kShownKeyBytes = 32;
constexpr std::size_t kMaxMessageBytes = 200;

std::string ShortKey(const std::string& key) {
    if (key.size() <= kShownKeyBytes) return key;
    std::size_t cut = kShownKeyBytes;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return key.substr(0, cut) + "...";
}

// A first pass over the text that only counts nesting and keeps the path to where it is.
class DepthCheck final : public nlohmann::json_sax<json> {
  public:
    explicit DepthCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        levels_.back().key = k;
        if (k.size() <= kMaxJsonKeyBytes) return true;
        // Keys become paths in messages; a megabyte of key would make a megabyte of line.
        problem = "a key longer than " + std::to_string(kMaxJsonKeyBytes) + " bytes at " + Path();
        return false;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest says where and why.
        std::string what = e.what();
        const std::size_t cut = what.find("] ");
        if (cut != std::string::npos) what.erase(0, cut + 2);
        // The library quotes the token it stopped at, which may be a megabyte of string or
        // digits: the line and column say where, so the quote goes.
        for (const char* quote : {"; last read: '", " parsing '"})
            if (const std::size_t at = what.find(quote); at != std::string::npos) what.erase(at);
        if (what.size() > kMaxMessageBytes) what.erase(kMaxMessageBytes);
        // A number too large for a double comes without a place.
        if (what.rfind("parse error", 0) != 0) what = "at byte " + std::to_string(position) + ": " + what;
        problem = "not valid JSON: " + what;
        return false;
    }

    std::string problem;

  private:
    struct Level {
        bool array;
        std::size_t index = 0;
        std::string key;
    };

    bool Value() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    bool Open(bool array) {
        if (static_cast<int>(levels_.size()) >= maxDepth_) {
            problem = "nested deeper than " + std::to_string(maxDepth_) + " levels at " + Path();
            return false;
        }
        levels_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        levels_.pop_back();
        return Value();
    }
    std::string Path() const {
        if (levels_.empty()) return "(root)";
        std::string path;
        for (std::size_t i = 0; i < levels_.size() && i < kShownLevels; ++i) {
            const Level& l = levels_[i];
            // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "[" + std::string.
            if (l.array) {
                path += '[';
                path += std::to_string(l.index);
                path += ']';
            } else {
                if (!path.empty()) path += '.';
                path += ShortKey(l.key);
            }
        }
        if (levels_.size() > kShownLevels) path += "...";
        return path;
    }

    int maxDepth_;
    std::vector<Level> levels_;
};

}  // namespace

bool ParseJsonText(std::string_view text, json& out, std::string& problem, int maxDepth) {
    DepthCheck check(maxDepth);
    try {
        if (!json::sax_parse(text, &check)) {
            problem = check.problem.empty() ? "not valid JSON" : check.problem;
            return false;
        }
        // Within bounds: now the tree, by the library's own (faster) parser.
        out = json::parse(text);
    } catch (const json::exception&) {
        problem = "not valid JSON";
        return false;
    }
    return true;
}

}  // namespace coil
