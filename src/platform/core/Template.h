#pragma once
#include <string>

namespace coil {

class GameObject;

// A named, reusable object hierarchy with its component fields: a prototype that is never
// part of the scene. Instantiate builds fresh copies of it.
class Template {
  public:
    Template(std::string name, GameObject* root) : name_(std::move(name)), root_(root) {}
    const std::string& name() const { return name_; }
    GameObject* root() const { return root_; }

  private:
    std::string name_;
    GameObject* root_;
};

}  // namespace coil
