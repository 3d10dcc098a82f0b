/*
 * Loads small scenes and checks how a mesh filter turns its scene fields into a mesh. The mesh is
 * built from the shape when it is asked for, and the same object is then handed out again, so
 * edits made by code last. A field of the wrong type fails while the scene loads, but an unknown
 * shape name fails only on the request for the mesh.
 */
#include "platform/render/mesh_filter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/type_registry.h"
#include "support/test_world.h"

namespace {

using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Vector2;

TEST(MeshFilter, SceneContentSetsShapeAtlasCellAndMaterial) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Head", "components": {
            "MeshFilter": {"shape": "Sphere", "radius": 0.6, "uvScale": [0.5, 0.25], "uvOffset": [0, 0.75]},
            "MeshRenderer": {"material": {"color": "#ff0000", "texture": "cat_skin", "unlit": true}}}},
        {"name": "Tail", "components": {"MeshFilter": {"shape": "Capsule", "radius": 0.1, "height": 0.8}}}
    ]})");
    auto* head = w.Get<MeshFilter>("/Head");
    ASSERT_NE(head->mesh(), nullptr);
    // Every coordinate lies in the top-left cell of the 2 × 4 atlas.
    for (const Vector2& t : head->mesh()->uv()) {
        // The scale and offset map u from 0..1 to 0..0.5 and v from 0..1 to 0.75..1, for example
        // (1, 1) to (0.5, 1). The small margin allows for float rounding.
        EXPECT_GE(t.x, -1e-6f);
        EXPECT_LE(t.x, 0.5f + 1e-6f);
        EXPECT_GE(t.y, 0.75f - 1e-6f);
        EXPECT_LE(t.y, 1.0f + 1e-6f);
    }
    float maxR = 0;
    for (const auto& p : head->mesh()->vertices()) maxR = std::max(maxR, p.magnitude());
    // The sphere is centred on its own origin, so the farthest vertex lies one radius away.
    EXPECT_NEAR(maxR, 0.6f, 1e-4f);
    auto* mr = w.Get<MeshRenderer>("/Head");
    EXPECT_EQ(mr->material.texture, "cat_skin");
    EXPECT_TRUE(mr->material.unlit);
    EXPECT_EQ(mr->material.color, engine::Color(1, 0, 0, 1));
    float maxY = 0;
    for (const auto& p : w.Get<MeshFilter>("/Tail")->mesh()->vertices()) maxY = std::max(maxY, p.y);
    // The capsule's height includes its round ends: 0.8 puts the top at 0.4, where caps added on
    // top would give 0.5.
    EXPECT_NEAR(maxY, 0.4f, 1e-4f);
}

TEST(MeshFilter, EachObjectOwnsItsCoordinates) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "A", "components": {"MeshFilter": {"shape": "Box"}}},
        {"name": "B", "components": {"MeshFilter": {"shape": "Box"}}}]})");
    auto* a = w.Get<MeshFilter>("/A")->mesh();
    auto* b = w.Get<MeshFilter>("/B")->mesh();
    std::vector<Vector2> shifted = a->uv();
    for (Vector2& t : shifted) t.x += 0.5f;
    a->SetUv(shifted);
    EXPECT_EQ(a->uv(), shifted);
    EXPECT_NE(b->uv(), shifted);
    // A rebuild on this call would lose the shifted coordinates.
    EXPECT_EQ(w.Get<MeshFilter>("/A")->mesh(), a);  // the same mesh every time, not rebuilt
}

TEST(MeshFilter, UnknownShapeNamesTheObjectAndTheShape) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [{"name": "Odd", "components": {"MeshFilter": {"shape": "Teapot"}}}]})");
    try {
        // Loading accepted the name, since any string fits the field; the exception comes from
        // here.
        w.Get<MeshFilter>("/Odd")->mesh();
        FAIL() << "an unknown shape built a mesh";
    } catch (const std::invalid_argument& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("Teapot"), std::string::npos) << what;
        EXPECT_NE(what.find("Odd"), std::string::npos) << what;
    }
}

TEST(MeshFilter, NoShapeMeansNoMeshUntilCodeSetsOne) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [{"name": "Empty", "components": {"MeshFilter": {}}}]})");
    auto* f = w.Get<MeshFilter>("/Empty");
    // An empty shape gives null and does not throw, so callers have to check the pointer.
    EXPECT_EQ(f->mesh(), nullptr);
    f->SetMesh(std::make_shared<engine::Mesh>(engine::Mesh::Quad()));
    ASSERT_NE(f->mesh(), nullptr);
    EXPECT_EQ(f->mesh()->vertexCount(), 4);
}

TEST(MeshFilter, WrongFieldTypeIsASceneError) {
    pourpaw::test::TestWorld w;
    EXPECT_THROW(w.LoadText(R"({"objects": [{"name": "X", "components": {"MeshFilter": {"radius": "big"}}}]})"),
                 engine::SceneLoadError);
}

}  // namespace
