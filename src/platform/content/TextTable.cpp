/*
 * Validates a table of text templates as it loads and fills in their fields when a text is asked
 * for. Load builds the new entries aside and puts them in place once they have all passed; Require
 * then compares one stored template with the fields its caller can supply, and Text and TextOf
 * look up and fill. Checking and filling both find a field through FieldEnd, so they agree on
 * where it ends. Bad data is thrown as a ContentError, whereas a key missing at fill time yields
 * the key itself.
 */
#include "platform/content/TextTable.h"

#include <algorithm>

#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/core/Utf8.h"

namespace coil {

namespace {

// Plain ASCII ranges, so the locale has no say and the bytes of multi-byte UTF-8 characters never
// count as part of a name.
bool FieldChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the field opened at `open` (the index of its '}'), or npos when it is not one.
std::size_t FieldEnd(std::string_view text, std::size_t open) {
    std::size_t i = open + 1;
    while (i < text.size() && FieldChar(text[i])) ++i;
    // An empty name, a text that ends before the brace closes and a foreign character such as the
    // space in "{a b}" all mean no field. In "Hi {name}!" the scan from index 3 stops at 8, which
    // is returned.
    if (i == open + 1 || i >= text.size() || text[i] != '}') return std::string_view::npos;
    return i;
}

}  // namespace

std::optional<std::string> CheckTextTemplate(std::string_view text,
                                             const std::vector<std::string_view>& allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Well-formed fields are jumped over whole below, so a '}' met here has no opener.
        if (text[i] == '}') return "a '}' with no '{' before it at byte " + std::to_string(i);
        if (text[i] != '{') continue;
        const std::size_t end = FieldEnd(text, i);
        if (end == std::string_view::npos)
            return "the '{' at byte " + std::to_string(i) + " does not close on a field name";
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            std::string known;
            for (std::string_view a : allowed) known += (known.empty() ? "" : ", ") + std::string(a);
            return "unknown field {" + std::string(name) + "} (" +
                   (known.empty() ? std::string("this text takes none") : "it takes " + known) + ")";
        }
        // Rests on the closing brace; the loop's own step then moves past it.
        i = end;
    }
    return std::nullopt;
}

// Makes a single pass over the template. Values are appended and not scanned again, so a value
// that itself contains "{name}" comes out as written.
std::string FillTextTemplate(std::string_view text, const TextFields& fields) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text[i] == '{' ? FieldEnd(text, i) : std::string_view::npos;
        // Ordinary bytes and a '{' that opens no field both end up here and are copied one at a
        // time.
        if (end == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        // When a name is listed twice, the first pair wins.
        const auto f =
            std::find_if(fields.begin(), fields.end(), [&](const auto& p) { return p.first == name; });
        if (f == fields.end()) {
            out.append(text.substr(i, end - i + 1));
        } else {
            out += f->second;
        }
        i = end;
    }
    return out;
}

// Replaces the whole table. The members are assigned last, so a ContentError on the way leaves the
// former entries and path in force.
void TextTable::Load(const nlohmann::json& object, const std::string& path) {
    if (!object.is_object()) throw ContentError(path, "expected an object of key -> text");
    if (object.size() > kMaxEntries)
        throw ContentError(path, "more than " + std::to_string(kMaxEntries) + " texts");
    std::map<std::string, std::string> entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string at = path + "." + it.key();
        // The test for an empty key is needed on its own, as all_of is true for an empty range.
        if (it.key().empty() || it.key().size() > kMaxKeyBytes ||
            !std::all_of(it.key().begin(), it.key().end(), FieldChar))
            throw ContentError(at,
                               "a key is 1 to " + std::to_string(kMaxKeyBytes) + " letters, digits or '_'");
        if (!it.value().is_string()) throw ContentError(at, "expected a string");
        const std::string& text = it.value().get_ref<const std::string&>();
        // Sizes are in bytes, not characters. Since no empty text gets in, an empty result from
        // Template means that the key is missing.
        if (text.empty() || text.size() > kMaxTextBytes)
            throw ContentError(at, "a text is 1 to " + std::to_string(kMaxTextBytes) + " bytes");
        // NextCodepoint moves pos on, which is why the loop has no step of its own.
        for (std::size_t pos = 0; pos < text.size();) {
            const uint32_t cp = NextCodepoint(text, pos);
            if (cp == kReplacementCharacter) throw ContentError(at, "not valid UTF-8");
            // Newlines and tabs are refused too.
            if (cp < 0x20 || cp == 0x7F) throw ContentError(at, "a control character in a text");
        }
        // Shape only here: which fields a text may use is checked by Require.
        std::vector<std::string_view> any;
        // Gathers the names of the well-formed fields and allows them all, so the check below can
        // fail on braces alone. For "{a} {b" the list holds a, and the check reports the '{' at
        // byte 4.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '{') {
                const std::size_t end = FieldEnd(text, i);
                if (end != std::string_view::npos)
                    any.push_back(std::string_view(text).substr(i + 1, end - i - 1));
            }
        if (const auto why = CheckTextTemplate(text, any)) throw ContentError(at, *why);
        entries.emplace(it.key(), text);
    }
    entries_ = std::move(entries);
    path_ = path;
}

// A template may use fewer fields than are offered; just one outside the list is an error.
void TextTable::Require(const std::string& key, const std::vector<std::string_view>& fields) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) throw ContentError(path_ + "." + key, "missing: the game shows this text");
    if (const auto why = CheckTextTemplate(it->second, fields)) throw ContentError(path_ + "." + key, *why);
}

// The reference to a stored text holds until the next Load; a missing key gives a static empty
// string, so that reference does not dangle either.
const std::string& TextTable::Template(const std::string& key) const {
    static const std::string kNone;
    const auto it = entries_.find(key);
    return it == entries_.end() ? kNone : it->second;
}

std::string TextTable::Text(const std::string& key, const TextFields& fields) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? key : FillTextTemplate(it->second, fields);
}

std::string TextOf(const Engine& engine, const std::string& key, const TextFields& fields) {
    return engine.texts != nullptr ? engine.texts->Text(key, fields) : key;
}

}  // namespace coil
