// The stylesheet format: CSS text parsed into rules, variable sections into style variables and property nodes.
#include "API/Root/stylesheet/RFStylesheet.h"

#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/script/Script.h"
#include "API/Root/stylesheet/RFStylesheetInternal.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/tree/APINodeInternal.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Support/css/Parser.h"

namespace Root {

namespace {

using Support::Css::SelectorMatch;

// The parser's messages are cut where a fixed message buffer would cut them.
constexpr size_t kMaxErrorMessage = 99;

const char* const kEditorSections[] = {
    "Editor.ScripterStyles",
    "Editor.DocumentWindowStyles",
    "Editor.DocumentSceneStyles",
    "Editor.DocumentKeybindsStyles",
    "Editor.DocumentSpriteStyles",
};

// What the rule being imported declares about itself: a variable section and its name.
struct Section {
    bool active = false;
    String name;
};

bool IsEditorSection(const String& path)
{
    for (const char* section : kEditorSections) {
        if (path == section)
            return true;
    }
    return false;
}

void AppendTypeSelector(ResourceStylesheetRuleSelectorSet& set, const String& path)
{
    ResourceStylesheetRuleSelector& selector = set.Selectors.emplace_back();
    selector.Mode = enum_int(ResourceStylesheetRuleSelector::Enum_SelectorMode::E_Type);
    selector.Type = APINode::Func_FindURI(path);
}

// One comma-separated alternative; combinators are dropped, a class right after a name or class extends its path.
void ImportSelector(const Support::Css::Selector& source, ResourceStylesheetRuleSelectorSet& set, Section& section)
{
    String path;
    const auto& chain = source.chain;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Support::Css::SimpleSelector& simple = chain[i];
        switch (simple.match) {
        case SelectorMatch::Tag:
        case SelectorMatch::Class:
            path += simple.value;
            if (i + 1 < chain.size() && chain[i + 1].match == SelectorMatch::Class) {
                path += ".";
                break;
            }
            if (IsEditorSection(path)) {
                section.active = true;
                section.name = path;
            }
            AppendTypeSelector(set, path);
            path.clear();
            break;
        case SelectorMatch::Id: {
            ResourceStylesheetRuleSelector& selector = set.Selectors.emplace_back();
            selector.Mode = enum_int(ResourceStylesheetRuleSelector::Enum_SelectorMode::E_Name);
            selector.Text = simple.value;
            break;
        }
        case SelectorMatch::PseudoClass:
            if (simple.value == "variables") {
                section.active = true;
                section.name.clear();
            } else if (simple.value == "constants") {
                section.active = true;
                section.name = "constants";
            }
            break;
        default:
            break;
        }
    }
}

// "Editor.ScripterStyles" names its nodes "Scripter..."; any other section is used whole.
String NodePrefix(const String& section)
{
    const String prefix = "Editor.";
    const String suffix = "Styles";
    if (section.size() >= prefix.size() + suffix.size() && section.compare(0, prefix.size(), prefix) == 0
        && section.compare(section.size() - suffix.size(), suffix.size(), suffix) == 0)
        return section.substr(prefix.size(), section.size() - prefix.size() - suffix.size());
    return section;
}

bool MakesPropertyNode(const Section& section, const detail::StylesheetValue& value)
{
    if (section.name == "constants" || !value.Type)
        return false;
    if (value.Type == FontParameters::sType.lock())
        return false;
    QEN::StrongPtr<APINode> resourceType = APINode::FindExisting("Root.Resource");
    return !(resourceType && value.Type->Func_IsA(resourceType));
}

QEN::StrongPtr<APINode> PropertyNode(const String& name, const detail::StylesheetValue& value)
{
    QEN::StrongPtr<APINode> node = APINode::Func__New();
    node->NodeType = int32_t(Enum_APINodeType::E_property);
    node->Name = name;
    node->Set_Type(value.Type);
    node->Flags = 0;
    node->Default = value.Text;
    node->EditorFlags = value.EditorFlags;
    node->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_user);
    return node;
}

