// The name tables of the OpenGL module's enumerations, in the module's declaration order.
#include "API/OpenGL/OpenGLEnums.h"

namespace OpenGL {

// In this table and those below, a name's position has to match its enumerator's, so adding or
// moving one means the same change in the enumeration.
const QEN::StringArray EnumNames_VRSystem { "OpenXR", "OpenVR" };
const QEN::StringArray EnumNames_Texture { "TEXTURE0", "TEXTURE1", "TEXTURE2", "TEXTURE3", "TEXTURE4", "TEXTURE5",
    "TEXTURE6", "TEXTURE7" };
// The six cube faces start at position 2 and keep OpenGL's own face order, positive before
// negative on X, Y and Z.
const QEN::StringArray EnumNames_Target { "TEXTURE_2D", "TEXTURE_CUBE_MAP", "TEXTURE_CUBE_MAP_POSITIVE_X",
    "TEXTURE_CUBE_MAP_NEGATIVE_X", "TEXTURE_CUBE_MAP_POSITIVE_Y", "TEXTURE_CUBE_MAP_NEGATIVE_Y",
    "TEXTURE_CUBE_MAP_POSITIVE_Z", "TEXTURE_CUBE_MAP_NEGATIVE_Z" };
const QEN::StringArray EnumNames_Factor { "ZERO", "ONE", "SRC_COLOR", "ONE_MINUS_SRC_COLOR", "DST_COLOR",
    "ONE_MINUS_DST_COLOR", "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA", "DST_ALPHA", "ONE_MINUS_DST_ALPHA", "CONSTANT_COLOR",
    "ONE_MINUS_CONSTANT_COLOR", "CONSTANT_ALPHA", "ONE_MINUS_CONSTANT_ALPHA", "SRC_ALPHA_SATURATE" };
const QEN::StringArray EnumNames_Format { "RED", "RED_INTEGER", "RG", "RG_INTEGER", "RGB", "RGB_INTEGER", "RGBA",
    "RGBA_INTEGER", "DEPTH_COMPONENT", "DEPTH_STENCIL", "LUMINANCE_ALPHA", "LUMINANCE", "ALPHA" };
// The order is that of OpenGL's constants, which run from 0x0200: GREATER, at position 4, is
// 0x0204.
const QEN::StringArray EnumNames_Func { "NEVER", "LESS", "EQUAL", "LEQUAL", "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS" };
// Positions are not OpenGL's values here: TRIANGLES is at 6, while GL_TRIANGLES is 4.
const QEN::StringArray EnumNames_Mode { "POINTS", "LINE_STRIP", "LINE_LOOP", "LINES", "TRIANGLE_STRIP", "TRIANGLE_FAN",
    "TRIANGLES" };
const QEN::StringArray EnumNames_Type { "BYTE", "UNSIGNED_BYTE", "SHORT", "UNSIGNED_SHORT", "UNSIGNED_SHORT_5_6_5",
    "UNSIGNED_SHORT_4_4_4_4", "UNSIGNED_SHORT_5_5_5_1", "FIXED", "FLOAT", "INT", "UNSIGNED_INT" };
const QEN::StringArray EnumNames_Cap { "BLEND", "CULL_FACE", "DEPTH_TEST", "DITHER", "POLYGON_OFFSET_FILL",
    "SAMPLE_ALPHA_TO_COVERAGE", "SAMPLE_COVERAGE", "SCISSOR_TEST", "STENCIL_TEST" };
const QEN::StringArray EnumNames_CullMode { "FRONT", "BACK", "FRONT_AND_BACK" };
// CCW comes first, the reverse of OpenGL's numbering, where GL_CW is 0x0900 and GL_CCW 0x0901.
const QEN::StringArray EnumNames_FrontFaceMode { "CCW", "CW" };
// INVALID_FRAMEBUFFER_OPERATION stands before OUT_OF_MEMORY, though its OpenGL value is the
// higher, so a position cannot be had by subtracting from the error code.
const QEN::StringArray EnumNames_Error { "NO_ERROR", "INVALID_ENUM", "INVALID_VALUE", "INVALID_OPERATION",
    "INVALID_FRAMEBUFFER_OPERATION", "OUT_OF_MEMORY" };
// Program and shader queries share this table: names such as LINK_STATUS apply to programs, the
// last three to shaders, and DELETE_STATUS and INFO_LOG_LENGTH to both.
const QEN::StringArray EnumNames_ObjectParam { "DELETE_STATUS", "LINK_STATUS", "VALIDATE_STATUS", "INFO_LOG_LENGTH",
    "ATTACHED_SHADERS", "ACTIVE_ATTRIBUTES", "ACTIVE_ATTRIBUTE_MAX_LENGTH", "ACTIVE_UNIFORMS",
    "ACTIVE_UNIFORM_MAX_LENGTH", "SHADER_TYPE", "COMPILE_STATUS", "SHADER_SOURCE_LENGTH" };
const QEN::StringArray EnumNames_TexParameter { "TEXTURE_MIN_FILTER", "TEXTURE_MAG_FILTER", "TEXTURE_WRAP_S",
    "TEXTURE_WRAP_T" };
// OpenGL takes only the first two for TEXTURE_MAG_FILTER; the mipmap names are for minifying.
const QEN::StringArray EnumNames_TexParameterFilter { "NEAREST", "LINEAR", "NEAREST_MIPMAP_NEAREST",
    "LINEAR_MIPMAP_NEAREST", "NEAREST_MIPMAP_LINEAR", "LINEAR_MIPMAP_LINEAR" };
const QEN::StringArray EnumNames_TexParameterWrap { "CLAMP_TO_EDGE", "MIRRORED_REPEAT", "REPEAT" };
const QEN::StringArray EnumNames_ShaderType { "VERTEX_SHADER", "FRAGMENT_SHADER" };
const QEN::StringArray EnumNames_Test { "KEEP", "ZERO", "REPLACE", "INCR", "INCR_WRAP", "DECR", "DECR_WRAP", "INVERT" };
// The positions 0, 1 and 2 are not the bit masks: GL_COLOR_BUFFER_BIT, for one, is 0x4000.
const QEN::StringArray EnumNames_ClearFlags { "COLOR_BUFFER_BIT", "DEPTH_BUFFER_BIT", "STENCIL_BUFFER_BIT" };
const QEN::StringArray EnumNames_VRJoint { "Head", "EyeLeft", "EyeRight", "HandLeft", "HandRight" };
// Unlike the tables above, this one is a static member of RendererEnums, so its definition needs
// the class name.
const QEN::StringArray RendererEnums::EnumNames_RenderPhase { "Draw", "HitTest", "ShadowMap" };

} // namespace OpenGL
