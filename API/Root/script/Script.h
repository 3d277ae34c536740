// Root::Script: the code behind an event, a function or a resource: source text, or a flow graph.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/InstanceMeta.h"
#include "Base/TypeName.h"
#include "Root/RootEnums.gen.h"

namespace Root {

class APINode;
class Instance;
class Rect;
class ScriptNode;

class Script : public QEN::Abstract {
    QEN_OBJECT(Script)

public:
    // Overwrite assigns through the base.
    Script& operator=(const Script& other) = default;

    // A native handler that an Internal script stands for.
    using InternalFunction = void (*)();
    // The typed native Draw handler of a canvas drawn by a renderer: the canvas's owner instance, the canvas, its
    // render context and the area drawn. Root does not know the GUI classes, so both arrive as engine objects.
    using DrawFunction = void (*)(const QEN::StrongPtr<Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& canvas,
        const QEN::StrongPtr<QEN::Abstract>& renderContext, const Rect& area);

    static QEN::StrongPtr<Script> Func__New();
    static QEN::StrongPtr<Script> Func__New(int32_t language, InternalFunction function, const String& code);
    void Constructor() { }
    void Constructor(int32_t language, InternalFunction function, const String& code);

    // Makes the script a flow graph holding only its start node; the code stays.
    void Func_Clear();
    bool Get_Valid() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Script& other) const;

    QEN::WeakPtr<APINode> Event;
    // Lua unless said otherwise, in memory and in the stored form.
    int32_t Language = int32_t(Enum_ScriptLanguage::E_Lua);
    String Code;
    QEN::StrongPtr<APINode> API;
    QEN::StrongPtr<ScriptNode> RootNode;
    QEN::StrongPtr<Script> LinkedScript;
    int32_t CachedTestInstanceCounter = 0;

    InternalFunction m_InternalFunction = nullptr;
    DrawFunction m_DrawFunction = nullptr;
    QEN::WeakPtr<QEN::Abstract> m_Domain;
    String m_CachedSource;
    QEN::Array<String> m_CachedLines;
    QEN::InstanceMeta m_Locals;

protected:
    Script() = default;
    Script(const Script& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Script, "class Root::Script")
