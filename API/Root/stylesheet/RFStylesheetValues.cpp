// CSS declaration values as engine values: numbers, strings, colours, fonts, style variables and resources by URL.
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/InstantResource.h"
#include "API/Root/resources/Model.h"
#include "API/Root/stylesheet/RFStylesheetInternal.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/APINodeInternal.h"
#include "API/Root/values/Color.h"
#include "Base/NumberCast.h"
#include "Base/StringUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

namespace Root::detail {

namespace {

using Support::Css::Value;
using Support::Css::ValueKind;

// Set on values whose CSS form carries its own alpha: hex colours of more than six digits and
// rgba( calls.
constexpr int32_t kColorAlphaFlag = int32_t(Enum_APINodeEditorFlags::E_Property_Color_Alpha);

// Units a number may carry and still count as a plain number; any other unit keeps the value as text.
const char* const kKnownUnits[] = { "em", "ex", "px", "cm", "mm", "in", "pt", "pc", "deg", "rad", "grad", "turn", "ms",
    "s", "hz", "khz", "vw", "vh", "vmin", "vmax", "dppx", "dpi", "dpcm", "fr", "rem", "ch", "q" };

// The table above is all lower case, so the unit is lowered once and compared whole: "PX" counts
// as "px". An empty unit matches nothing. New table entries must be lower case too, or they can
// never match.
bool IsKnownUnit(const String& unit)
{
    const String lower = QEN::ToLowerCase(unit);
    for (const char* known : kKnownUnits) {
        if (lower == known)
            return true;
    }
    return false;
}

// The builder's intrinsic type, or the tree's node of that name when no builder made the tree.
QEN::StrongPtr<APINode> IntrinsicType(const char* name)
{
    if (QEN::StrongPtr<APINode> type = Intrinsic(name))
        return type;
    return APINode::FindExisting(name);
}

QEN::StrongPtr<APINode> ColorType()
{
    return APINode::FindExisting("Root.Color");
}

// The opening brace alone makes the text one character long, so the size test puts a comma before
// each component except the first: 255, 128, 0 become {255,128,0}.
String Braced(std::initializer_list<int> components)
{
    String text = "{";
    for (int component : components)
        text += (text.size() > 1 ? "," : "") + std::to_string(component);
    return text + "}";
}

// The low eight bits of the number's integer part; a number past the int range counts as the nearest limit, NaN as 0.
uint8_t ColorByte(double number)
{
    // Masking wraps where one might expect clamping: 300 gives 300 - 256 = 44, and -1 gives 255.
    return uint8_t(QEN::SaturatingCast<int32_t>(number) & 0xFF);
}

// A rejected text returns the default result, which has no Type either, so a variable section
// makes no node for it. RgbColor differs here: it sets the Type even when its arguments are
// unusable.
StylesheetValue HexColor(const String& digits)
{
    StylesheetValue result;
    char* end = nullptr;
    // strtoull leaves end at the first character it did not read, so "12G4" stops at the G and
    // fails the check for the terminator. Empty text leaves end at the terminator as well, which
    // is why emptiness has its own test.
    const unsigned long long parsed = std::strtoull(digits.c_str(), &end, 16);
    // Text that is not hexadecimal, or does not fit 32 bits, is no colour.
    if (digits.empty() || *end != '\0' || digits.size() > 8 || parsed > 0xFFFFFFFFull)
        return result;
    uint32_t argb = uint32_t(parsed);
    // Up to six digits leave no room for alpha, so the colour is made opaque: FF8000 parses to
    // 0x00FF8000 and becomes 0xFFFF8000. Longer text keeps its own top byte as alpha: 80FF8000 has
    // alpha 0x80, which is 128.
    if (digits.size() <= 6) {
        argb |= 0xFF000000u;
    } else {
        result.EditorFlags = kColorAlphaFlag;
    }
    const Color color = Color::_New5(int32_t(argb));
    result.Value = Variant(color.ARGB());
    result.Type = ColorType();
    // The node text lists alpha last, although it is the top byte of the number: FF8000 gives
    // {255,128,0,255}.
    result.Text = Braced({ color.Red, color.Green, color.Blue, color.Alpha });
    return result;
}

// Separators occupy slots in the argument list, so three components with two commas make 5 entries
// and four components with three commas make 7. The components therefore sit at the even indices.
StylesheetValue RgbColor(const Value& function, bool withAlpha)
{
    StylesheetValue result;
    // With any other argument count the Value stays empty, while this opaque white still supplies
    // the Text, so a variable section gets a colour node reading {255,255,255}, with a fourth 255
    // for rgba(.
    Color color = Color::_New2(255, 255, 255, 255);
    const auto& arguments = function.arguments;
    if (arguments.size() == (withAlpha ? 7u : 5u)) {
        // Alpha is written from 0 to 1 in CSS and is scaled to a byte first: 0.5 * 255 = 127.5, of
        // which the integer part 127 is kept.
        color = Color::_New2(ColorByte(arguments[0].number), ColorByte(arguments[2].number),
            ColorByte(arguments[4].number), withAlpha ? ColorByte(arguments[6].number * 255.0) : uint8_t(255));
        result.Value = Variant(color.ARGB());
    }
    result.Type = ColorType();
    if (withAlpha) {
        result.EditorFlags = kColorAlphaFlag;
        result.Text = Braced({ color.Red, color.Green, color.Blue, color.Alpha });
    } else {
        result.Text = Braced({ color.Red, color.Green, color.Blue });
    }
    return result;
}

// Builds a Font from words and sizes in any order. For font(Arial, 12px, bold) the loop visits
// entries 0, 2 and 4 and sets Family to "arial", Size to 12 and Bold. With several family words
// the last one wins.
StylesheetValue FontValue(const Value& function)
{
    StylesheetValue result;
    result.Type = FontParameters::sType.lock();
    const auto& arguments = function.arguments;
    // A single argument fills only one entry, so font(Arial) ends here with a Type but no Value.
    if (arguments.size() < 3)
        return result;
    FontParameters parameters;
    for (size_t i = 0; i < arguments.size(); i += 2) {
        const Value& argument = arguments[i];
        if (argument.kind == ValueKind::String || argument.kind == ValueKind::Identifier) {
            const String word = QEN::ToLowerCase(argument.text);
            if (word == "bold")
                parameters.Bold = true;
            else if (word == "italics")
                parameters.Italics = true;
            else if (word != "underline" && word != "strikethrough")
                parameters.Family = word;
        } else if (argument.kind == ValueKind::Number
            || (argument.kind == ValueKind::Dimension && QEN::ToLowerCase(argument.unit) == "px")) {
            parameters.Size = QEN::SaturatingCast<int32_t>(argument.number);
        }
    }
    result.Value = Variant(QEN::StrongPtr<QEN::Abstract>(parameters.Get_Font()));
    return result;
}

// URL text to image, process-wide; an entry without a resource counts as a miss.
std::map<String, QEN::StrongPtr<Image>>& ImageCache()
{
    // Never destroyed: the images outlive every static that might still refer to them.
    alignas(std::map<String, QEN::StrongPtr<Image>>) static unsigned char
        storage[sizeof(std::map<String, QEN::StrongPtr<Image>>)];
    // The function-local static runs the placement new exactly once, on the first call; later
    // calls return the same map.
    static auto* cache = ::new (storage) std::map<String, QEN::StrongPtr<Image>>();
    return *cache;
}

// A null content type passes an empty type list.
QEN::StrongPtr<Image> TryImage(const String& path, const char* contentType, bool shared)
{
    QEN::Array<String> types;
    if (contentType)
        types.push_back(contentType);
    return CreateInstantResource<Image>({ path }, types, true, shared, Root::NodeOf(Image::sType));
}

// The picture at the path, or the same picture in the other of SVG and PNG.
QEN::StrongPtr<Image> LoadImage(const String& path, bool shared)
{
    const String extension = QEN::ToLowerCase(Filesystem::Func_GetExtension(path));
    const String base = Filesystem::Func_GetDirectory(path) + Filesystem::Func_GetFilename(path);
    struct Attempt {
        String path;
        const char* contentType;
    };
    // The attempts run in order and the first image found wins, so the path as written comes
    // before its sibling. A .bmp path is first tried without a content type, then as .svg and then
    // as .png beside it.
    QEN::Array<Attempt> attempts;
    if (extension == ".png")
        attempts = { { path, "iamge/png" }, { base + ".svg", "iamge/svg" } };
    else if (extension == ".svg")
        attempts = { { path, "iamge/svg" }, { base + ".png", "iamge/png" } };
    else
        attempts = { { path, nullptr }, { base + ".svg", "iamge/svg" }, { base + ".png", "iamge/png" } };
    for (const Attempt& attempt : attempts) {
        if (QEN::StrongPtr<Image> image = TryImage(attempt.path, attempt.contentType, shared))
            return image;
    }
    return {};
}

// The extension alone, in any letter case, decides the resource type. The Type is set before
// loading, so a variable section still gets its node when the resource cannot be had. An unlisted
// extension yields neither Type nor Value.
StylesheetValue ResourceByURL(const String& url)
{
    StylesheetValue result;
    const String extension = QEN::ToLowerCase(Filesystem::Func_GetExtension(url));
    QEN::StrongPtr<Resource> resource;
    if (extension == ".png" || extension == ".svg" || extension == ".bmp") {
        result.Type = Root::NodeOf(Image::sType);
        // The key is the URL exactly as written, so two spellings of one path load separately. The
        // reference into the map stays valid during loading even if other entries are added,
        // because std::map never moves its nodes; a container that relocates its elements would
        // break this.
        QEN::StrongPtr<Image>& cached = ImageCache()[url];
        if (!cached) {
            // Both passes try the same list of paths, first with shared off and then with it on.
            // If both fail, the entry stays null and the next use of the URL tries again.
            cached = LoadImage(url, false);
            if (!cached)
                cached = LoadImage(url, true);
        }
        resource = cached;
    } else if (extension == ".ogg" || extension == ".wav") {
        result.Type = Root::NodeOf(Audio::sType);
        resource = CreateInstantResource<Audio>({ url }, {}, false, true, Root::NodeOf(Audio::sType));
    } else if (extension == ".collada" || extension == ".dae" || extension == ".fbx" || extension == ".obj"
        || extension == ".gltf" || extension == ".glb" || extension == ".efkefc") {
        result.Type = Root::NodeOf(Model::sType);
        resource = CreateInstantResource<Model>({ url }, {}, false, true, Root::NodeOf(Model::sType));
    }
    if (resource)
        result.Value = Variant(QEN::StrongPtr<QEN::Abstract>(resource));
    return result;
}

StylesheetValue FunctionValue(const Value& function, const MapStringVariant& variables)
{
    StylesheetValue result;
    // Function names are compared with their opening parenthesis, so a new function must be added
    // here in the same form.
    if (function.text == "var(") {
        const auto& arguments = function.arguments;
        const bool named = !arguments.empty()
            && (arguments[0].kind == ValueKind::Identifier || arguments[0].kind == ValueKind::String);
        // Only the first argument is read, so a fallback after the variable name has no effect.
        // Type stays null, which means that an entry defined through var( makes no property node
        // of its own.
        if (named)
            result.Value = variables.Get(arguments[0].text);
        return result;
    }
    if (function.text == "rgb(")
        return RgbColor(function, false);
    if (function.text == "rgba(")
        return RgbColor(function, true);
    if (function.text == "font(")
        return FontValue(function);
    return result;
}

StylesheetValue NumberValue(const String& raw)
{
    StylesheetValue result;
    // strtod stops at the first character that does not belong to the number, which drops the unit
    // without converting it: "12px" gives 12, "1in" gives 1 and "50%" gives 50, not 0.5.
    const double number = std::strtod(raw.c_str(), nullptr);
    result.Value = Variant(number);
    result.Type = IntrinsicType("double");
    // Large enough for any double: the greatest one prints 309 digits, a point and six decimals.
    // 1.5 becomes "1.500000".
    char text[512];
    std::snprintf(text, sizeof(text), "%f", number);
    result.Text = text;
    return result;
}

} // namespace

// Dispatches on the kind the CSS parser gave the value. Identifiers fill only the Value, as text,
// so they make no property node. Kinds without a case give an empty result, which callers must
// expect.
StylesheetValue ConvertStylesheetValue(const Value& value, const MapStringVariant& variables)
{
    StylesheetValue result;
    switch (value.kind) {
    case ValueKind::Dimension:
        if (IsKnownUnit(value.unit))
            return NumberValue(value.raw);
        result.Value = Variant(String(value.raw));
        result.Type = IntrinsicType("double");
        result.Text = value.raw;
        return result;
    case ValueKind::String:
        result.Value = Variant(String(value.text));
        result.Type = IntrinsicType("String");
        result.Text = "\"" + value.text + "\"";
        return result;
    case ValueKind::Uri:
        return ResourceByURL(value.text);
    case ValueKind::Identifier:
        result.Value = Variant(String(value.text));
        return result;
    case ValueKind::Hash:
        return HexColor(value.text);
    case ValueKind::Function:
        return FunctionValue(value, variables);
    case ValueKind::Number:
    case ValueKind::Percentage:
        return NumberValue(value.raw);
    default:
        return result;
    }
}

} // namespace Root::detail
