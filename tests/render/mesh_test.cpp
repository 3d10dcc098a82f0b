#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

// The volume enclosed by a closed mesh whose triangles face outward (divergence theorem).
// A triangle wound the wrong way or a missing face shows up as a wrong volume.
double SignedVolume(const Mesh& m) {
    double v = 0;
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
        // Clockwise from the front: (b − a) × (c − a) points out.
        Vector3 n = Vector3::Cross(b - a, c - a);
        v += Vector3::Dot(a, n) / 6.0;
    }
    return v;
}

struct ShapeCase {
    const char* name;
    std::function<Mesh()> make;
    double volume;  // analytic
    double tolerance;
};

class MeshShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, ClosedOutwardFacingWithOneAttributePerVertex) {
    const ShapeCase& c = GetParam();
    Mesh m = c.make();
    ASSERT_GT(m.vertexCount(), 0);
    EXPECT_EQ(m.normals().size(), m.vertices().size());
    EXPECT_EQ(m.uv().size(), m.vertices().size());
    ASSERT_EQ(m.triangles().size() % 3, 0u);
    for (std::uint32_t i : m.triangles()) ASSERT_LT(i, static_cast<std::uint32_t>(m.vertexCount()));
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    for (const Vector2& t : m.uv()) {
        EXPECT_GE(t.x, -1e-6f);
        EXPECT_LE(t.x, 1 + 1e-6f);
        EXPECT_GE(t.y, -1e-6f);
        EXPECT_LE(t.y, 1 + 1e-6f);
    }
    // Every triangle faces the way its own vertex normals point.
    const auto& p = m.vertices();
    const auto& t = m.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        Vector3 f = Vector3::Cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        Vector3 n = m.normals()[t[i]] + m.normals()[t[i + 1]] + m.normals()[t[i + 2]];
        ASSERT_GT(Vector3::Dot(f, n), 0) << c.name << " triangle " << i / 3;
    }
    if (c.volume > 0) {
        EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.tolerance) << c.name;
    }
}

constexpr double kPi = 3.14159265358979;

INSTANTIATE_TEST_SUITE_P(
    Procedural, MeshShapes,
    testing::Values(
        ShapeCase{"box", [] { return Mesh::Box({2, 1, 3}); }, 6.0, 1e-5},
        ShapeCase{"sphere", [] { return Mesh::Sphere(0.5f, 48, 32); }, 4.0 / 3 * kPi * 0.125, 0.02},
        ShapeCase{"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 64); }, kPi * 0.25 * 2, 0.01},
        ShapeCase{"capsule", [] { return Mesh::Capsule(0.5f, 2, 64, 16); },
                  kPi * 0.25 * 1 + 4.0 / 3 * kPi * 0.125, 0.02},
        ShapeCase{"torus", [] { return Mesh::Torus(1.0f, 0.25f, 64, 32); }, 2 * kPi * kPi * 1 * 0.0625, 0.02},
        // A quad is open: only the attributes and winding are checked.
        ShapeCase{"quad", [] { return Mesh::Quad(); }, 0, 0}),
    [](const testing::TestParamInfo<ShapeCase>& shape) { return std::string(shape.param.name); });

TEST(Mesh, QuadFacesMinusZAndSpansOneUnit) {
    Mesh q = Mesh::Quad();
    for (const Vector3& n : q.normals()) EXPECT_EQ(n, Vector3(0, 0, -1));
    float minX = 1, maxX = -1;
    for (const Vector3& p : q.vertices()) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    EXPECT_FLOAT_EQ(maxX - minX, 1.0f);
}

TEST(Mesh, FrontOfRoundShapesIsTheMiddleOfTheTexture) {
    // The vertex facing +z (a part's front) sits at u = 0.5, so a face painted in the
    // middle of a texture cell looks forward.
    Mesh s = Mesh::Sphere(1, 24, 16);
    int best = 0;
    for (int i = 0; i < s.vertexCount(); ++i)
        if (s.vertices()[i].z > s.vertices()[best].z) best = i;
    EXPECT_NEAR(s.uv()[best].x, 0.5f, 1e-5f);
    EXPECT_NEAR(s.uv()[best].y, 0.5f, 1.0f / 16);
}

TEST(Mesh, RejectsAttributesThatDoNotMatchTheVertices) {
    Mesh m = Mesh::Box();
    const auto before = m.uv();
    EXPECT_THROW(m.SetUv(std::vector<Vector2>(before.size() - 1)), std::invalid_argument);
    EXPECT_EQ(m.uv(), before);  // nothing lost
    EXPECT_THROW(m.SetNormals(std::vector<Vector3>(3)), std::invalid_argument);
    EXPECT_THROW(m.SetTriangles({0, 1}), std::invalid_argument);
    try {
        m.SetTriangles({0, 1, 999});
        FAIL() << "an index past the vertices was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("999"), std::string::npos) << e.what();
    }
}

TEST(Mesh, NewPositionsOfAnotherLengthDropStaleAttributes) {
    Mesh m = Mesh::Box();
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_TRUE(m.uv().empty());
    EXPECT_TRUE(m.normals().empty());
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 3u);
    // Clockwise seen from −z: the normal points at the viewer.
    EXPECT_EQ(m.normals()[0], Vector3(0, 0, -1));
}

TEST(Mesh, EveryEditGivesAVersionNoOtherMeshHas) {
    Mesh a = Mesh::Box(), b = Mesh::Box();
    std::set<std::uint64_t> seen{a.version(), b.version()};
    EXPECT_EQ(seen.size(), 2u);
    std::vector<Vector2> uv = a.uv();
    for (int i = 0; i < 3; ++i) {
        uv[0].x += 0.1f;
        a.SetUv(uv);
        EXPECT_TRUE(seen.insert(a.version()).second);
    }
    Mesh copy = a;  // same content, same version
    EXPECT_EQ(copy.version(), a.version());
}

}  // namespace