void LogParseError(const Support::Css::ParseError& error)
{
    const String message = error.message.substr(0, kMaxErrorMessage);
    QEN::LogError("CSS error: " + message + "\nLine: " + std::to_string(error.line));
}

} // namespace

QEN::StrongPtr<RFStylesheet> RFStylesheet::Func__New()
{
    QEN::StrongPtr<RFStylesheet> format = QEN::NewPtr<RFStylesheet>();
    format->Constructor();
    format->PostInit();
    return format;
}

bool RFStylesheet::Func_CanImport(const TypeHandle& sourceType)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    QEN::CheckPointer(resource);
    QEN::StrongPtr<APINode> resourceType = Root::NodeOf(resource->GetType());
    if (!IsTypeA(resourceType, Root::NodeOf(Stylesheet::sType)))
        return false;
    return IsTypeA(sourceType, APINode::FindExisting("Root.RFInternal")) || TypeIsA<RFMemoryFiles>(sourceType);
}

int32_t RFStylesheet::Func_Import(const FormatHandle& source)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    const TypeHandle sourceType = TypeOf(source);
    String text;
    if (IsTypeA(sourceType, APINode::FindExisting("Root.RFInternal"))) {
        auto* stylesheet = dynamic_cast<Stylesheet*>(resource.Ptr());
        if (!stylesheet)
            QEN::ReportNullPointer(&Stylesheet::sType);
        text = Stylesheet::TranscribeSource(stylesheet->Event_Stylesheet);
    } else if (TypeIsA<RFMemoryFiles>(sourceType)) {
        const auto* memory = CheckedAs<RFMemoryFiles>(source);
        if (memory->Files.size() != 1)
            return FormatFailed;
        text = memory->Files[0].Stream.Get_Data();
    } else {
        return FormatFailed;
    }
    return ImportText(text) ? FormatSuccess : FormatFailed;
}

bool RFStylesheet::ImportText(const String& text)
{
    const Support::Css::Stylesheet sheet = Support::Css::Parser::Parse(text);
    for (const Support::Css::ParseError& error : sheet.errors)
        LogParseError(error);

    API = APINode::Func__New();
    Rules.clear();
    MapStringVariant variables;
    for (const Support::Css::Rule& source : sheet.rules) {
        if (source.kind != Support::Css::RuleKind::Style)
            continue;
        ResourceStylesheetRule& rule = Rules.emplace_back();
        Section section;
        for (const Support::Css::Selector& selector : source.selectors)
            ImportSelector(selector, rule.SelectorSets.emplace_back(), section);
        for (const Support::Css::Declaration& declaration : source.declarations) {
            ResourceStylesheetRuleDeclaration& target = rule.Declarations.emplace_back();
            target.Property = { declaration.property };
            detail::StylesheetValue value;
            if (!declaration.values.empty())
                value = detail::ConvertStylesheetValue(declaration.values.front(), variables);
            target.Value = value.Value;
            if (!section.active)
                continue;
            const String variable
                = section.name.empty() ? declaration.property : section.name + "." + declaration.property;
            variables.Set(variable, target.Value);
            if (MakesPropertyNode(section, value))
                API->AddChild(PropertyNode(NodePrefix(section.name) + declaration.property, value));
        }
    }
    return true;
}

void RFStylesheet::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Rules", &Rules);
    serial->SerializePointer(
        "API", &API, Root::NodeOf(APINode::sType),
        []() -> QEN::StrongPtr<QEN::Abstract> { return APINode::Func__New(); }, false);
    ResourceFormat::Serialize(serial);
}

void RFStylesheet::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFStylesheet*>(other.Ptr());
    if (!source || source == this)
        return;
    Rules = source->Rules;
    API = source->API;
}

bool RFStylesheet::operator==(const RFStylesheet& other) const
{
    return ResourceFormat::operator==(other) && Rules == other.Rules && NodeHandlesEqual(API, other.API);
}

} // namespace Root
