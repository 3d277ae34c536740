// What DrawBodies draws, and an optional filter of the bodies drawn.
#pragma once

namespace Support::Jolt {

class Body;

class BodyManager {
public:
    enum class EShapeColor {
        InstanceColor, // a colour per body
        MotionTypeColor, // static grey, kinematic green, dynamic a colour per body, sensors yellow
    };

    // Only the shape settings are honoured; the other drawings are not made by this layer.
    struct DrawSettings {
        bool mDrawGetSupportFunction = false;
        bool mDrawSupportDirection = false;
        bool mDrawGetSupportingFace = false;
        bool mDrawShape = true;
        bool mDrawShapeWireframe = false;
        EShapeColor mDrawShapeColor = EShapeColor::MotionTypeColor;
        bool mDrawBoundingBox = false;
        bool mDrawCenterOfMassTransform = false;
        bool mDrawWorldTransform = false;
        bool mDrawVelocity = false;
        bool mDrawMassAndInertia = false;
        bool mDrawSleepStats = false;
    };
};

class BodyDrawFilter {
public:
    virtual ~BodyDrawFilter() = default;
    virtual bool ShouldDraw(const Body& body) const { return true; }
};

} // namespace Support::Jolt
