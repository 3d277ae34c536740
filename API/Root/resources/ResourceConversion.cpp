// The format list of a resource and the conversion along the cheapest chain of import and export steps.
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"

#include <algorithm>

namespace Root {

namespace {

using TypeHandle = Resource::TypeHandle;
using FormatHandle = Resource::FormatHandle;

constexpr int32_t kUnreachable = 1000000;

// Set by every probe: true when the step found is an import by the destination.
bool g_conversionIsImport = false;

void Debug(const String& text)
{
    if (gSystemLogOptions.LogResourceConversions)
        QEN::LogDebug(text);
}

TypeHandle TypeOf(const FormatHandle& format)
{
    return Root::NodeOf(QEN::CheckPointer(format)->GetType());
}

String URIOf(const TypeHandle& type)
{
    return type ? type->GetURI() : String();
}

bool SameType(const FormatHandle& format, const TypeHandle& type)
{
    return TypeOf(format).Ptr() == type.Ptr();
}

bool IsKept(const TypeHandle& type, const QEN::Array<TypeHandle>& keep)
{
    return std::any_of(keep.begin(), keep.end(), [&](const TypeHandle& node) { return node.Ptr() == type.Ptr(); });
}

FormatHandle FirstOfType(const Resource::FormatArray& formats, const TypeHandle& type)
{
    for (const FormatHandle& format : formats) {
        if (SameType(format, type))
            return format;
    }
    return {};
}

FormatHandle NewFormat(const TypeHandle& type)
{
    QEN::StrongPtr<QEN::Abstract> made = QEN::CheckPointer(type)->Func_New();
    if (!dynamic_cast<ResourceFormat*>(made.Ptr()))
        return {};
    return QEN::StaticCast<ResourceFormat>(made);
}

// One step: an import by the destination when it can, else an export by the source.
int32_t ConvertStep(const FormatHandle& from, const FormatHandle& to, bool perform)
{
    const bool canImport = to->Func_CanImport(TypeOf(from));
    const bool canExport = from->Func_CanExport(TypeOf(to));
    if (canImport)
        g_conversionIsImport = true;
    else if (canExport)
        g_conversionIsImport = false;
    if (!perform)
        return canImport || canExport ? 1 : 0;
    int32_t status = FormatFailed;
    if (canImport)
        status = to->Func_Import(from);
    else if (canExport)
        status = from->Func_Export(to);
    to->Status = static_cast<Enum_ResourceFormatStatus>(status);
    if (status == FormatSuccess)
        to->Func_Initialize();
    return status;
}

struct SearchNode {
    int32_t predecessor = -1;
    int32_t cost = kUnreachable;
    bool visited = false;
    int32_t status = FormatFailed;
};

// Least-cost search from the wanted format towards the formats the resource holds; -1 when none is reached.
// reachedPending tells whether the search met a format the resource holds that is still importing.
int32_t FindSource(std::vector<SearchNode>& nodes, int32_t target, bool& reachedPending)
{
    const auto& prototypes = ResourceFormat::ResourceFormats;
    int32_t current = target;
    while (true) {
        bool improved = false;
        for (int32_t j = 0; j < int32_t(nodes.size()); ++j) {
            if (j == current)
                continue;
            int32_t cost = nodes[current].cost + kUnreachable;
            if (ConvertStep(prototypes[j], prototypes[current], false) == 1) {
                const bool direction = g_conversionIsImport;
                cost = nodes[current].cost + prototypes[j]->Func_GetPriority(TypeOf(prototypes[current]), direction)
                    + prototypes[current]->Func_GetPriority(TypeOf(prototypes[j]), !direction);
            }
            if (cost < nodes[j].cost && !nodes[j].visited) {
                nodes[j].cost = cost;
                nodes[j].predecessor = current;
                improved = true;
            }
        }
        int32_t chosen = -1;
        for (int32_t j = 0; j < int32_t(nodes.size()); ++j) {
            if (!nodes[j].visited && nodes[j].cost < kUnreachable && (chosen < 0 || nodes[j].cost < nodes[chosen].cost))
                chosen = j;
        }
        if (!improved && chosen < 0)
            return -1;
        if (chosen < 0)
            return -1;
        nodes[chosen].visited = true;
        current = chosen;
        if (nodes[current].status == FormatSuccess)
            return current;
        if (nodes[current].status == FormatPending)
            reachedPending = true;
    }
}

} // namespace

void Resource::AddFormat(const FormatHandle& format)
{
    QEN::CheckPointer(format)->Resource = GetThis();
    Formats.push_back(format);
}

FormatHandle Resource::Func_ConvertFormat(const TypeHandle& type, bool report)
{
    for (auto it = Formats.rbegin(); it != Formats.rend(); ++it) {
        if (!SameType(*it, type))
            continue;
        if ((*it)->Is(Enum_ResourceFormatStatus::E_Expired))
            break;
        if ((*it)->Is(Enum_ResourceFormatStatus::E_Pending))
            return {};
        return *it;
    }
    QEN::StrongPtr<Resource> keepAlive = GetThis().lock();
    if (ConvertResourceFormat(type, report) != FormatSuccess)
        return {};
    return Func_FindFormat(type);
}

int32_t Resource::ConvertResourceFormat(const TypeHandle& wanted, bool report)
{
    QEN::StrongPtr<APINode> formatBase = Root::NodeOf(ResourceFormat::sType);
    if (!wanted || !formatBase || wanted == formatBase || !wanted->Func_IsA(formatBase)) {
        QEN::LogError("Invalid format provided.");
        return FormatFailed;
    }
    Debug("Resource '" + GetURI() + "' converting from " + DescribeConversionPath(wanted) + ".");

    const auto& prototypes = ResourceFormat::ResourceFormats;
    const TypeHandle nullType = Root::NodeOf(RFNull::sType);
    std::vector<SearchNode> nodes(prototypes.size());
    int32_t target = -1;
    for (size_t i = 0; i < prototypes.size(); ++i) {
        QEN::CheckPointer(prototypes[i])->Resource = GetThis();
        const TypeHandle type = TypeOf(prototypes[i]);
        for (const FormatHandle& format : Formats) {
            if (SameType(format, type))
                nodes[i].status = int32_t(format->Status);
        }
        if (nullType && type == nullType)
            nodes[i].status = FormatSuccess;
        if (target < 0 && type == wanted)
            target = int32_t(i);
    }
    const size_t formatsBefore = Formats.size();
    const bool hadFormats = formatsBefore > 0;
    int32_t source = -1;
    bool reachedPending = false;
    if (target >= 0) {
        nodes[target].cost = 0;
        nodes[target].visited = true;
        source = FindSource(nodes, target, reachedPending);
    }
    // A chain that could start at a format still importing is no failure yet: the conversion waits for it, as a
    // chain through such a format does, and is asked again once that format has finished.
    if (source < 0 && reachedPending)
        return FormatPending;
    if (source < 0) {
        if (report && hadFormats)
            QEN::LogWarning("Could not indirectly convert resource '" + GetURI() + "' from "
                + DescribeConversionPath(wanted) + ".");
        else if (report)
            QEN::LogWarning("Could not convert resource '" + GetURI() + "' to " + URIOf(wanted) + ".");
        return FormatFailed;
    }

    int32_t node = source;
    const TypeHandle sourceType = TypeOf(prototypes[node]);
    FormatHandle from;
    if (nullType && sourceType == nullType) {
        from = NewFormat(nullType);
        QEN::CheckPointer(from)->Resource = GetThis();
    } else {
        from = FirstOfType(Formats, sourceType);
    }
    while (nodes[node].predecessor != -1) {
        const int32_t next = nodes[node].predecessor;
        const TypeHandle nextType = TypeOf(prototypes[next]);
        FormatHandle to = FirstOfType(Formats, nextType);
        if (to && to->Is(Enum_ResourceFormatStatus::E_Pending))
            return FormatPending;
        if (!to) {
            to = NewFormat(nextType);
            AddFormat(to);
        }
        Debug("Resource converting from " + URIOf(TypeOf(from)) + " to " + URIOf(nextType) + ".");
        const int32_t status = ConvertStep(from, to, true);
        if (status == FormatFailed) {
            if (report) {
                const bool loud = SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Client
                    || SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Process;
                QEN::LogAt(loud ? Enum_LogLevel::E_Warning : Enum_LogLevel::E_Verbose,
                    "Failed resource conversion '" + GetURI() + "' from " + URIOf(TypeOf(from)) + " to "
                        + URIOf(nextType) + ".");
            }
            Formats.resize(std::min(Formats.size(), formatsBefore));
            LastFailedFormat = nextType;
            return FormatFailed;
        }
        if (status == FormatPending)
            return FormatPending;
        LastFailedFormat.reset();
        from = to;
        node = next;
    }
    return FormatSuccess;
}

String Resource::DescribeConversionPath(const TypeHandle& wanted) const
{
    String text = "{";
    for (size_t i = 0; i < Formats.size(); ++i) {
        const ResourceFormat* format = QEN::CheckPointer(Formats[i]);
        if (i > 0)
            text += ", ";
        if (format->Is(Enum_ResourceFormatStatus::E_Expired))
            text += "[E]";
        else if (format->Is(Enum_ResourceFormatStatus::E_Pending))
            text += "[P]";
        text += URIOf(Root::NodeOf(format->GetType()));
    }
    return text + "} to " + URIOf(wanted);
}

FormatHandle Resource::Func_CreateFormat(const TypeHandle& type, bool replace)
{
    FormatHandle format;
    if (replace)
        Func_RemoveFormat(type);
    else
        format = Func_ConvertFormat(type, false);
    if (format)
        return format;
    format = NewFormat(type);
    AddFormat(format);
    return format;
}

FormatHandle Resource::Func_FindFormat(const TypeHandle& type) const
{
    for (auto it = Formats.rbegin(); it != Formats.rend(); ++it) {
        if (SameType(*it, type))
            return (*it)->Is(Enum_ResourceFormatStatus::E_Expired) ? FormatHandle() : *it;
    }
    return {};
}

void Resource::Func_RemoveFormat(const TypeHandle& type)
{
    for (auto it = Formats.begin(); it != Formats.end(); ++it) {
        if (!SameType(*it, type))
            continue;
        Debug("Resource '" + GetURI() + "' removing format " + URIOf(type) + ".");
        // The format may be the caller itself: it stays alive until this call returns.
        FormatHandle removed = *it;
        Formats.erase(it);
        return;
    }
}

void Resource::Func_ExpireFormats(const QEN::Array<TypeHandle>& keep)
{
    for (const FormatHandle& format : Formats) {
        const TypeHandle type = TypeOf(format);
        if (format->Is(Enum_ResourceFormatStatus::E_Expired) || IsKept(type, keep))
            continue;
        Debug("Resource '" + GetURI() + "' expiring format " + URIOf(type) + ".");
        format->Status = Enum_ResourceFormatStatus::E_Expired;
        format->Func_Terminate();
    }
}

void Resource::Func_UnexpireFormat(const TypeHandle& type)
{
    for (const FormatHandle& format : Formats) {
        if (!SameType(format, type) || !format->Is(Enum_ResourceFormatStatus::E_Expired))
            continue;
        Debug("Resource '" + GetURI() + "' unexpiring format " + URIOf(type) + ".");
        format->Status = Enum_ResourceFormatStatus::E_Success;
    }
}

void Resource::Func_MuteFormats(const QEN::Array<TypeHandle>& keep)
{
    FormatArray kept;
    for (const FormatHandle& format : Formats) {
        if (IsKept(TypeOf(format), keep))
            kept.push_back(format);
        else
            MutedFormats.push_back(format);
    }
    Formats = std::move(kept);
}

void Resource::Func_UnmuteFormats()
{
    Formats.insert(Formats.end(), MutedFormats.begin(), MutedFormats.end());
    MutedFormats.clear();
}

void Resource::Func_MuteLinkedFormats()
{
    if (!MutedLinkedFormats.empty())
        QEN::FailAssertion("m_MutedLinkedFormats.empty()");
    MutedLinkedFormats = std::move(LinkedFormats);
    LinkedFormats.clear();
}

void Resource::Func_UnmuteLinkedFormats()
{
    if (!LinkedFormats.empty())
        QEN::FailAssertion("m_LinkedFormats.empty()");
    LinkedFormats = std::move(MutedLinkedFormats);
    MutedLinkedFormats.clear();
}

} // namespace Root
