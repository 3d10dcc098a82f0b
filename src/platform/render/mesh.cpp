/*
 * Holds editable triangle meshes and generates the procedural shapes. The setters check their
 * input against the current vertex count before storing it, so positions go in first, and a
 * rejected call leaves the mesh and its version as they were. The shape functions map grid
 * coordinates u, v to a position and normal; Builder turns these into indexed triangles, fixes
 * their winding and hands the arrays to the same setters.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// One atomic counter serves all meshes, so edits on different threads still get distinct numbers.
// The first edit gets 1; 0 means a mesh never edited.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

void Mesh::SetVertices(std::vector<Vector3> v) {
    _vertices = std::move(v);
    // With an equal count the old normals and coordinates stay, so moving vertices keeps the
    // texture mapping; the normals describe the old shape until set or recalculated.
    if (_normals.size() != _vertices.size()) _normals.clear();
    if (_uv.size() != _vertices.size()) _uv.clear();
    _version = NextVersion();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    if (n.size() != _vertices.size())
        throw std::invalid_argument("Mesh::SetNormals: " + std::to_string(n.size()) + " normals for " +
                                    std::to_string(_vertices.size()) + " vertices");
    _normals = std::move(n);
    _version = NextVersion();
}

void Mesh::SetUv(std::vector<Vector2> uv) {
    if (uv.size() != _vertices.size())
        throw std::invalid_argument("Mesh::SetUv: " + std::to_string(uv.size()) + " texture coordinates for " +
                                    std::to_string(_vertices.size()) + " vertices");
    _uv = std::move(uv);
    _version = NextVersion();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> t) {
    if (t.size() % 3 != 0)
        throw std::invalid_argument("Mesh::SetTriangles: " + std::to_string(t.size()) +
                                    " indices is not a whole number of triangles");
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] >= _vertices.size())
            throw std::invalid_argument("Mesh::SetTriangles: index " + std::to_string(i) + " is " +
                                        std::to_string(t[i]) + ", but there are " +
                                        std::to_string(_vertices.size()) + " vertices");
    _triangles = std::move(t);
    _version = NextVersion();
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(_vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < _triangles.size(); i += 3) {
        std::uint32_t a = _triangles[i], b = _triangles[i + 1], c = _triangles[i + 2];
        // Clockwise from the front: (b − a) × (c − a) points out, its length twice the area.
        Vector3 f = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
        // Adding the unnormalised cross product weights each face by its area: a triangle of area
        // 2 adds a vector of length 4, one of area 0.5 adds length 1.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    // A vertex that no triangle uses, or whose faces cancel out, has a zero sum and so no
    // direction; it gets up.
    for (Vector3& v : n) v = v.sqrMagnitude() > 0 ? v.normalized() : Vector3::up();
    _normals = std::move(n);
    _version = NextVersion();
}

void Mesh::Clear() {
    _vertices.clear();
    _normals.clear();
    _uv.clear();
    _triangles.clear();
    _version = NextVersion();
}

namespace {

// Collects vertices and triangles; every triangle is wound so that it faces the way its
// vertex normals point.
struct Builder {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> tri;

    std::uint32_t Add(Vector3 p, Vector3 n, Vector2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<std::uint32_t>(pos.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Vector3 f = Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
        // Where a grid row shrinks to a point, two corners of a quad coincide and one of its
        // triangles has no area; the other is kept.
        if (f.sqrMagnitude() < 1e-14f) return;  // collapsed at a pole
        // A cross product pointing against the summed normals means the corners run the wrong way
        // round; swapping two reverses them, so callers may pass either direction.
        if (Vector3::Dot(f, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
        tri.insert(tri.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {  // a b c d around
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A (cols + 1) × (rows + 1) grid of vertices from f(u, v) → {position, normal}.
    template <class F>
    void Grid(int cols, int rows, F f, Vector2 uv0 = {0, 0}, Vector2 uv1 = {1, 1}) {
        std::uint32_t base = static_cast<std::uint32_t>(pos.size());
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                // The last column gets its own vertices at u = 1: on a closed shape they share
                // positions with column 0 but need other texture coordinates at the seam.
                float u = static_cast<float>(i) / cols, v = static_cast<float>(j) / rows;
                auto [p, n] = f(u, v);
                Add(p, n, {uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v});
            }
        auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (cols + 1) + i); };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
    Mesh Build() {
        Mesh m;
        m.SetVertices(std::move(pos));
        m.SetNormals(std::move(nrm));
        m.SetUv(std::move(uv));
        m.SetTriangles(std::move(tri));
        return m;
    }
};

struct PN {
    Vector3 p, n;
};

// A point on the unit circle in the xz plane: u = 0 (and 1) at −z, u = 0.5 at +z, the
// front of a part, so a face painted in the middle of a texture looks forward.
Vector3 Around(float u) {
    float a = u * 2 * Mathf::PI;
    return {Mathf::Sin(a - Mathf::PI), 0, Mathf::Cos(a - Mathf::PI)};
}

void Disc(Builder& b, float y, float radius, float ny, int segments) {
    // The disc has its own vertices with the flat normal ny, so it meets a cylinder's side in a
    // hard edge.
    std::uint32_t c = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        Vector3 d = Around(static_cast<float>(i) / segments);
        std::uint32_t v = b.Add({d.x * radius, y, d.z * radius}, {0, ny, 0}, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
        if (i > 0) b.Triangle(c, v - 1, v);
    }
}

int AtLeast(int n, int min) { return n < min ? min : n; }

}  // namespace

Mesh Mesh::Quad() {
    Builder b;
    b.Grid(1, 1, [](float u, float v) { return PN{{u - 0.5f, v - 0.5f, 0}, {0, 0, -1}}; });
    return b.Build();
}

Mesh Mesh::Box(Vector3 size) {
    Builder b;
    Vector3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes (u to the right, v up, seen from outside).
    const Vector3 faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& f : faces) {
        Vector3 n = f[0], du = f[1], dv = f[2];
        b.Grid(1, 1, [&](float u, float v) {
            // u and v of 0 or 1 become −1 or +1 along the face's axes, a corner of a cube from −1
            // to 1; h then stretches it. For size (2, 4, 6), corner (1, 1, 1) lands at (1, 2, 3).
            Vector3 p = n + du * (u * 2 - 1) + dv * (v * 2 - 1);
            return PN{Vector3::Scale(p, h), n};
        });
    }
    return b.Build();
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
    Builder b;
    segments = AtLeast(segments, 3);
    // With a single ring both rows would be poles and every triangle would collapse.
    rings = AtLeast(rings, 2);
    b.Grid(segments, rings, [radius](float u, float v) {
        float lat = (v - 0.5f) * Mathf::PI;
        Vector3 d = Around(u) * Mathf::Cos(lat) + Vector3(0, Mathf::Sin(lat), 0);
        return PN{d * radius, d};
    });
    return b.Build();
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
    Builder b;
    segments = AtLeast(segments, 3);
    float h = height * 0.5f;
    b.Grid(segments, 1, [=](float u, float v) {
        Vector3 d = Around(u);
        return PN{d * radius + Vector3(0, -h + v * height, 0), d};
    });
    Disc(b, h, radius, 1, segments);
    Disc(b, -h, radius, -1, segments);
    return b.Build();
}

Mesh Mesh::Capsule(float radius, float height, int segments, int rings) {
    Builder b;
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    // Half the straight part: radius 0.5 and height 2 give 0.5. A height below 2 * radius gives 0,
    // which leaves a sphere.
    float body = std::max(0.0f, height - 2 * radius) * 0.5f;
    // One grid from the bottom pole to the top pole: lower cap, straight side, upper cap.
    int rows = 2 * rings + 1;
    b.Grid(segments, rows, [=](float u, float v) {
        int row = static_cast<int>(std::lround(v * rows));
        float lat;
        float y;
        // With 8 rings, rows 0 to 8 form the lower cap and 9 to 17 the upper. Rows 8 and 9 both
        // lie at latitude 0, at −body and +body, so the quads between them are the straight side.
        if (row <= rings) {
            lat = -Mathf::PI / 2 + (Mathf::PI / 2) * row / rings;
            y = -body;
        } else {
            lat = (Mathf::PI / 2) * (row - rings - 1) / rings;
            y = body;
        }
        Vector3 d = Around(u) * Mathf::Cos(lat) + Vector3(0, Mathf::Sin(lat), 0);
        return PN{d * radius + Vector3(0, y, 0), d};
    });
    return b.Build();
}

Mesh Mesh::Torus(float radius, float tubeRadius, int segments, int tubeSegments) {
    Builder b;
    segments = AtLeast(segments, 3);
    tubeSegments = AtLeast(tubeSegments, 3);
    b.Grid(segments, tubeSegments, [=](float u, float v) {
        Vector3 d = Around(u);
        float a = v * 2 * Mathf::PI;
        // The tube's circle lies in the plane of d and y: v = 0 is its outermost point, v = 0.5
        // its innermost.
        Vector3 n = d * Mathf::Cos(a) + Vector3(0, Mathf::Sin(a), 0);
        return PN{d * radius + n * tubeRadius, n};
    });
    return b.Build();
}

}  // namespace engine
