// The text of one HTTP/1.1 request: request line, header lines, and a body that is the caller's bytes or a
// multipart form with attached resources; fields without such a body travel in the query.
#include "API/Networking/ConnectionHTTP.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/Raw.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Math.h"
#include "API/Root/variant/Variant.h"
#include "Base/CheckPointer.h"

#include <vector>

namespace Networking {

namespace {

using Root::Enum_LogLevel;

// Turns a script's method, path, headers, fields and body stream into the full text of one request
// and appends it to Requests, from which the connection's tick sends it. Input is checked first
// and the queue is touched last, so a refused request returns null and leaves Requests as it was.
// The body's size decides the form: with body bytes the fields go into the query, without them the
// fields become a multipart body. Attachments are loaded into the field entries while a boundary
// is being sought, because their bytes take part in that search.
constexpr const char* kBoundaryAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Finds a lone carriage return or line feed as well as the pair.
bool HasLineBreak(const String& text)
{
    return text.find_first_of("\r\n") != String::npos;
}

// Only the first name is lowered, so b must be given in lower case.
bool SameName(const String& a, const char* b)
{
    return Root::Text::Func_CaseLower(a) == b;
}

// The high half of the byte picks the first digit and the low half the second: a space, 0x20,
// gives %20.
String PercentByte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return String { '%', digits[byte >> 4], digits[byte & 15] };
}

// Bytes a request target cannot hold are encoded; every other byte stays, so a value the caller encoded itself
// is not encoded twice.
String QueryText(const String& text)
{
    String encoded;
    // Read as unsigned, so the bytes of a multi-byte character count as 0x80 and above and are
    // encoded one by one: C3 A9 becomes %C3%A9. A percent sign passes unchanged, which keeps a
    // caller's %20 as %20.
    for (unsigned char byte : text) {
        if (byte <= 0x20 || byte >= 0x7F || String("\"#<>\\^`{|}").find(char(byte)) != String::npos)
            encoded += PercentByte(byte);
        else
            encoded += char(byte);
    }
    return encoded;
}

// Names and file names inside a quoted form parameter, encoded as browsers do.
String FormName(const String& text)
{
    String encoded;
    for (char c : text) {
        if (c == '"' || c == '\r' || c == '\n')
            encoded += PercentByte(static_cast<unsigned char>(c));
        else
            encoded += c;
    }
    return encoded;
}

// The extension is lowered before the lookup, so PHOTO.PNG gives image/png; an extension outside
// the table, or none, gives the general binary type.
String ContentTypeOf(const String& fileName)
{
    const String extension = Root::Text::Func_CaseLower(Root::Filesystem::Func_GetExtension(fileName));
    static const std::pair<const char*, const char*> types[] = { { ".png", "image/png" }, { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" }, { ".gif", "image/gif" }, { ".bmp", "image/bmp" }, { ".ogg", "audio/ogg" },
        { ".wav", "audio/wav" }, { ".txt", "text/plain" }, { ".log", "text/plain" } };
    for (const auto& [known, type] : types) {
        if (extension == known)
            return type;
    }
    return "application/octet-stream";
}

// Compares through the API tree, so a type without a node there matches nothing.
bool IsA(const QEN::Abstract& object, const QEN::WeakPtr<QEN::TypeNode>& type)
{
    QEN::StrongPtr<Root::APINode> own = Root::NodeOf(object.GetType());
    QEN::StrongPtr<Root::APINode> wanted = Root::NodeOf(type);
    return own && wanted && own->Func_IsA(wanted);
}

// One entry of the fields map. A plain value fills text; a pointer value leaves text empty and
// gets its bytes, file name and type only once CheckAttachment accepts it.
struct Field {
    String name;
    String text;
    bool pointer = false;
    // An attached file: its bytes, name and type.
    bool attachment = false;
    String bytes;
    String fileName;
    String contentType;
};

// Skip leaves the field out of the form and the request goes on; Refused gives up the whole
// request.
enum class Attach { Skip, Done, Refused };

// Fills the field from a resource that converts to exactly one memory file. A null pointer or an
// object that is no resource is skipped, while a resource that cannot be found, is not finished or
// yields another number of files is refused.
Attach CheckAttachment(const Root::Variant& value, Field& field)
{
    QEN::StrongPtr<QEN::Abstract> object = value.Get_Pointer();
    if (!object || !IsA(*object, Root::Resource::sType))
        return Attach::Skip;
    QEN::StrongPtr<Root::Resource> resource = QEN::StaticCast<Root::Resource>(object);
    QEN::CheckPointer(resource);
    // A placeholder only stands for a resource, so the real one is looked up by its URI and domain
    // before any bytes are read.
    if (resource->Is_Placeholder())
        resource = Root::Resource::Func_FindURI(resource->GetURI(), resource->UnresolvedDomain.lock());
    if (!resource || resource->Is_Placeholder())
        return Attach::Refused;
    QEN::StrongPtr<Root::RFMemoryFiles> files = resource->ConvertFormatAs<Root::RFMemoryFiles>();
    if (!resource->Get_Finished() || !files || files->Files.size() != 1)
        return Attach::Refused;
    // The file's own path names the upload. Without one the kind of resource picks a name, and
    // that name then decides the content type if the file has none: a pathless image becomes
    // filename.png and image/png.
    Root::ResourceMemoryFile& file = files->Files[0];
    if (!file.Path.empty())
        field.fileName = Root::Filesystem::Func_GetFilenameAndExtension(file.Path);
    else if (IsA(*resource, Root::Image::sType))
        field.fileName = "filename.png";
    else if (IsA(*resource, Root::Audio::sType))
        field.fileName = "filename.ogg";
    else if (IsA(*resource, Root::Raw::sType))
        field.fileName = "filename.dat";
    field.contentType = file.ContentType.empty() ? ContentTypeOf(field.fileName) : file.ContentType;
    field.bytes = file.Stream.Get_Data();
    field.attachment = true;
    return Attach::Done;
}

// The indexes 0 to 61 cover the alphabet's 62 characters.
String NewBoundary(int length)
{
    String boundary;
    for (int index = 0; index < length; ++index)
        boundary += kBoundaryAlphabet[Root::Math::RandomLong(0, 61)];
    return boundary;
}

// The multipart body; false when an attachment is refused.
bool MultipartBody(std::vector<Field>& fields, const Root::MapStringVariant& values, String& boundary, String& body)
{
    // Tries boundaries of 6, 8, 10 and more characters until none of the searched contents holds
    // the delimiter; each longer one makes a chance match less likely.
    for (int length = 6;; length += 2) {
        boundary = NewBoundary(length);
        const String delimiter = "--" + boundary;
        bool collision = false;
        for (Field& field : fields) {
            // An attachment loaded in an earlier round is kept, so a retry with a new boundary
            // does not convert the resource again. The lookup by name cannot miss, as the entries
            // were built from this same map.
            if (field.pointer && !field.attachment) {
                const Attach check = CheckAttachment(values.mMap.at(field.name), field);
                if (check == Attach::Refused) {
                    QEN::LogError("Error with attachment.");
                    return false;
                }
            }
            // The bytes of attachments are searched too: a file holding the delimiter would cut the body.
            const String& content = field.attachment ? field.bytes : field.text;
            if ((!field.pointer || field.attachment) && content.find(delimiter) != String::npos)
                collision = true;
        }
        if (!collision)
            break;
    }
    for (const Field& field : fields) {
        // Pointers that were skipped get no part at all, not an empty one.
        if (field.pointer && !field.attachment)
            continue;
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + FormName(field.name) + "\"";
        if (field.attachment) {
            body += "; filename=\"" + FormName(field.fileName) + "\"\r\n";
            body += "Content-Type: " + field.contentType + "\r\n\r\n" + field.bytes + "\r\n";
        } else {
            body += "\r\n\r\n" + field.text + "\r\n";
        }
    }
    // The two trailing dashes mark the end of the form; without them a server would keep waiting
    // for another part.
    body += "--" + boundary + "--\r\n";
    return true;
}

} // namespace

QEN::StrongPtr<RequestResult> ConnectionHTTP::Func_SendRequest(const String& method, const String& path,
    const Root::MapStringVariant& headers, const Root::MapStringVariant& fields, Root::Stream& body)
{
    // A line break in any of these would let the caller's text write further header lines.
    const auto refuse = [](const String& name) {
        QEN::LogError("Line break in HTTP request field: " + name);
        return QEN::StrongPtr<RequestResult>();
    };
    if (HasLineBreak(method))
        return refuse("method");
    if (HasLineBreak(path))
        return refuse("path");
    for (const auto& [name, value] : headers.mMap) {
        if (HasLineBreak(name) || HasLineBreak(value.Get_String()))
            return refuse(name);
    }
    // Only a warning: the request is still queued. The tick opens no connection by itself before
    // Func_Connect has made the raw one, and Func_Connect keeps the queue, so the request goes out
    // after that.
    if (!ConnectionTCP)
        QEN::LogWarning("Sending request before connection started.");

    std::vector<Field> entries;
    bool anyPointer = false;
    for (const auto& [name, value] : fields.mMap) {
        Field field;
        field.name = name;
        field.pointer = value.IsPointer();
        if (!field.pointer)
            field.text = value.Get_String();
        anyPointer = anyPointer || field.pointer;
        entries.push_back(std::move(field));
    }
    const int64_t bodySize = body.Get_Size();
    // Fields with an empty body make a form. Fields with a body of, say, 10 bytes go into the
    // query, and those 10 bytes are sent as they are.
    const bool multipart = !entries.empty() && bodySize == 0;
    // The method stands at the very start of the text, where ReceiveResponses later looks for
    // "HEAD " to set up its response reader.
    String line = method + " " + path;
    String content;
    String header;
    if (entries.empty() || !multipart) {
        if (!entries.empty()) {
            // A query carries text only, so a single pointer field beside body data refuses the
            // request.
            if (anyPointer) {
                QEN::LogError("Cannot send files with body data.");
                return nullptr;
            }
            String query;
            for (const Field& field : entries)
                query += (query.empty() ? "" : "&") + QueryText(field.name) + "=" + QueryText(field.text);
            line += "?" + query;
        }
        if (bodySize > 0)
            content.assign(reinterpret_cast<const char*>(body.GetRawData(0, bodySize)), size_t(bodySize));
    } else {
        String boundary;
        if (!MultipartBody(entries, fields, boundary, content))
            return nullptr;
        header = "Content-Type: multipart/form-data; boundary=\"" + boundary + "\"\r\n";
    }
    line += " HTTP/1.1\r\n";

    String head;
    if (!Hostname.empty())
        head = "Host: " + Hostname + "\r\n";
    // The module writes the only length, and the only host and form type where it writes one.
    for (const auto& [name, value] : headers.mMap) {
        // A second length or host line could contradict the first, and a caller's content type
        // would lack the boundary chosen here. Names are compared without regard to case. While
        // Hostname is empty, the caller's own host line goes through.
        if (SameName(name, "content-length") || (SameName(name, "host") && !Hostname.empty())
            || (SameName(name, "content-type") && multipart))
            continue;
        head += name + ": " + value.Get_String() + "\r\n";
    }
    // The length counts the bytes of content and is written even when it is 0.
    head += header + "Content-Length: " + std::to_string(content.size()) + "\r\n";

    QEN::StrongPtr<RequestResult> request = RequestResult::Func__New();
    request->Connection = GetThis();
    // The empty line ends the headers. The text is fixed here, so a later change of Hostname does
    // not reach a request already queued, and a resend after a reset uses the same bytes.
    request->RequestText = line + head + "\r\n" + content;
    // Queue and caller share one object: the tick marks it received and drops it from Requests,
    // while the caller's handle keeps it readable.
    Requests.push_back(request);
    return request;
}

} // namespace Networking
