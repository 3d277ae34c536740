// The enumerations of the OpenGL module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace OpenGL {

// Gives the OpenGL module its own small integers for GL's symbolic constants. Apart from the two
// flag sets, the values are dense indices from 0, which lets a name table be indexed by value
// directly. They are not GL constants: the module functions take them as integers, and converters
// such as GLCap and GLFactor turn them into what GL expects. A flag set gives each value one bit,
// so its name is found by bit number: E_OpenVR is 2, bit 1, and sits at position 1.
enum class Enum_VRSystem : enum_int {
    E_OpenXR = 1 << 0,
    E_OpenVR = 1 << 1,
};

enum class Enum_Texture : enum_int {
    E_TEXTURE0 = 0,
    E_TEXTURE1 = 1,
    E_TEXTURE2 = 2,
    E_TEXTURE3 = 3,
    E_TEXTURE4 = 4,
    E_TEXTURE5 = 5,
    E_TEXTURE6 = 6,
    E_TEXTURE7 = 7,
};

// The six cube faces follow the two bindable targets in GL's own face order, so face n has the
// value 2 + n: negative Z, face 5, is 7.
enum class Enum_Target : enum_int {
    E_TEXTURE_2D = 0,
    E_TEXTURE_CUBE_MAP = 1,
    E_TEXTURE_CUBE_MAP_POSITIVE_X = 2,
    E_TEXTURE_CUBE_MAP_NEGATIVE_X = 3,
    E_TEXTURE_CUBE_MAP_POSITIVE_Y = 4,
    E_TEXTURE_CUBE_MAP_NEGATIVE_Y = 5,
    E_TEXTURE_CUBE_MAP_POSITIVE_Z = 6,
    E_TEXTURE_CUBE_MAP_NEGATIVE_Z = 7,
};

// Only the first two values equal their GL constants; E_SRC_COLOR is 2 here but 0x0300 in GL, so a
// raw index must not reach glBlendFunc.
enum class Enum_Factor : enum_int {
    E_ZERO = 0,
    E_ONE = 1,
    E_SRC_COLOR = 2,
    E_ONE_MINUS_SRC_COLOR = 3,
    E_DST_COLOR = 4,
    E_ONE_MINUS_DST_COLOR = 5,
    E_SRC_ALPHA = 6,
    E_ONE_MINUS_SRC_ALPHA = 7,
    E_DST_ALPHA = 8,
    E_ONE_MINUS_DST_ALPHA = 9,
    E_CONSTANT_COLOR = 10,
    E_ONE_MINUS_CONSTANT_COLOR = 11,
    E_CONSTANT_ALPHA = 12,
    E_ONE_MINUS_CONSTANT_ALPHA = 13,
    E_SRC_ALPHA_SATURATE = 14,
};

// Up to 7, each integer format directly follows its normalized one: E_RGBA is 6 and E_RGBA_INTEGER
// is 7.
enum class Enum_Format : enum_int {
    E_RED = 0,
    E_RED_INTEGER = 1,
    E_RG = 2,
    E_RG_INTEGER = 3,
    E_RGB = 4,
    E_RGB_INTEGER = 5,
    E_RGBA = 6,
    E_RGBA_INTEGER = 7,
    E_DEPTH_COMPONENT = 8,
    E_DEPTH_STENCIL = 9,
    E_LUMINANCE_ALPHA = 10,
    E_LUMINANCE = 11,
    E_ALPHA = 12,
};

enum class Enum_Func : enum_int {
    E_NEVER = 0,
    E_LESS = 1,
    E_EQUAL = 2,
    E_LEQUAL = 3,
    E_GREATER = 4,
    E_NOTEQUAL = 5,
    E_GEQUAL = 6,
    E_ALWAYS = 7,
};

// The order differs from GL's although the numbers overlap, so an unconverted value draws the
// wrong primitive without an error: E_TRIANGLES is 6, which GL reads as a triangle fan.
enum class Enum_Mode : enum_int {
    E_POINTS = 0,
    E_LINE_STRIP = 1,
    E_LINE_LOOP = 2,
    E_LINES = 3,
    E_TRIANGLE_STRIP = 4,
    E_TRIANGLE_FAN = 5,
    E_TRIANGLES = 6,
};

// One list serves texture uploads, vertex attributes and element indices, yet not each value suits
// each use. The three packed types hold a whole pixel in one 16-bit unit, for example 5 + 6 + 5
// bits.
enum class Enum_Type : enum_int {
    E_BYTE = 0,
    E_UNSIGNED_BYTE = 1,
    E_SHORT = 2,
    E_UNSIGNED_SHORT = 3,
    E_UNSIGNED_SHORT_5_6_5 = 4,
    E_UNSIGNED_SHORT_4_4_4_4 = 5,
    E_UNSIGNED_SHORT_5_5_5_1 = 6,
    E_FIXED = 7,
    E_FLOAT = 8,
    E_INT = 9,
    E_UNSIGNED_INT = 10,
};

enum class Enum_Cap : enum_int {
    E_BLEND = 0,
    E_CULL_FACE = 1,
    E_DEPTH_TEST = 2,
    E_DITHER = 3,
    E_POLYGON_OFFSET_FILL = 4,
    E_SAMPLE_ALPHA_TO_COVERAGE = 5,
    E_SAMPLE_COVERAGE = 6,
    E_SCISSOR_TEST = 7,
    E_STENCIL_TEST = 8,
};

enum class Enum_CullMode : enum_int {
    E_FRONT = 0,
    E_BACK = 1,
    E_FRONT_AND_BACK = 2,
};

