/*
 * Turns a JSON array into the list of snake types, in array order. Each entry has its shape and
 * keys checked before its template is fetched from the loader. The first fault throws, so the
 * caller gets the whole list or nothing.
 */
#include "snake/SnakeTypes.h"

#include "platform/content/ContentLoader.h"
#include "snake/Snake.h"

namespace coil {

SnakeTypesKeeperSO LoadSnakeTypes(const nlohmann::json& j, const std::string& path, ContentLoader& loader) {
    if (!j.is_array()) throw ContentError(path, "expected an array of snake types");
    if (j.empty()) throw ContentError(path, "needs at least one snake type");
    SnakeTypesKeeperSO keeper;
    keeper.SnakeTypes.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // For path "types" the second entry is "types[1]", and its template "types[1].Snake".
        const std::string p = path + "[" + std::to_string(i) + "]";
        const nlohmann::json& entry = j[i];
        if (!entry.is_object()) throw ContentError(p, "expected an object with \"Snake\" and \"pointCount\"");
        // Runs before the required keys are read, so a misspelt "pointcount" is reported as
        // unknown rather than as a missing key.
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "Snake" && it.key() != "pointCount")
                throw ContentError(p + "." + it.key(), "unknown key");
        SnakeTypeSO type;
        const std::string snakePath = p + ".Snake";
        const Template& tpl = loader.GetTemplate(
            ContentLoader::ReadString(ContentLoader::Require(entry, "Snake", p), snakePath), snakePath);
        if (tpl.root() == nullptr || tpl.root()->GetComponent<Snake>() == nullptr)
            throw ContentError(snakePath, "template \"" + tpl.name() + "\" has no Snake component");
        // Takes the address of the loader's template, which must therefore outlive the list.
        type.Snake = &tpl;
        type.pointCount =
            ContentLoader::ReadInt(ContentLoader::Require(entry, "pointCount", p), p + ".pointCount");
        keeper.SnakeTypes.push_back(type);
    }
    return keeper;
}

}  // namespace coil
