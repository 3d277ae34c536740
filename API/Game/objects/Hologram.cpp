#include "API/Game/objects/Hologram.h"

#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/Renderer.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"

namespace Game {

QEN::StrongPtr<Hologram> Hologram::Func__New()
{
    return NewObject<Hologram>();
}

QEN::StrongPtr<QEN::Abstract> Hologram::AbstractClone() const
{
    QEN::StrongPtr<Hologram> copy = QEN::NewPtr<Hologram>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Hologram::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

Root::Box& Hologram::Get_BoundingBox()
{
    const Root::Vector3 size = BoundingBox.Get_Size();
    if (size.X != 0 || size.Y != 0 || size.Z != 0)
        return BoundingBox;
    QEN::StrongPtr<Root::Model> model = Parameters.Func_GetHologram();
    QEN::StrongPtr<OpenGL::RFModel> format = ModelFormatOf(model);
    if (!format)
        return BoundingBox;
    // The same turn and axis order as the drawing of the mesh.
    static const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    const Root::Box box
        = TransformBox(ModelFormatBox(*format), Root::Vector3(), Root::Vector3(Scale.Z, Scale.X, Scale.Y), turn);
    BoundingBox.ExpandBox(box, true);
    return BoundingBox;
}

void Hologram::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    if (scene)
        AddPointRenderEntry(*scene, *this);
    // Most holograms have no children: no walk, and no copy of the scene's handle for it.
    if (!Children.empty())
        Object::Func_DrawProcess(scene);
}

void Hologram::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    OpenGL::Renderer& renderer = OpenGL::CheckedActiveGLRenderer();
    const bool shadows
        = (enum_int(Parameters.Drawing) & enum_int(HologramParameters::Enum_DrawingFlags::E_Shadow)) != 0;
    if (renderer.CurrentPhase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap && !shadows)
        return;
    // The world matrix is handed to the set, which gives it to the renderer after its draw: nothing before reads it
    // from the renderer.
    const Root::Matrix4x4& world = Get_MatrixWorld();
    DrawPreWith(renderer);
    Parameters.Scale = Root::Vector3(1, 1, 1);
    renderer.CurrentSpriteTrack = 0;
    Parameters.DrawForObject(renderer, world, context, Scale, Time, TintColor, TintSpecular, LayerColor, Image);
}

bool Hologram::operator==(const Hologram& other) const
{
    return Object::operator==(other) && TintColor == other.TintColor && TintSpecular == other.TintSpecular
        && LayerColor == other.LayerColor && Parameters == other.Parameters
        && Image.lock().Ptr() == other.Image.lock().Ptr() && Model.lock().Ptr() == other.Model.lock().Ptr()
        && BoundingBox == other.BoundingBox;
}

void Hologram::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    const Root::ColorHDR black { 0, 0, 0, 1 };
    serial->SerializeMember("TintColor", &TintColor, &white);
    serial->SerializeMember("TintSpecular", &TintSpecular, &black);
    serial->SerializeMember("LayerColor", &LayerColor, &white);
    QEN::WeakPtr<QEN::Abstract> image = Image.lock();
    serial->SerializeResource("Image", &image, Root::NodeOf(Root::Image::sType), String(), nullptr, false);
    QEN::WeakPtr<QEN::Abstract> model = Model.lock();
    serial->SerializeResource("Model", &model, Root::NodeOf(Root::Model::sType), String(), nullptr, false);
    if (!serial->IsWriting()) {
        Image = CastTo<Root::Image>(image.lock());
        Model = CastTo<Root::Model>(model.lock());
    }
    const HologramParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    Object::Serialize(serial);
}

} // namespace Game
