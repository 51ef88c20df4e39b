#pragma once
// The texts a player reads, as one table of key -> whole-sentence template ("You ran into
// {name}"), so that another language is a change of data. A template names its fields in
// braces; the table is checked when it loads, so filling one never fails at run time.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace coil {

class Engine;

using TextFields = std::vector<std::pair<std::string_view, std::string>>;

// Why `text` is not a template whose fields are all in `allowed`, or nothing when it is.
// Field names are letters, digits and '_'; a brace never stands alone.
std::optional<std::string> CheckTextTemplate(std::string_view text,
                                             const std::vector<std::string_view>& allowed);
// `text` with each {field} replaced by its value. A field the list lacks, or a broken brace,
// stays as written (the table's check keeps those out of loaded data).
std::string FillTextTemplate(std::string_view text, const TextFields& fields);

class TextTable {
  public:
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxKeyBytes = 64;
    static constexpr std::size_t kMaxTextBytes = 256;

    // Reads an object of key -> template; a ContentError names the path of a bad entry.
    void Load(const nlohmann::json& object, const std::string& path);
    // A ContentError when `key` is missing or its template uses a field outside `fields`.
    void Require(const std::string& key, const std::vector<std::string_view>& fields) const;

    bool Has(const std::string& key) const { return entries_.count(key) != 0; }
    // The template as written (no fields filled).
    const std::string& Template(const std::string& key) const;
    std::string Text(const std::string& key, const TextFields& fields = {}) const;
    const std::map<std::string, std::string>& entries() const { return entries_; }

  private:
    std::map<std::string, std::string> entries_;
    std::string path_;
};

// The engine's text for `key`; without a table (an engine built without game data) the key
// itself, so that nothing is blank and nothing crashes.
std::string TextOf(const Engine& engine, const std::string& key, const TextFields& fields = {});

}  // namespace coil
