/*
 * Shifts the texture coordinates of objects to another cat pattern by rewriting their meshes'
 * coordinate lists.
 */
#include "cat/uv_changer.h"

#include "cat/cat_parts_uv_changer.h"
#include "platform/game_object.h"
#include "platform/render/mesh_filter.h"

namespace pourpaw {

void UvChanger::ChangeUvList(const std::vector<engine::GameObject*>& objList, int changeNumber) {
    for (engine::GameObject* obj : objList) ChangeUvTail2X4(obj, changeNumber);
}

void UvChanger::ChangeUvTail2X4(engine::GameObject* obj, int catNumber) {
    // The object must carry a MeshFilter with a mesh; neither is tested.
    engine::Mesh* mesh = obj->GetComponent<engine::MeshFilter>()->mesh();
    const engine::Vector2 offset = CatPartsUvChanger::PatternOffset(catNumber);
    // Edited as a copy and handed back whole through SetUv.
    std::vector<engine::Vector2> uv = mesh->uv();
    for (engine::Vector2& c : uv) c += offset;
    mesh->SetUv(std::move(uv));
}

}  // namespace pourpaw
