// A small scene for the cat's tests: the cat's components on "Main", a fluid solver with a
// small box-shaped actor, the parts base with a head (sphere collider, wall counter, mesh)
// and a tail (mesh), and the grow and shrink effects. Particle data is then placed by hand.
#pragma once

#include <stdexcept>
#include <string>

#include "support/test_world.h"

namespace pourpaw::test {

// Extra objects (JSON, each followed by a comma) may be put in front of the cat's own ones,
// and extra components for "Main" (likewise followed by a comma).
inline std::string CatSceneJson(const std::string& extraObjects = "", const std::string& extraMainComponents = "") {
    return R"({"objects": [)" + extraObjects + R"(
      {"name": "Main", "components": {)" + extraMainComponents + R"(
        "CatPartsUvChanger": {"_catPartsList": ["/PartsBase/Head", "/PartsBase/Tail"]},
        "CatFluidController": {
          "_solver": "/Solver", "_actor": "/Solver/Actor",
          "_catPartsBase": "/PartsBase", "_catParts": "/PartsBase/Head", "_catTail": "/PartsBase/Tail",
          "_particleReduceList": ["/Effects/Reduce"], "_particleAddList": ["/Effects/Add"]}}},
      {"name": "Solver", "components": {"FluidSolver": {"particleSpacing": 0.1}},
       "children": [{"name": "Actor", "components": {"FluidActor": {"blobShape": "box", "blobSize": [0.3, 0.3, 0.3]}}}]},
      {"name": "PartsBase", "children": [
        {"name": "Head", "position": [0, 0.2, 0.1], "components": {
          "MeshFilter": {"shape": "Sphere", "radius": 0.3, "uvScale": [0.5, 0.25], "uvOffset": [0, 0.75]},
          "SphereCollider": {"radius": 0.3, "affectsFluid": false},
          "CatsParts": {"_fluidScript": "/Main"}}},
        {"name": "Tail", "components": {
          "MeshFilter": {"shape": "Capsule", "radius": 0.05, "height": 0.5, "uvScale": [0.5, 0.25], "uvOffset": [0, 0.75]}}}]},
      {"name": "Effects", "children": [
        {"name": "Add", "components": {"ParticleEffect": {}}},
        {"name": "Reduce", "components": {"ParticleEffect": {}}}]}
    ]})";
}

// A scene text with more objects (JSON, each followed by a comma) put in front of its own.
inline std::string WithObjects(std::string sceneJson, const std::string& objects) {
    const std::string head = R"({"objects": [)";
    if (sceneJson.rfind(head, 0) != 0) throw std::invalid_argument("WithObjects: not a scene text");
    sceneJson.insert(head.size(), objects);
    return sceneJson;
}

}  // namespace pourpaw::test