// Counter-clockwise comes first here, while in GL the clockwise constant is the lower one, so
// adding a base to the index would swap the two.
enum class Enum_FrontFaceMode : enum_int {
    E_CCW = 0,
    E_CW = 1,
};

// Only E_NO_ERROR equals its GL value. The framebuffer error stands before out-of-memory, the
// reverse of GL's numeric order.
enum class Enum_Error : enum_int {
    E_NO_ERROR = 0,
    E_INVALID_ENUM = 1,
    E_INVALID_VALUE = 2,
    E_INVALID_OPERATION = 3,
    E_INVALID_FRAMEBUFFER_OPERATION = 4,
    E_OUT_OF_MEMORY = 5,
};

// Shader and program queries share this list. Delete status and log length apply to both, while
// link status belongs to programs and compile status to shaders.
enum class Enum_ObjectParam : enum_int {
    E_DELETE_STATUS = 0,
    E_LINK_STATUS = 1,
    E_VALIDATE_STATUS = 2,
    E_INFO_LOG_LENGTH = 3,
    E_ATTACHED_SHADERS = 4,
    E_ACTIVE_ATTRIBUTES = 5,
    E_ACTIVE_ATTRIBUTE_MAX_LENGTH = 6,
    E_ACTIVE_UNIFORMS = 7,
    E_ACTIVE_UNIFORM_MAX_LENGTH = 8,
    E_SHADER_TYPE = 9,
    E_COMPILE_STATUS = 10,
    E_SHADER_SOURCE_LENGTH = 11,
};

// The parameter decides how its value is read: the filters take Enum_TexParameterFilter, the wraps
// Enum_TexParameterWrap. The same 1 means linear for the first and mirrored repeat for the second.
enum class Enum_TexParameter : enum_int {
    E_TEXTURE_MIN_FILTER = 0,
    E_TEXTURE_MAG_FILTER = 1,
    E_TEXTURE_WRAP_S = 2,
    E_TEXTURE_WRAP_T = 3,
};

// The four mipmap values are valid for the minifying filter only; GL rejects them for
// magnification.
enum class Enum_TexParameterFilter : enum_int {
    E_NEAREST = 0,
    E_LINEAR = 1,
    E_NEAREST_MIPMAP_NEAREST = 2,
    E_LINEAR_MIPMAP_NEAREST = 3,
    E_NEAREST_MIPMAP_LINEAR = 4,
    E_LINEAR_MIPMAP_LINEAR = 5,
};

enum class Enum_TexParameterWrap : enum_int {
    E_CLAMP_TO_EDGE = 0,
    E_MIRRORED_REPEAT = 1,
    E_REPEAT = 2,
};

enum class Enum_ShaderType : enum_int {
    E_VERTEX_SHADER = 0,
    E_FRAGMENT_SHADER = 1,
};

// E_ZERO is 1 here but 0 in Enum_Factor, so the indices of the two lists cannot be exchanged.
enum class Enum_Test : enum_int {
    E_KEEP = 0,
    E_ZERO = 1,
    E_REPLACE = 2,
    E_INCR = 3,
    E_INCR_WRAP = 4,
    E_DECR = 5,
    E_DECR_WRAP = 6,
    E_INVERT = 7,
};

// Values combine by bitwise or on their integers: colour and depth together are 1 | 2 = 3.
enum class Enum_ClearFlags : enum_int {
    E_COLOR_BUFFER_BIT = 1 << 0,
    E_DEPTH_BUFFER_BIT = 1 << 1,
    E_STENCIL_BUFFER_BIT = 1 << 2,
};

enum class Enum_VRJoint : enum_int {
    E_Head = 0,
    E_EyeLeft = 1,
    E_EyeRight = 2,
    E_HandLeft = 3,
    E_HandRight = 4,
};

// A value added to or moved within an enumeration needs the same change in its table, or later
// values get their neighbour's name.
extern const QEN::StringArray EnumNames_VRSystem;
extern const QEN::StringArray EnumNames_Texture;
extern const QEN::StringArray EnumNames_Target;
extern const QEN::StringArray EnumNames_Factor;
extern const QEN::StringArray EnumNames_Format;
extern const QEN::StringArray EnumNames_Func;
extern const QEN::StringArray EnumNames_Mode;
extern const QEN::StringArray EnumNames_Type;
extern const QEN::StringArray EnumNames_Cap;
extern const QEN::StringArray EnumNames_CullMode;
extern const QEN::StringArray EnumNames_FrontFaceMode;
extern const QEN::StringArray EnumNames_Error;
extern const QEN::StringArray EnumNames_ObjectParam;
extern const QEN::StringArray EnumNames_TexParameter;
extern const QEN::StringArray EnumNames_TexParameterFilter;
extern const QEN::StringArray EnumNames_TexParameterWrap;
extern const QEN::StringArray EnumNames_ShaderType;
extern const QEN::StringArray EnumNames_Test;
extern const QEN::StringArray EnumNames_ClearFlags;
extern const QEN::StringArray EnumNames_VRJoint;

// Enumerations declared inside a class. The class takes them into its own scope by deriving from its
// holder (class Renderer : ..., public RendererEnums), so that OpenGL::Renderer::Enum_RenderPhase names the same type.

struct RendererEnums {
    enum class Enum_RenderPhase : enum_int {
        E_Draw = 0,
        E_HitTest = 1,
        E_ShadowMap = 2,
    };

    static const QEN::StringArray EnumNames_RenderPhase;
};

} // namespace OpenGL
