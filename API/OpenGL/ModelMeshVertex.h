// OpenGL::ModelMeshVertex: one vertex of a mesh. The vertex arrays go to OpenGL as they lie in memory (stride 88),
// so the layout below is fixed and pinned.
#pragma once

#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ModelMeshVertex {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    // Position.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    Root::ColorHDR Color { 1.0f, 1.0f, 1.0f, 1.0f };
    Root::ColorHDR Specular { 0.0f, 0.0f, 0.0f, 1.0f };
    // Normal.
    float NX = 0.0f;
    float NY = 0.0f;
    float NZ = 0.0f;
    // Tangent.
    float TX = 0.0f;
    float TY = 0.0f;
    float TZ = 0.0f;
    // Binormal.
    float BX = 0.0f;
    float BY = 0.0f;
    float BZ = 0.0f;
    // First texture coordinate.
    float TU0 = 0.0f;
    float TV0 = 0.0f;

    ModelMeshVertex() = default;
    // The creators without colours give an opaque white colour and an all-zero specular.
    ModelMeshVertex(const Root::Vector3& position, const Root::Vector3& normal, const Root::Vector3& tangent,
        const Root::Vector3& binormal, const Root::Vector2& texture0);
    ModelMeshVertex(float x, float y, float z, float nx, float ny, float nz, float tx, float ty, float tz, float bx,
        float by, float bz, float tu0, float tv0);
    ModelMeshVertex(const Root::Vector3& position, const Root::ColorHDR& color, const Root::ColorHDR& specular,
        const Root::Vector2& texture0);
    ModelMeshVertex(
        float x, float y, float z, const Root::ColorHDR& color, const Root::ColorHDR& specular, float tu0, float tv0);

    static ModelMeshVertex Func__New2(const Root::Vector3& position, const Root::Vector3& normal,
        const Root::Vector3& tangent = {}, const Root::Vector3& binormal = {}, const Root::Vector2& texture0 = {});
    static ModelMeshVertex Func__New3(float x, float y, float z, float nx, float ny, float nz, float tx = 0.0f,
        float ty = 0.0f, float tz = 0.0f, float bx = 0.0f, float by = 0.0f, float bz = 0.0f, float tu0 = 0.0f,
        float tv0 = 0.0f);
    static ModelMeshVertex Func__New4(const Root::Vector3& position, const Root::ColorHDR& color = { 1, 1, 1, 1 },
        const Root::ColorHDR& specular = { 0, 0, 0, 1 }, const Root::Vector2& texture0 = {});
    static ModelMeshVertex Func__New5(float x, float y, float z, const Root::ColorHDR& color = { 1, 1, 1, 1 },
        const Root::ColorHDR& specular = { 0, 0, 0, 1 }, float tu0 = 0.0f, float tv0 = 0.0f);
    static ModelMeshVertex Func__New6(const Root::Vector3& position, const Root::Vector2& texture0);
    static ModelMeshVertex Func__New7(float x, float y, float z, float tu0, float tv0);

    // Views of the floats above; they are not members of their own.
    Root::Vector3 Get_Position() const { return { X, Y, Z }; }
    void Set_Position(const Root::Vector3& value);
    Root::Vector3 Get_Normal() const { return { NX, NY, NZ }; }
    void Set_Normal(const Root::Vector3& value);
    Root::Vector3 Get_Tangent() const { return { TX, TY, TZ }; }
    void Set_Tangent(const Root::Vector3& value);
    Root::Vector3 Get_Binormal() const { return { BX, BY, BZ }; }
    void Set_Binormal(const Root::Vector3& value);
    Root::Vector2 Get_Texture0() const { return { TU0, TV0 }; }
    void Set_Texture0(const Root::Vector2& value);

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelMeshVertex& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelMeshVertex, "class OpenGL::ModelMeshVertex")
