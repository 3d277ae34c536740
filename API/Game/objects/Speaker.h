// Game::Speaker: a scene object under a type of its own, for projects to place and script.
#pragma once

#include "API/Game/objects/Object.h"

namespace Game {

class Speaker : public Object {
    QEN_OBJECT(Speaker)

public:
    static QEN::StrongPtr<Speaker> Func__New();
    ~Speaker() override = default;
    Speaker& operator=(const Speaker& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Speaker& other) const
    {
        return Object::operator==(other) && BoundingBox == other.BoundingBox;
    }

protected:
    Speaker() = default;
    Speaker(const Speaker& other) = default;
};

} // namespace Game
