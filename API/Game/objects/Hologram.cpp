/*
 * Measures, draws, compares and stores an object shown through its HologramParameters. The
 * specular tint, the layer colour and the model live in a separate block that exists only once it
 * is needed; the setters and Serialize take care not to create it for default values. Readers
 * without a block fall back on one shared set of defaults. Func_DrawProcess enters the object in
 * the scene's render entries, and Func_Draw has the parameters draw the mesh with the object's
 * matrix, scale and colours.
 */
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

// One instance serves every hologram without a block, so it is lent only as const: a write to it
// would change them all.
const Hologram::SeldomMembers& Hologram::NoSeldom()
{
    static const SeldomMembers none;
    return none;
}

void Hologram::Set_TintSpecular(const Root::ColorHDR& color)
{
    // Setting the default on a hologram without a block does nothing. Once the block exists the
    // default must be written too, or the old colour would stay: after red, setting (0, 0, 0, 1)
    // overwrites the red.
    if (m_seldom || !(color == NoSeldom().tintSpecular))
        Seldom().tintSpecular = color;
}

void Hologram::Set_LayerColor(const Root::ColorHDR& color)
{
    if (m_seldom || !(color == NoSeldom().layerColor))
        Seldom().layerColor = color;
}

void Hologram::Set_Model(const QEN::WeakPtr<Root::Model>& model)
{
    // An expired handle counts as no model and creates no block; with a block present it replaces
    // the former model.
    if (m_seldom || model.lock())
        Seldom().model = model;
}

Root::Box& Hologram::Get_BoundingBox()
{
    // One non-zero side is enough to count as computed, so a later change of Scale does not alter
    // the box until it is emptied.
    const Root::Vector3 size = BoundingBox.Get_Size();
    if (size.X != 0 || size.Y != 0 || size.Z != 0)
        return BoundingBox;
    QEN::StrongPtr<Root::Model> model = Parameters.Func_GetHologram();
    QEN::StrongPtr<OpenGL::RFModel> format = ModelFormatOf(model);
    // The box stays empty here, so the next call tries again.
    if (!format)
        return BoundingBox;
    // The same turn and axis order as the drawing of the mesh.
    static const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    // The mesh's axes are ordered differently from the object's: a Scale of (2, 3, 4) is passed as
    // (4, 2, 3).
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
    // Leaves before the renderer's state is touched, so a hologram without shadows costs the
    // shadow pass almost nothing.
    if (renderer.CurrentPhase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap && !shadows)
        return;
    // The world matrix is handed to the set, which gives it to the renderer after its draw: nothing before reads it
    // from the renderer.
    const Root::Matrix4x4& world = Get_MatrixWorld();
    DrawPreWith(renderer);
    // The object's Scale is a separate argument of DrawForObject; the parameters' own scale is set
    // to one and remains so after the draw.
    Parameters.Scale = Root::Vector3(1, 1, 1);
    renderer.CurrentSpriteTrack = 0;
    Parameters.DrawForObject(
        renderer, world, context, Scale, Time, TintColor, TintSpecularOrDefault(), LayerColorOrDefault(), Image);
}

// Compared through the defaulting readers, so a hologram without a block equals one whose block
// holds only defaults. An expired image equals an empty one, as both lock to null.
bool Hologram::operator==(const Hologram& other) const
{
    return Object::operator==(other) && TintColor == other.TintColor
        && TintSpecularOrDefault() == other.TintSpecularOrDefault()
        && LayerColorOrDefault() == other.LayerColorOrDefault() && Parameters == other.Parameters
        && Image.lock().Ptr() == other.Image.lock().Ptr() && Get_Model().lock().Ptr() == other.Get_Model().lock().Ptr()
        && BoundingBox == other.BoundingBox;
}

void Hologram::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    const Root::ColorHDR black { 0, 0, 0, 1 };
    serial->SerializeMember("TintColor", &TintColor, &white);
    // Through copies: a hologram keeps no block of its own until one of its members differs from its default.
    Root::ColorHDR specular = TintSpecularOrDefault();
    serial->SerializeMember("TintSpecular", &specular, &black);
    Root::ColorHDR layer = LayerColorOrDefault();
    serial->SerializeMember("LayerColor", &layer, &white);
    if (!serial->IsWriting()) {
        // Compared with the current value, not the default: reading a default over a changed
        // colour still resets it.
        if (!(specular == TintSpecularOrDefault()))
            Set_TintSpecular(specular);
        if (!(layer == LayerColorOrDefault()))
            Set_LayerColor(layer);
    }
    QEN::WeakPtr<QEN::Abstract> image = Image.lock();
    serial->SerializeResource("Image", &image, Root::NodeOf(Root::Image::sType), String(), nullptr, false);
    QEN::WeakPtr<QEN::Abstract> model = Get_Model().lock();
    serial->SerializeResource("Model", &model, Root::NodeOf(Root::Model::sType), String(), nullptr, false);
    if (!serial->IsWriting()) {
        Image = CastTo<Root::Image>(image.lock());
        // When no model was read, this clears a former one and creates no block.
        Set_Model(CastTo<Root::Model>(model.lock()));
    }
    const HologramParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    Object::Serialize(serial);
}

} // namespace Game
