// Game::Camera: the settings a view looks at a scene with, and where the view's last draw placed the eye.
#pragma once

#include "API/Game/objects/Object.h"

namespace Game {

class Camera : public Object {
    QEN_OBJECT(Camera)

public:
    static QEN::StrongPtr<Camera> Func__New();
    // One entry per virtual-reality joint in each output array.
    void Constructor();
    ~Camera() override = default;
    Camera& operator=(const Camera& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Camera& other) const;

    // A GUI canvas clearing mode; None by default.
    int32_t Clearing = 3;
    Root::ColorHDR BackgroundColor { 0, 0, 0, 0 };
    Enum_CameraProjection Projection = Enum_CameraProjection::E_Orthogonal;
    float FieldOfView = 1.570796f;
    float RangeNear = 32.0f;
    float RangeFar = 8192.0f;
    Root::Vector3 TargetOffset;
    float Distance = 600.0f;
    bool VRForcePerspective = false;
    bool VRClampOrientation = true;
    // Written by the view's draw; never stored.
    Root::Vector3 VectorSource;
    Root::Vector3 VectorDestination;
    Root::Vector3 VectorForward;
    Root::Vector3 VectorUp;
    QEN::Array<Root::Vector3> VectorVRPositions;
    QEN::Array<Root::Vector4> VectorVROrientations;

protected:
    Camera();
    Camera(const Camera& other) = default;
};

} // namespace Game
