// Names of the Root value types that OpenGL arrays hold, for the checked arrays' messages.
#pragma once

#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/TypeName.h"

QEN_READABLE_TYPE_NAME(Root::Vector3, "class Root::Vector3")
QEN_READABLE_TYPE_NAME(Root::Vector4, "class Root::Vector4")
QEN_READABLE_TYPE_NAME(Root::Matrix4x4, "class Root::Matrix4x4")
