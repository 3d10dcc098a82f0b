/*
 * Switches a set of part meshes between texture patterns and tints other renderers to match.
 * InitUvList must run after the part list is set and before any pattern change, because
 * ChangeUvTail2X4 computes from the stored coordinates and pairs them with parts by list index.
 * ChangeUvAllParts drives a full switch, parts first and coat colour second.
 */
#include "cat/cat_parts_uv_changer.h"

#include <stdexcept>
#include <string>

#include "platform/game_object.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/type_registry.h"

namespace pourpaw {

using engine::Vector2;

ENGINE_REGISTER_COMPONENT(CatPartsUvChanger)

void CatPartsUvChanger::Describe(engine::TypeBuilder<CatPartsUvChanger>& t) {
    t.Field("_catPartsList", &CatPartsUvChanger::_catPartsList)
        .Field("_coatColors", &CatPartsUvChanger::_coatColors)
        .Field("_coatRenderers", &CatPartsUvChanger::_coatRenderers);
}

namespace {
// A part's own mesh; a part without one is a fault of the scene content, named here.
engine::Mesh* PartMesh(engine::GameObject* part) {
    if (!part) throw std::invalid_argument("CatPartsUvChanger: a cat part is missing");
    auto* filter = part->GetComponent<engine::MeshFilter>();
    engine::Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) throw std::invalid_argument("CatPartsUvChanger: cat part '" + part->name + "' has no mesh");
    return mesh;
}
}  // namespace

Vector2 CatPartsUvChanger::PatternOffset(int catNumber) {
    // Whole cells of the 2 × 4 grid: 0.5 wide, 0.25 high.
    switch (catNumber) {
        case 2: return {0.5f, 0.0f};
        case 3: return {0.0f, -0.25f};
        case 4: return {0.5f, -0.25f};
        default: return {0.0f, 0.0f};
    }
}

void CatPartsUvChanger::InitUvList() {
    // Entries are appended in list order, so the part list must keep its order afterwards.
    for (engine::GameObject* part : _catPartsList) _initUvList.push_back(PartMesh(part)->uv());
}

void CatPartsUvChanger::ChangeUvAllParts(int changeNumber) {
    // A part without a mesh throws here, leaving earlier parts already switched and the coat
    // colours unchanged.
    for (int i = 0; i < static_cast<int>(_catPartsList.size()); ++i) ChangeUvTail2X4(i, changeNumber);
    const engine::Color coat = CoatColor(changeNumber);
    for (engine::GameObject* go : _coatRenderers) {
        if (!go) continue;
        if (auto* fluid = go->GetComponent<engine::FluidRenderer>()) fluid->color = coat;
        if (auto* mesh = go->GetComponent<engine::MeshRenderer>()) mesh->material.color = coat;
    }
}

engine::Color CatPartsUvChanger::CoatColor(int catNumber) const {
    if (_coatColors.empty()) return engine::Color::white();
    // Pattern numbers start at 1: with four colours, 3 reads index 2, while 0 or 9 falls back to
    // index 0.
    const bool known = catNumber >= 1 && catNumber <= static_cast<int>(_coatColors.size());
    return _coatColors[known ? static_cast<size_t>(catNumber - 1) : 0];
}

void CatPartsUvChanger::ChangeUvTail2X4(int partsIndex, int catNumber) {
    // The at() calls throw std::out_of_range for a bad index or when no coordinates were stored
    // for the part.
    engine::Mesh* mesh = PartMesh(_catPartsList.at(static_cast<size_t>(partsIndex)));
    const std::vector<Vector2>& stored = _initUvList.at(static_cast<size_t>(partsIndex));
    const Vector2 offset = PatternOffset(catNumber);
    // Always from the start-up coordinates, so switching patterns never drifts.
    std::vector<Vector2> uv(mesh->uv().size());
    // For pattern 4 a stored (0.1, 0.9) becomes (0.6, 0.65). Both lengths bound the loop in case
    // the mesh's coordinate count has changed.
    for (size_t i = 0; i < stored.size() && i < uv.size(); ++i) uv[i] = stored[i] + offset;
    mesh->SetUv(std::move(uv));
}

}  // namespace pourpaw
