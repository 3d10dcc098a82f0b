// The pattern shift of the cat skins without stored coordinates: adds a pattern's cell offset
// to an object's current texture coordinates, so applying it twice shifts twice.
#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace pourpaw {

class UvChanger {
public:
    UvChanger() = delete;
    static void ChangeUvList(const std::vector<engine::GameObject*>& objList, int changeNumber);
    static void ChangeUvTail2X4(engine::GameObject* obj, int catNumber);
};

}  // namespace pourpaw
