// A view's writers make the view's storage the variant's live value first; a script uses the view that matches the
// variant's array, as it does for the readers.
#include "API/Root/variant/VariantArrayViewGlue.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"

#include <string>

namespace Root {

namespace {

template <class T> struct StorageOf {
    template <class C> static QEN::Array<T>& Array(C* self) { return self->template ValueArray<T>(); }
};

// The variant has no member of its own for these operations.
struct NoNative { };

template <const char* Literal> struct NameOf {
    static constexpr const char* Text = Literal;
};

// The paths are literals and all share Root.Variant, so one look-up run finds each without a scan of its children.
void Install(const char* uri, Root::APINode::LuaCallerType caller)
{
    if (QEN::StrongPtr<APINode> node = QEN::gAPI->FindInRun(uri, true))
        node->LuaCaller = caller;
}

#define QEN_VIEW_OPERATION(View, T, Operation)                                                                         \
    {                                                                                                                  \
        static constexpr char text[] = "Root::Variant::_" #Operation "_" #View;                                        \
        constexpr Root::APINode::LuaCallerType caller = QEN::Glue::LuaArrayCaller<Variant, StorageOf<T>, NameOf<text>, \
            true, QEN::Glue::ArrayOperation::Operation, T, NoNative>();                                                \
        static_assert(caller != nullptr, "no array caller for Root.Variant._" #Operation "_" #View);                   \
        Install("Root.Variant._" #Operation "_" #View, caller);                                                        \
    }

#define QEN_VIEW(View, T)                                                                                              \
    QEN_VIEW_OPERATION(View, T, Add)                                                                                   \
    QEN_VIEW_OPERATION(View, T, InsertAt)                                                                              \
    QEN_VIEW_OPERATION(View, T, Insert)                                                                                \
    QEN_VIEW_OPERATION(View, T, RemoveAt)                                                                              \
    QEN_VIEW_OPERATION(View, T, Remove)                                                                                \
    QEN_VIEW_OPERATION(View, T, SetAt)                                                                                 \
    QEN_VIEW_OPERATION(View, T, SetBackAt)                                                                             \
    QEN_VIEW_OPERATION(View, T, Clear)

} // namespace

void InstallVariantArrayViewGlue()
{
    if (!QEN::gAPI)
        return;
    QEN_VIEW(ValueArrayBool, bool)
    QEN_VIEW(ValueArrayByte, uint8_t)
    QEN_VIEW(ValueArrayShort, int16_t)
    QEN_VIEW(ValueArrayInt, int32_t)
    QEN_VIEW(ValueArrayLong, int64_t)
    QEN_VIEW(ValueArrayFloat, float)
    QEN_VIEW(ValueArrayDouble, double)
    QEN_VIEW(ValueArrayString, String)
    QEN_VIEW(ValueArrayPointer, QEN::StrongPtr<QEN::Abstract>)
    QEN_VIEW(ValueArrayWeak, QEN::WeakPtr<QEN::Abstract>)
    QEN::gAPI->ForgetRun();
}

} // namespace Root
