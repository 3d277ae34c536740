// The shared part of every serializer: flags, owners, nesting depth, references by URI and objects in place.
#include "Base/Serial.h"

#include "Base/SerialInternal.h"

namespace QEN {

using namespace detail;

// References travel as text: a handle is turned into a URI, handed to the virtual string Serialize
// that a derived serializer overrides, and when reading looked up again if the text changed. Begin
// and End keep the nesting depth, while SerializeObject shifts the owners for the length of one
// object's walk. Resolutions that must wait are queued by Defer and run by RunDeferred.
Serial::Serial() = default;

Serial::Serial(const Serial& other) = default;

Serial::~Serial() = default;

int32_t Serial::GetSeek()
{
    return -1;
}

void Serial::SetSeek(int32_t) { }

bool Serial::HasError()
{
    return !m_error.empty();
}

String Serial::GetError()
{
    return m_error;
}

void Serial::Serialize(const char*, Array<bool>*) { }
void Serial::Serialize(const char*, Array<double>*) { }
void Serial::Serialize(const char*, Array<float>*) { }
void Serial::Serialize(const char*, Array<int64_t>*) { }
void Serial::Serialize(const char*, Array<int16_t>*) { }
void Serial::Serialize(const char*, Array<uint8_t>*) { }
void Serial::Serialize(const char*, Array<int32_t>*) { }
void Serial::Serialize(const char*, Array<String>*) { }
void Serial::Serialize(const char*, const StringArray&, int32_t*, int32_t) { }
void Serial::Serialize(const char*, bool*, bool) { }
void Serial::Serialize(const char*, double*, double) { }
void Serial::Serialize(const char*, float*, float) { }
void Serial::Serialize(const char*, int64_t*, int64_t) { }
void Serial::Serialize(const char*, int32_t*, int32_t) { }
void Serial::Serialize(const char*, int16_t*, int16_t) { }
void Serial::Serialize(const char*, uint8_t*, uint8_t) { }
// With this silent form the text comes back unchanged, so SerializeAPINode and SerializeResource
// keep the handles they were given.
void Serial::Serialize(const char*, String*, const String&) { }
void Serial::SerializeFlags(const char*, const StringArray&, int64_t*, int64_t) { }
void Serial::SerializeFlags(const char*, const StringArray&, int32_t*, int32_t) { }

void Serial::Begin(const char*, int32_t* count, bool, bool)
{
    ++m_depth;
    // With a limit of 25 the 26th open level trips this. The binary reader overwrites the count
    // after this call, so it tests the limit again itself.
    if (!AtDepthLimit())
        return;
    m_error = "Recursive pointer detected during serialization: '" + TypeNameOf(m_parent) + "' to '"
        + TypeNameOf(m_this) + "'";
    LogError(m_error);
    *count = 0;
    // A removal or move still pending is dropped, since no elements will be walked here.
    m_pendingRemoval = false;
    m_pendingMoveSource = -1;
    m_pendingMoveDestination = -1;
}

void Serial::Next(const char*, int32_t, bool) { }

void Serial::End(const char*, bool)
{
    // Needed after every Begin, even one that zeroed its count, because the depth was raised
    // before the limit was tested.
    --m_depth;
}

void Serial::SerializeOverride(const char* name, bool* mark)
{
    String member = "_Override_" + NameText(name);
    Serialize(member.c_str(), mark, false);
}

void Serial::SerializeAPINode(const char* name, WeakPtr<TypeNode>* node, const String& defaultValue, bool)
{
    StrongPtr<TypeNode> current = node->lock();
    // A null handle is written as "void" in the nameless form and as empty text under a name.
    String text = current ? NodeURI(current) : String(name ? "" : "void");
    const String original = text;
    Serialize(name, &text, defaultValue);
    if (!m_reading || text == original)
        return;
    // Cleared first, so the test before FindURI sees only what the tree search stored.
    node->reset();
    if (!name && text == "void")
        text.clear();

    // Nodes of an API tree being read name each other from the tree's own root as "App.".
    StrongPtr<Abstract> context;
    StrongPtr<TypeNode> nodeType;
    if (const WeakPtr<TypeNode>* apiNodeType = GetObjectModelHooks().APINodeType)
        nodeType = apiNodeType->lock();
    // The object itself is preferred to its parent as the root, and its type must be exactly the
    // API node type.
    if (nodeType && m_this && TypeOf(m_this.Ptr()) == nodeType)
        context = m_this;
    else if (nodeType && m_parent && TypeOf(m_parent.Ptr()) == nodeType)
        context = m_parent;
    auto findInTree = GetSerialHooks().FindInTree;
    if (context && findInTree) {
        StringArray segments;
        size_t start = 0;
        // "App.Node.Size" becomes "App", "Node", "Size"; text without a dot gives one segment.
        while (true) {
            size_t dot = text.find('.', start);
            segments.push_back(text.substr(start, dot == String::npos ? String::npos : dot - start));
            if (dot == String::npos)
                break;
            start = dot + 1;
        }
        // The root's own name is removed because the search starts at the root: "App.Node.Size"
        // looks for "Node", "Size".
        if (!segments.empty() && segments.front() == "App") {
            segments.erase(segments.begin());
            StrongPtr<TypeNode> found = findInTree(context, segments);
            if (found && NodeType(found) != NodeTypeArg)
                *node = found;
        }
    }
    // Reached with an empty handle when there was no tree, no "App" prefix, no match, or a match
    // of kind NodeTypeArg.
    if (!*node)
        *node = FindURI(text, m_domain);
}

void Serial::SerializeResource(
    const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode> type, const String& defaultValue, bool*, bool)
{
    StrongPtr<Abstract> current = resource->lock();
    String text = current ? current->GetURI() : String();
    const String original = text;
    Serialize(name, &text, defaultValue);
    if (!m_reading || text == original)
        return;
    // A reference whose class the tree lacks (named when its description was bound) cannot be looked up.
    if (!type) {
        resource->reset();
        return;
    }
    // Without the hook a warning is logged and the resource ends up empty.
    auto callFindURI = GetSerialHooks().CallFindURI;
    StrongPtr<Abstract> found = callFindURI ? callFindURI(type, text, m_domain) : StrongPtr<Abstract>();
    if (!callFindURI)
        LogWarning("Cannot find URI via type: " + text);
    *resource = found;
    if (!found)
        return;
    // The found object is checked against the expected type, and a mismatch empties the handle
    // again.
    StrongPtr<TypeNode> foundType = TypeOf(found.Ptr());
    if (!IsA(foundType, type)) {
        LogWarning("Resource points to type '" + NodeURI(foundType) + "' instead of '" + NodeURI(type) + "'.");
        resource->reset();
    }
}

void Serial::SerializeObject(const char* name, Abstract* object)
{
    // Must come before the assignments below, as it saves the values that it restores on return.
    WalkScope scope(*this);
    // The object walked so far becomes the parent. m_this is not changed here, so it names the
    // same object until SetThis is called.
    m_parent = m_this;
    m_currentName = name;
    object->Serialize(this);
}

void Serial::SerializeWeak(const char*, WeakPtr<Abstract>*, bool) { }

void Serial::SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool)
{
    // The qualified call bypasses any override of SerializeObject; an empty handle is skipped.
    if (*handle)
        Serial::SerializeObject(name, handle->Ptr());
}

