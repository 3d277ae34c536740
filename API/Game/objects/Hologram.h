// Game::Hologram: a scene object that shows an image, or a model, as a hologram mesh built from its parameters.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/ColorHDR.h"

namespace Game {

class Hologram : public Object {
    QEN_OBJECT(Hologram)

public:
    static QEN::StrongPtr<Hologram> Func__New();
    ~Hologram() override = default;
    Hologram& operator=(const Hologram& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // The mesh's box at the object's scale, computed once while the box is empty.
    Root::Box& Get_BoundingBox() override;
    // One entry at the projected depth of the hologram's position, then the children.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;
    // The image on the parameters' mesh at the object's world matrix and scale; in the shadow-map pass only when the
    // parameters cast shadows.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;
    void ForgetDrawMemos() override { Parameters.ForgetDrawMemos(); }

    bool operator==(const Hologram& other) const;

    Root::ColorHDR TintColor { 1, 1, 1, 1 };
    Root::ColorHDR TintSpecular { 0, 0, 0, 1 };
    Root::ColorHDR LayerColor { 1, 1, 1, 1 };
    QEN::WeakPtr<Root::Image> Image;
    HologramParameters Parameters;
    // After the parameters: a draw reads the members above and not this one.
    QEN::WeakPtr<Root::Model> Model;

protected:
    Hologram() = default;
    Hologram(const Hologram& other) = default;
};

} // namespace Game
