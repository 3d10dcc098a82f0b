/*
 * Turns the shape fields into a mesh the first time mesh() is called and keeps it. BuildShape
 * picks the generator by name, then remaps the texture coordinates; mesh() caches the result and
 * adds the object's name to an error.
 */
#include "platform/render/mesh_filter.h"

#include <stdexcept>

#include "platform/game_object.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Field("shape", &MeshFilter::shape)
        .Field("size", &MeshFilter::size)
        .Field("radius", &MeshFilter::radius)
        .Field("height", &MeshFilter::height)
        .Field("tubeRadius", &MeshFilter::tubeRadius)
        .Field("segments", &MeshFilter::segments)
        .Field("uvScale", &MeshFilter::uvScale)
        .Field("uvOffset", &MeshFilter::uvOffset);
}

Mesh MeshFilter::BuildShape() const {
    Mesh m;
    if (shape == "Quad") {
        m = Mesh::Quad();
        std::vector<Vector3> v = m.vertices();
        // Mesh::Quad() takes no size, so its unit corners are scaled here: size x = 4 turns ±0.5
        // into ±2.
        for (Vector3& p : v) p = {p.x * size.x, p.y * size.y, 0};
        std::vector<Vector3> n = m.normals();
        std::vector<Vector2> uv = m.uv();
        std::vector<std::uint32_t> tri = m.triangles();
        m.SetVertices(std::move(v));
        m.SetNormals(std::move(n));
        m.SetUv(std::move(uv));
        m.SetTriangles(std::move(tri));
    } else if (shape == "Box") {
        m = Mesh::Box(size);
    } else if (shape == "Sphere") {
        // The second count follows from segments: 24 gives 16 rings here, 8 for each capsule end
        // and 12 around a torus tube.
        m = Mesh::Sphere(radius, segments, segments * 2 / 3);
    } else if (shape == "Cylinder") {
        m = Mesh::Cylinder(radius, height, segments);
    } else if (shape == "Capsule") {
        m = Mesh::Capsule(radius, height, segments, segments / 3);
    } else if (shape == "Torus") {
        m = Mesh::Torus(radius, tubeRadius, segments, segments / 2);
    } else {
        throw std::invalid_argument("MeshFilter: unknown shape '" + shape +
                                    "' (Quad, Box, Sphere, Cylinder, Capsule or Torus)");
    }
    if (!(uvScale == Vector2::one()) || !(uvOffset == Vector2::zero())) {
        std::vector<Vector2> uv = m.uv();
        // With scale (0.5, 0.25) and offset (0, 0.75), corner (1, 1) goes to (0.5, 1).
        for (Vector2& t : uv) t = {t.x * uvScale.x + uvOffset.x, t.y * uvScale.y + uvOffset.y};
        m.SetUv(std::move(uv));
    }
    return m;
}

Mesh* MeshFilter::mesh() {
    // Once a mesh is held, later changes to the shape fields have no effect; after
    // SetMesh(nullptr) the next call builds again. A failed build stores nothing, so the next call
    // tries again.
    if (!_mesh && !shape.empty()) {
        try {
            _mesh = std::make_shared<Mesh>(BuildShape());
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string(e.what()) + " on '" +
                                        (gameObject() ? gameObject()->name : std::string("?")) + "'");
        }
    }
    return _mesh.get();
}

}  // namespace engine
