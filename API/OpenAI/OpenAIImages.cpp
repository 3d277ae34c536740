// The image request: the checks of its pictures, its body, and the pictures of the reply made into images.
#include "API/OpenAI/OpenAIInternal.h"

#include "API/GUI/RFImage.h"
#include "API/Networking/RequestResult.h"
#include "API/OpenAI/OpenAIWireName.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceMemoryFile.h"
#include "API/Root/text/Text.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/Base64.h"
#include "Base/Log.h"
#include "OpenAI/OpenAIEnums.gen.h"

namespace OpenAI {

namespace {

// Each search resumes behind the text just put in, so a replacement that contains the searched
// text is not replaced again. The searched text must not be empty: it would match at every
// position and the loop would not end.
String ReplaceAll(String text, const String& find, const String& replacement)
{
    for (size_t at = text.find(find); at != String::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
    return text;
}

} // namespace

bool CheckSquareImage(const String& name, QEN::StrongPtr<Root::Image>& image)
{
    // Both pictures of a request are optional, so a null handle passes the check.
    if (!image)
        return true;
    // Decoding leaves the picture's size in the image (a placeholder is replaced by the resource it names); the
    // decoded format itself is not needed here. Without the GUI module nothing decodes and the picture has no size.
    GUI::RFImage::Of(image);
    // A zero side means that no size is known, which is refused with the shorter message below.
    // 512x512 passes, while 512x256 is logged with its measures.
    if (image->Width != 0 && image->Height != 0) {
        if (image->Width == image->Height)
            return true;
        QEN::LogError("Invalid image " + name + " provided; must be square image.\n\nCurrently: "
            + std::to_string(image->Width) + "x" + std::to_string(image->Height));
        return false;
    }
    QEN::LogError("Invalid image " + name + " provided.");
    return false;
}

// All checks run before anything is sent. A failed check is logged and returns null, so callers
// must test the handle; a request that the HTTP client refuses still returns a result, which
// carries the error text.
QEN::StrongPtr<AIResult> RequestImage(enum_int model, enum_int quality, enum_int style, const String& prompt,
    int32_t count, int32_t width, int32_t height, QEN::StrongPtr<Root::Image> basis, QEN::StrongPtr<Root::Image> mask)
{
    if (!CheckSquareImage("basis", basis) || !CheckSquareImage("mask", mask))
        return nullptr;
    if (mask && !basis) {
        QEN::LogError("Image mask provided without image basis.");
        return nullptr;
    }
    // This comparison relies on the square checks above, which have decoded both pictures and so
    // filled in their sizes.
    if (mask && basis && mask->Get_Size() != basis->Get_Size()) {
        QEN::LogError("Image mask size does not match image basis size.\n\nBasis: " + std::to_string(basis->Width) + "x"
            + std::to_string(basis->Height) + "\nMask: " + std::to_string(mask->Width) + "x"
            + std::to_string(mask->Height));
        return nullptr;
    }
    // The inputs choose the endpoint. No basis means generations, which needs a prompt; a basis
    // alone means variations; a basis with a prompt, masked or not, means edits. A basis and mask
    // without a prompt fit none of them and are refused.
    String path = "/v1/images/edits";
    if (!basis) {
        path = "/v1/images/generations";
        if (prompt.empty()) {
            QEN::LogError("Missing prompt for image generation.");
            return nullptr;
        }
    } else if (!mask && prompt.empty()) {
        path = "/v1/images/variations";
    } else if (prompt.empty()) {
        QEN::LogError("Missing prompt for image edit.");
        return nullptr;
    }

    Root::MapStringVariant body;
    if (!prompt.empty())
        body.Set("prompt", Root::Variant(prompt));
    body.Set("n", Root::Variant(count));
    body.Set("response_format", Root::Variant(String("b64_json")));
    body.Set("size", Root::Variant(std::to_string(width) + "x" + std::to_string(height)));
    body.Set("model", Root::Variant(WireName(EnumNames_AIModelImage, model)));
    // Style and quality go out only with a generation. A mask without a basis has already
    // returned, so a missing basis alone decides here.
    if (!basis && !mask) {
        body.Set("style", Root::Variant(WireName(EnumNames_AIModelImageStyle, style)));
        body.Set("quality", Root::Variant(WireName(EnumNames_AIModelImageQuality, quality)));
    }
    // A picture goes into the body as an object handle. SendRequest looks for such handles and
    // then passes the body on as a dictionary instead of writing it as JSON.
    if (basis)
        body.Set("image", Root::Variant(QEN::StrongPtr<QEN::Abstract>(basis)));
    if (mask)
        body.Set("mask", Root::Variant(QEN::StrongPtr<QEN::Abstract>(mask)));

    QEN::StrongPtr<Networking::RequestResult> request = SendRequest(body, path);
    QEN::StrongPtr<AIResult> result = AIResult::Func__New();
    // The error text is written through a pointer into the result, so the result is also passed as
    // the object to keep alive. Ready is set in the finish step, after the images are read, so
    // whoever sees it set finds them complete.
    AwaitReply(
        request, "api/openai/openai/method_requestimage", 86, &result->Error,
        [result, request] { ParseImages(result, request); }, [result] { QEN::CheckPointer(result)->Ready = true; },
        result);
    return result;
}

void ParseImages(const QEN::StrongPtr<AIResult>& result, const QEN::StrongPtr<Networking::RequestResult>& request)
{
    AIResult& target = *QEN::CheckPointer(result);
    Root::MapStringVariant reply;
    // On an error reply the text is already in the result and the image list stays empty; the
    // finish step still marks the result ready.
    if (!ParseError(target.Error, reply, request))
        return;
    for (const Root::Variant& value : reply.Get("data").Get_SafeArray()) {
        const String text = value.Get_SafeDictionary().Get("b64_json").Get_SafeString();
        const String bytes = QEN::DecodeBase64(text);
        // Every element gives one image, so the images keep the reply's order; one that does not decode is empty.
        if (bytes.empty() && !text.empty())
            QEN::LogWarning("Could not decode image data in OpenAI reply.");
        target.ResponseImages.push_back(CreateInstantImage({ bytes }, {}, { "image/png" }));
    }
}

QEN::StrongPtr<Root::Image> CreateInstantImage(
    const QEN::Array<String>& datas, const QEN::Array<String>& paths, const QEN::Array<String>& contentTypes)
{
    // The arrays run in parallel and are indexed together below. Paths and content types may each
    // be left out as a whole, but not in part.
    if (datas.size() != contentTypes.size() && !contentTypes.empty())
        QEN::FailAssertion("datas.size() == contentTypes.size() || contentTypes.empty()");
    if (datas.size() != paths.size() && !paths.empty())
        QEN::FailAssertion("datas.size() == paths.size() || paths.empty()");
    QEN::StrongPtr<Root::RFMemoryFiles> format = Root::RFMemoryFiles::Func__New();
    for (size_t i = 0; i < datas.size(); ++i) {
        format->Files.push_back({});
        // The entry is added empty and then filled in place. The reference is taken anew in each
        // round, since adding another entry may move the earlier ones.
        Root::ResourceMemoryFile& file = format->Files.at(int32_t(format->Files.size() - 1));
        file.Stream.Set_Data(datas[i]);
        if (!paths.empty())
            file.Path = paths[i];
        if (!contentTypes.empty())
            file.ContentType = contentTypes[i];
    }
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    // Slashes are replaced so that the name does not read as a path: "a/b.png" and "c.png" give
    // "_InstantRes_a__b.png___c.png".
    image->Name = ReplaceAll("_InstantRes_" + Root::Text::Func_Join(paths, "___"), "/", "__");
    image->AddFormat(format);
    return image;
}

} // namespace OpenAI
