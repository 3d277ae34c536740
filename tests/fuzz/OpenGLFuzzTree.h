// The tree the OpenGL targets read into: the Root, GUI and OpenGL descriptions bound in the start-up's order, a
// running system at 96 dpi and the format prototypes the resource conversions go through.
#pragma once

#include "FuzzSupport.h"

#include "API/GUI/GUIModule.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace QENFuzz {

inline void UseOpenGLTree()
{
    if (QEN::gAPI)
        return;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::Dpi = 96;
    UseModuleTree({ { "API/GUI/GUI.xml", GUI::RegisterTypes, GUI::RegisterMembers },
        { "API/OpenGL/OpenGL.xml", OpenGL::RegisterTypes, OpenGL::RegisterMembers } });
    Root::MakeFormatPrototypes();
}

namespace detail {

inline void UseFormat(Root::ResourceFormat& format)
{
    if (auto* model = dynamic_cast<OpenGL::RFModel*>(&format)) {
        model->Func_Initialize();
        model->Get_BoundingBox();
    } else if (auto* font = dynamic_cast<OpenGL::RFFreeTypeFont*>(&format)) {
        for (int32_t character : { 0, 65, 233, -1 })
            font->FindGlyph(character);
    }
    QEN::StrongPtr<QEN::Abstract> copy = format.AbstractClone();
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(format.GetType(false));
    if (copy && type && type->Get_EqualFunction())
        type->Get_EqualFunction()(&format, copy.Ptr());
}

} // namespace detail

// What the player derives from a format it read or imported (bone table, bounding box, glyph look-ups), a copy
// compared with it, and the object stored again.
inline void UseOpenGLObject(const QEN::StrongPtr<QEN::Abstract>& object, StoreAgain how)
{
    if (!object)
        return;
    if (auto* resource = dynamic_cast<Root::Resource*>(object.Ptr())) {
        for (const QEN::StrongPtr<Root::ResourceFormat>& format : resource->Formats)
            if (format)
                detail::UseFormat(*format);
    } else if (auto* format = dynamic_cast<Root::ResourceFormat*>(object.Ptr())) {
        detail::UseFormat(*format);
    }
    Store(*object, how);
}

} // namespace QENFuzz
