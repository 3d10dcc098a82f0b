// Triangle meshes: positions, normals and texture coordinates that code may rewrite (the
// cat's skin switch shifts the texture coordinates of its head and tail), plus the
// procedural shapes the scenes are built from. Plain data: the renderer uploads a mesh again
// whenever its version changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine {

class Mesh {
public:
    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<Vector3>& normals() const { return _normals; }
    const std::vector<Vector2>& uv() const { return _uv; }
    // Three vertex indices per triangle, clockwise when seen from the front.
    const std::vector<std::uint32_t>& triangles() const { return _triangles; }
    int vertexCount() const { return static_cast<int>(_vertices.size()); }

    // Replacing the positions drops normals and coordinates of a different length.
    void SetVertices(std::vector<Vector3> v);
    // These throw std::invalid_argument unless there is exactly one entry per vertex.
    void SetNormals(std::vector<Vector3> n);
    void SetUv(std::vector<Vector2> uv);
    // Throws std::invalid_argument unless the count is a multiple of 3 and every index is
    // below the vertex count.
    void SetTriangles(std::vector<std::uint32_t> t);
    // Area-weighted vertex normals from the triangles.
    void RecalculateNormals();
    void Clear();

    // Changes with every edit, and no two edits anywhere share a value, so the renderer can
    // tell by it alone whether what it uploaded is still this mesh's content.
    std::uint64_t version() const { return _version; }

    // Procedural shapes, centred on the origin, 1 unit across unless stated.
    static Mesh Quad();                                      // 1 × 1 in the xy plane, facing −z
    static Mesh Box(Vector3 size = Vector3::one());
    static Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);  // along y
    // A cylinder with half-sphere ends; height counts the ends.
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
    // A ring in the xz plane around y.
    static Mesh Torus(float radius = 0.5f, float tubeRadius = 0.15f, int segments = 32, int tubeSegments = 16);

private:
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uv;
    std::vector<std::uint32_t> _triangles;
    std::uint64_t _version = 0;
};

}  // namespace engine
