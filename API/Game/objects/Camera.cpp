/*
 * Creates, copies, compares and stores cameras. Constructor gives the two virtual-reality arrays
 * their length, taken from the joint enum's name table. Serialize handles the settings and then
 * the base object, leaving out the vectors and arrays that a draw fills in. Equality does include
 * those outputs, so two cameras with the same settings can still be unequal after one of them was
 * drawn.
 */
#include "API/Game/objects/Camera.h"

#include "API/Game/GameTypes.h"
#include "Base/Serial.h"
#include "GUI/GUIEnums.gen.h"
#include "OpenGL/OpenGLEnums.gen.h"

namespace Game {

Camera::Camera()
{
    // A camera is not a physics body.
    ClearPhysicsProperties();
}

QEN::StrongPtr<Camera> Camera::Func__New()
{
    return NewObject<Camera>();
}

void Camera::Constructor()
{
    Object::Constructor();
    // Both arrays get the same length, so an index valid in one is valid in the other. Joints
    // start at the default position with the identity rotation (0, 0, 0, 1).
    const size_t joints = OpenGL::EnumNames_VRJoint.size();
    VectorVRPositions.assign(joints, Root::Vector3());
    VectorVROrientations.assign(joints, Root::Vector4(0, 0, 0, 1));
}

QEN::StrongPtr<QEN::Abstract> Camera::AbstractClone() const
{
    QEN::StrongPtr<Camera> copy = QEN::NewPtr<Camera>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Camera::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Camera::operator==(const Camera& other) const
{
    return Object::operator==(other) && Clearing == other.Clearing && BackgroundColor == other.BackgroundColor
        && Projection == other.Projection && FieldOfView == other.FieldOfView && RangeNear == other.RangeNear
        && RangeFar == other.RangeFar && TargetOffset == other.TargetOffset && Distance == other.Distance
        && VRForcePerspective == other.VRForcePerspective && VRClampOrientation == other.VRClampOrientation
        && VectorSource == other.VectorSource && VectorDestination == other.VectorDestination
        && VectorForward == other.VectorForward && VectorUp == other.VectorUp
        && VectorVRPositions == other.VectorVRPositions && VectorVROrientations == other.VectorVROrientations
        && BoundingBox == other.BoundingBox;
}

void Camera::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The fallback is named through the enum, while the header initialises the field with a
    // literal 3.
    serial->Serialize("Clearing", GUI::EnumNames_CanvasClearing, &Clearing, int32_t(GUI::Enum_CanvasClearing::E_None));
    const Root::ColorHDR clear { 0, 0, 0, 0 };
    serial->SerializeMember("BackgroundColor", &BackgroundColor, &clear);
    // Projection is a scoped enum and the serializer fills an int32_t, so the value goes through a
    // local. The assignment back runs on writing as well as on reading.
    int32_t projection = int32_t(Projection);
    serial->Serialize(
        "Projection", EnumNames_CameraProjection, &projection, int32_t(Enum_CameraProjection::E_Orthogonal));
    Projection = Enum_CameraProjection(projection);
    serial->Serialize("FieldOfView", &FieldOfView, 1.570796f);
    serial->Serialize("RangeNear", &RangeNear, 32.0f);
    serial->Serialize("RangeFar", &RangeFar, 8192.0f);
    const Root::Vector3 zero;
    serial->SerializeMember("TargetOffset", &TargetOffset, &zero);
    serial->Serialize("Distance", &Distance, 600.0f);
    serial->Serialize("VRForcePerspective", &VRForcePerspective, false);
    serial->Serialize("VRClampOrientation", &VRClampOrientation, true);
    Object::Serialize(serial);
}

} // namespace Game
