#pragma once
#include <stdexcept>
#include <string>

namespace coil {

// A problem in game data, with the JSON path of the offending value.
class ContentError : public std::runtime_error {
  public:
    ContentError(const std::string& path, const std::string& what)
        : std::runtime_error(path + ": " + what), path_(path) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace coil
