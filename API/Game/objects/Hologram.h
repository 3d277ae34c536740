// Game::Hologram: a scene object that shows an image, or a model, as a hologram mesh built from its parameters.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Root/resources/Image.h"
#include "API/Root/values/ColorHDR.h"
#include "Base/DeepCopyPtr.h"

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
    Root::ColorHDR& Get_TintSpecular() { return Seldom().tintSpecular; }
    // The specular tint above, the layer colour and the model are kept apart (see SeldomMembers): a getter that lends
    // a colour makes the block; the OrDefault readers and the setters of the default make none.
    const Root::ColorHDR& TintSpecularOrDefault() const { return SeldomOrNone().tintSpecular; }
    void Set_TintSpecular(const Root::ColorHDR& color);
    Root::ColorHDR& Get_LayerColor() { return Seldom().layerColor; }
    const Root::ColorHDR& LayerColorOrDefault() const { return SeldomOrNone().layerColor; }
    void Set_LayerColor(const Root::ColorHDR& color);
    QEN::WeakPtr<Root::Model> Get_Model() const { return SeldomOrNone().model; }
    void Set_Model(const QEN::WeakPtr<Root::Model>& model);
    QEN::WeakPtr<Root::Image> Image;
    HologramParameters Parameters;

protected:
    Hologram() = default;
    Hologram(const Hologram& other) = default;

private:
    // What most holograms keep at its default (a shower of thousands sets only the tint), apart: null until a member
    // is set to another value or lent. A copy of the hologram copies it.
    struct SeldomMembers {
        Root::ColorHDR tintSpecular { 0, 0, 0, 1 };
        Root::ColorHDR layerColor { 1, 1, 1, 1 };
        QEN::WeakPtr<Root::Model> model;
    };
    QEN::DeepCopyPtr<SeldomMembers> m_seldom;
    SeldomMembers& Seldom() { return m_seldom.Make(); }
    static const SeldomMembers& NoSeldom();
    const SeldomMembers& SeldomOrNone() const { return m_seldom ? *m_seldom : NoSeldom(); }
};

} // namespace Game
