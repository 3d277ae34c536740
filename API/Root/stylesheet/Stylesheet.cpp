// The stylesheet resource: its source script, copies, and applying its rules to an object now or once it is ready.
#include "API/Root/stylesheet/Stylesheet.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/script/Script.h"
#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"
#include "Base/Serial.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

namespace Root {

namespace {

using SelectorMode = ResourceStylesheetRuleSelector::Enum_SelectorMode;

// Enumeration and flag constants may be given by name, and styling leaves the override marks alone.
constexpr int32_t kChangerAspects = QEN::SerialPropertyPath::ByName | QEN::SerialPropertyPath::KeepOverride;

// One application waiting for its stylesheet. The stylesheet Apply was called on is held weakly too: it may be a
// placeholder that is replaced and destroyed before the application runs.
struct PendingApplication {
    // Needed only for its project, which becomes the owner object of the changes; if it has gone,
    // the rules are still applied, with a null owner.
    QEN::WeakPtr<Stylesheet> caller;
    // The stylesheet whose rules are read, as resolved when Apply was called; it is resolved once
    // more before use.
    QEN::WeakPtr<Stylesheet> stylesheet;
    // Held weakly so that waiting for a stylesheet does not keep the object alive.
    QEN::WeakPtr<QEN::Abstract> target;
};

template <class I> bool HasTag(const I& instance, const String& tag)
{
    for (const String& candidate : instance.Tags) {
        if (candidate == tag)
            return true;
    }
    return false;
}

// An Instance gives its name directly. Any other object is asked by serializing it into a getter
// for the "Name" property, which is why the parameter is not const.
bool NameMatches(QEN::Abstract& object, const String& text)
{
    if (auto* instance = dynamic_cast<Instance*>(&object))
        return instance->Name == text;
    QEN::PropertyGetter getter({ "Name" }, { -1 });
    object.Serialize(&getter);
    // The pointer form of any_cast gives null instead of throwing when the getter holds something
    // other than a Variant. A Variant without a type counts as no name, so it does not match even
    // an empty text.
    const auto* value = std::any_cast<Variant>(&getter.mVariant);
    return value && value->Get_Type() && value->Get_String() == text;
}

bool SelectorPasses(
    const ResourceStylesheetRuleSelector& selector, QEN::Abstract& object, const QEN::StrongPtr<APINode>& objectType)
{
    switch (SelectorMode(selector.Mode)) {
    case SelectorMode::E_Type:
        // The test is IsA, so a selector for a base type also passes objects of derived types. A
        // missing type on either side fails.
        return objectType && selector.Type && objectType->Func_IsA(selector.Type);
    case SelectorMode::E_Name:
        return NameMatches(object, selector.Text);
    case SelectorMode::E_Tag: {
        // Tags are read only from an Instance; a tag selector fails on every other object.
        auto* instance = dynamic_cast<Instance*>(&object);
        return instance && HasTag(*instance, selector.Text);
    }
    }
    // A Mode without a case above puts no condition on the object.
    return true;
}

// Every selector is evaluated, as a name test may read the object; all must pass.
bool SetMatches(
    const ResourceStylesheetRuleSelectorSet& set, QEN::Abstract& object, const QEN::StrongPtr<APINode>& objectType)
{
    // A set without selectors therefore matches every object, whereas a rule without sets matches
    // none.
    bool matched = true;
    for (const ResourceStylesheetRuleSelector& selector : set.Selectors) {
        if (!SelectorPasses(selector, object, objectType))
            matched = false;
    }
    return matched;
}

// Writes one field inside the member called first, for example Red within a colour property.
// Copying the base changer carries over its aspects and owner object; only path, indices and value
// are replaced. Each call serializes the target once.
void Change(QEN::Abstract& target, const QEN::PropertyChanger& base, const String& first, const char* field,
    const Variant& value)
{
    QEN::PropertyChanger changer(base);
    changer.mPathNames = { first, field };
    changer.mPathIndices = { -1, -1 };
    changer.mVariant = value;
    target.Serialize(&changer);
}

// Assigns one declaration to the target. Colours and font parameters are split into their fields
// and written one by one through Change; any other member takes the value as it is through the
// full property path. Property must hold at least one name.
void ApplyDeclaration(const ResourceStylesheetRuleDeclaration& declaration, QEN::Abstract& target,
    const QEN::StrongPtr<QEN::Abstract>& context)
{
    QEN::StrongPtr<APINode> type = Root::NodeOf(target.GetType());
    QEN::CheckPointer(type);
    const String first = declaration.Property.at(0);
    // The first name decides whether the property may be styled at all: an unknown member, or one
    // without the style flag, makes the declaration a silent no-op.
    QEN::StrongPtr<APINode> member = type->Func_FindChild({ first }, true);
    if (!member || !member->Has(Enum_APINodeFlags::E_style))
        return;
    QEN::PropertyChanger changer(declaration.Property, { -1 }, declaration.Value);
    changer.mAspects = kChangerAspects;
    changer.mOwnerObject = context;
    const QEN::StrongPtr<APINode> valueType = member->Get_Type().lock();
    if (valueType && valueType == APINode::FindExisting("Root.Color")) {
        // Colours travel as a packed ARGB number, the form HexColor and RgbColor produce.
        // 0xFFFF8000 writes Red 255, Green 128, Blue 0 and Alpha 255. Text, such as a colour
        // keyword kept as an identifier, leaves the property unchanged.
        if (!declaration.Value.Get_IsNumeric())
            return;
        const Color color = Color::_New5(declaration.Value.Get_Int());
        Change(target, changer, first, "Red", Variant(color.Red));
        Change(target, changer, first, "Green", Variant(color.Green));
        Change(target, changer, first, "Blue", Variant(color.Blue));
        Change(target, changer, first, "Alpha", Variant(color.Alpha));
        return;
    }
    // A CSS colour given to a floating-point colour: each byte in the range 0 to 1.
    if (valueType && valueType == APINode::FindExisting("Root.ColorHDR")) {
        if (!declaration.Value.Get_IsNumeric())
            return;
        const ColorHDR color = ColorHDR::_New4(Color::_New5(declaration.Value.Get_Int()));
        Change(target, changer, first, "Red", Variant(color.Red));
        Change(target, changer, first, "Green", Variant(color.Green));
        Change(target, changer, first, "Blue", Variant(color.Blue));
        Change(target, changer, first, "Alpha", Variant(color.Alpha));
        return;
    }
    if (valueType && valueType == FontParameters::sType.lock()) {
        // The type must be Font itself. The first test matters when Font has no node: without it,
        // the null type of an empty value would compare equal to the null node and pass.
        if (!Root::NodeOf(Font::sType) || declaration.Value.Get_Type() != Root::NodeOf(Font::sType))
            return;
        // Keeps the font alive while its parameters are read through the raw pointer below.
        QEN::StrongPtr<QEN::Abstract> held = declaration.Value.Get_Pointer();
        auto* font = dynamic_cast<Font*>(held.Ptr());
        if (!font)
            QEN::ReportNullPointer(&Font::sType);
        const FontParameters& parameters = font->Parameters;
        // All five fields are written, so those the stylesheet text did not mention are replaced
        // too: a font( value without bold turns Bold off unless its Font says otherwise.
        Change(target, changer, first, "Family", Variant(parameters.Family));
        Change(target, changer, first, "Size", Variant(parameters.Size));
        Change(target, changer, first, "Outline", Variant(parameters.Outline));
        Change(target, changer, first, "Bold", Variant(parameters.Bold));
        Change(target, changer, first, "Italics", Variant(parameters.Italics));
        return;
    }
    target.Serialize(&changer);
}

// Runs one pending application; a stylesheet or target that went away turns it into nothing.
void ApplyStylesheetDeclarations(const PendingApplication& pending)
{
    // A local copy, because resolving may redirect the reference while the pending record is
    // const.
    Stylesheet::Reference reference = pending.stylesheet;
    // The strong pointer keeps the target alive until the last declaration has been applied.
    QEN::StrongPtr<QEN::Abstract> target = pending.target.lock();
    if (!reference || !target)
        return;
    // A placeholder that has been replaced since Apply is read through the stylesheet that replaced it.
    Stylesheet::ResolveReference(reference);
    QEN::StrongPtr<Stylesheet> stylesheet = reference.lock();
    QEN::CheckPointer(stylesheet);
    Resource::FormatHandle found = stylesheet->Func_FindFormat(Root::NodeOf(RFStylesheet::sType));
    auto* format = dynamic_cast<RFStylesheet*>(found.Ptr());
    if (!format)
        QEN::ReportNullPointer(&RFStylesheet::sType);
    QEN::StrongPtr<QEN::Abstract> context;
    if (QEN::StrongPtr<Stylesheet> caller = pending.caller.lock())
        context = caller->Project.lock();
    const QEN::StrongPtr<APINode> targetType = Root::NodeOf(target->GetType());
    // Rules run in source order and each one writes straight to the target, so of two matching
    // rules that set the same property the later wins. Selector specificity plays no part.
    for (const ResourceStylesheetRule& rule : format->Rules) {
        for (const ResourceStylesheetRuleSelectorSet& set : rule.SelectorSets) {
            if (!SetMatches(set, *target, targetType))
                continue;
            for (const ResourceStylesheetRuleDeclaration& declaration : rule.Declarations)
                ApplyDeclaration(declaration, *target, context);
            // One matching alternative is enough. Without this, a rule whose selector list matches
            // the object twice would write its declarations twice.
            break;
        }
    }
}

} // namespace

// Creation has two phases: NewPtr only makes the object, and Constructor and PostInit then run in
// this order. A stylesheet made by NewPtr alone has had neither.
QEN::StrongPtr<Stylesheet> Stylesheet::Func__New()
{
    QEN::StrongPtr<Stylesheet> stylesheet = QEN::NewPtr<Stylesheet>();
    stylesheet->Constructor();
    stylesheet->PostInit();
    return stylesheet;
}

Stylesheet::~Stylesheet()
{
    // Runs while the members of Stylesheet still exist; they are destroyed only after this body
    // ends.
    Destructor();
}

// Applies the rules to the object, possibly only after this call has returned. Nothing happens if
// the stylesheet cannot be resolved or has no formats.
void Stylesheet::Func_Apply(QEN::StrongPtr<QEN::Abstract> object)
{
    Reference reference = GetThis();
    // A stylesheet named by another resource of the same project file is a placeholder without formats until it
    // is looked up: the formats that count are those of the stylesheet it stands for.
    ResolveReference(reference);
    QEN::StrongPtr<Stylesheet> resolved = reference.lock();
    if (!resolved || resolved->Formats.empty())
        return;
    // The action may run later, so the lambda captures this record by value. It keeps both the
    // stylesheet Apply was called on and the resolved one, which can differ.
    PendingApplication pending { GetThis(), reference, object };
    WhenReady("api/root/root/stylesheet/method_apply", 8, RFStylesheet::sType, reference, true,
        [pending]() { ApplyStylesheetDeclarations(pending); });
}

// Returns the script's code as CSS text, converting it only when it is stored in another language.
String Stylesheet::TranscribeSource(const QEN::StrongPtr<Script>& script)
{
    // No source is no rules.
    if (!script)
        return String();
    constexpr auto kCSS = int32_t(Enum_ScriptLanguage::E_CSS);
    // CSS text as written needs no engine.
    if (script->Language == kCSS)
        return script->Code;
    // Must be read before the context is created. Only when there was no engine beforehand is the
    // context's engine released, so one that was already in use stays untouched. The text is taken
    // first, as transcribing needs the context.
    const bool engineExisted = QEN::gEngine != nullptr;
    QEN::ScriptContext context = QEN::ScriptContext::Create(QEN::gEngine);
    const String text = QEN::TranscribeScript(context, script, kCSS, false);
    if (!engineExisted)
        context.ReleaseEngine();
    return text;
}

void Stylesheet::AddWaitCallback(
    const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action)
{
    // A condition that already holds runs the action at once on the caller's stack, so its effects
    // are complete when this returns. Otherwise the wait goes to sWaitQueue if that is set, and to
    // the engine only if it is not.
    if (condition()) {
        action();
        return;
    }
    if (sWaitQueue) {
        sWaitQueue(file, line, std::move(condition), std::move(action));
        return;
    }
    if (QEN::gEngine) {
        QEN::gEngine->AddWaitCallback(file, line, std::move(condition), std::move(action));
        return;
    }
    // Before the script engine exists nothing runs waits: the application is dropped, and said so.
    QEN::LogWarning("No wait-callback queue for the deferred stylesheet application at " + String(file) + ":"
        + std::to_string(line));
}

void Stylesheet::Serialize(QEN::Serial* serial)
{
    // The serializer is given this object before any member is passed to it.
    serial->SetThis(this);
    serial->SerializePointer(
        "Event_Stylesheet", &Event_Stylesheet, Root::NodeOf(Script::sType),
        []() -> QEN::StrongPtr<QEN::Abstract> { return Script::Func__New(); }, false);
    Resource::Serialize(serial);
}

// Copy construction stands in for the Constructor call of Func__New; PostInit still comes last,
// once CloneFrom has finished.
QEN::StrongPtr<QEN::Abstract> Stylesheet::AbstractClone() const
{
    QEN::StrongPtr<Stylesheet> copy = QEN::NewPtr<Stylesheet>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Stylesheet::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    // The event script is taken over by pointer, so both stylesheets refer to the same Script
    // until CopyEvents gives this one its own. Overwriting with itself or with a resource of
    // another kind leaves the event alone.
    if (const auto* source = dynamic_cast<const Stylesheet*>(other.Ptr()); source && source != this)
        Event_Stylesheet = source->Event_Stylesheet;
}

// Replaces the event script with a clone, so that later changes to it no longer reach other
// holders of the old one. A clone that is not a Script leaves the event null.
void Stylesheet::CopyEvents()
{
    if (Event_Stylesheet) {
        QEN::StrongPtr<QEN::Abstract> copy = Event_Stylesheet->AbstractClone();
        Event_Stylesheet = dynamic_cast<Script*>(copy.Ptr()) ? QEN::StaticCast<Script>(copy) : nullptr;
    }
}

} // namespace Root