void Serial::SerializeAPINode(WeakPtr<TypeNode>* node)
{
    SerializeAPINode(nullptr, node, String(), false);
}

void Serial::SetThis(Abstract* object)
{
    m_this = object ? StrongPtr<Abstract>(object->GetThis()) : StrongPtr<Abstract>();
}

String Serial::TypeNameOf(const StrongPtr<Abstract>& object)
{
    return NodeURI(TypeOf(object.Ptr()));
}

bool Serial::ParentIsA(const WeakPtr<TypeNode>& type) const
{
    StrongPtr<TypeNode> parentType = CheckPointer(m_parent)->GetType(false).lock();
    // A parent whose class the tree lacks is of no type a member asks about.
    return parentType && IsA(parentType, type.lock());
}

bool Serial::IsValidCount(int32_t count, bool array)
{
    // The cast turns a negative count into a huge one: -1 becomes 4294967295 and is refused. A
    // count of 2 passes for an array but not for a member.
    return static_cast<uint32_t>(count) <= MaxSerialCount && (array || count <= 1);
}

void Serial::LogInvalidCount(const char* name, int32_t count)
{
    LogError("Invalid count value for " + NameText(name) + ": " + std::to_string(count));
}

void Serial::Defer(
    WeakPtr<Abstract>* target, Resolver resolver, StrongPtr<Abstract> first, StrongPtr<Abstract> second, int32_t value)
{
    // Only the address of the target is kept, so the handle must stay in place until RunDeferred
    // has written to it.
    m_deferred.push_back({ target, resolver, std::move(first), std::move(second), value });
}

void Serial::RunDeferred(size_t from)
{
    // Entries below from stay queued. With from 3 and five entries, index 4 is resolved, then 3,
    // and 0 to 2 remain.
    while (m_deferred.size() > from) {
        // Taken out of the queue before its resolver runs, so a resolver that queues more cannot
        // invalidate it.
        Deferred entry = std::move(m_deferred.back());
        m_deferred.pop_back();
        *entry.target = entry.resolver(entry.first, entry.second, entry.value);
    }
}

} // namespace QEN
