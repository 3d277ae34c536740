// OpenGL::MeshDrawMemo: what a caller that draws the same one-mesh model again and again keeps between its draws,
// so that a draw made of the inputs of the last one takes that one's results instead of working them out again.
#pragma once

#include "API/OpenGL/ModelMeshVertex.h"
#include "API/Root/values/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Root {
class Image;
} // namespace Root

namespace OpenGL {

class ModelMesh;
class RFTexture;

// A mesh's vertices and indices as a memo took them, with what a draw asks of them: whether every index lies inside
// the vertices and every vertex colour is opaque white. Never changed once made.
struct MeshSnapshot {
    std::vector<ModelMeshVertex> vertices;
    std::vector<int16_t> indices;
    bool indicesInside = false;
    bool opaqueWhite = false;
};

// A snapshot and the mesh it was found holding.
struct HeldMesh {
    const MeshSnapshot* snapshot = nullptr;
    const ModelMesh* mesh = nullptr;
};

// Every input is compared bit for bit with the one the results were made of; any difference makes them again. The
// memo holds no handle: a mesh or run it was made for that is gone only fails the comparison.
struct MeshDrawMemo {
    // The mesh as a merged run took it: its vertices and indices (shared with the memos that took the same ones, so
    // that the many draws of one mesh compare it with one copy), the world matrix, the run's view and projection in
    // one (by number) and its layout (by key); the vertices packed in world space, without the tints each draw writes
    // afresh, and whether one of them lay outside the view volume.
    struct Packed {
        std::shared_ptr<const MeshSnapshot> mesh;
        Root::Matrix4x4 world;
        // Which clip matrix (a number the run was given for it), not the matrix itself.
        uint32_t clip = 0;
        uint64_t layout = 0;
        std::vector<float> floats;
        bool outside = false;
        bool valid = false;
        // Whether the packed vertices put one texel on each pixel under the run's pixel and texel grid of that
        // number (0: not asked).
        bool onPixels = false;
        uint32_t grid = 0;
        // Under that grid too: whether the packed mesh is a square drawn as a point sprite, its point and the way its
        // triangles wind (0 while not asked).
        int8_t winding = 0;
        bool square = false;
        float point[8] = {};
    };
    // The texture format of the diffuse image, as the caller looked it up for the draw under way: the draw's mesh
    // takes it for that image, if it is no placeholder, instead of looking it up again, and clears it.
    struct Texture {
        const Root::Image* image = nullptr;
        const RFTexture* format = nullptr;
    };
    Packed packed;
    Texture texture;
};

} // namespace OpenGL
