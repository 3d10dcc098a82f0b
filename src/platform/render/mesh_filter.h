// The mesh of a scene object. Scene content names a procedural shape and its sizes; code may
// replace the mesh or rewrite its coordinates. Each filter owns its own mesh, so rewriting
// one object's texture coordinates leaves every other object alone.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/render/mesh.h"

namespace engine {

template <class T>
class TypeBuilder;

class MeshFilter : public Component {
public:
    // "Quad", "Box", "Sphere", "Cylinder", "Capsule", "Torus", or "" for none (code sets one).
    std::string shape;
    Vector3 size = Vector3::one();  // Box: the edges; Quad: x and y
    float radius = 0.5f;            // Sphere, Cylinder, Capsule, Torus (ring radius)
    float height = 2.0f;            // Cylinder, Capsule
    float tubeRadius = 0.15f;       // Torus
    int segments = 24;              // around the axis
    // Applied to the shape's 0 … 1 texture coordinates: a part of an atlas (the cat's head
    // takes one cell of a 2 × 4 grid: scale [0.5, 0.25], offset [0, 0.75]).
    Vector2 uvScale = Vector2::one();
    Vector2 uvOffset = Vector2::zero();

    // The mesh, built from the shape on first use; null without a shape or mesh.
    // Throws std::invalid_argument naming the object when the shape is unknown.
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    static void Describe(TypeBuilder<MeshFilter>& t);

    // The procedural mesh for the fields above; throws std::invalid_argument on an unknown
    // shape name.
    Mesh BuildShape() const;

private:
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace engine
