// The readiness operations of the stylesheet resource: a reference that may still name an unresolved placeholder is
// looked up again, the wanted format is made, and an application runs at once when the stylesheet is ready or later
// from a wait callback. The stylesheet class (a Root::Resource) takes them as its own static members by deriving
// from StylesheetReadiness<Stylesheet>, and gives them the engine's wait-callback queue as
//   static void AddWaitCallback(const char* file, int32_t line, std::function<bool()> condition,
//                               std::function<void()> action);
#pragma once

#include "Base/Abstract.h"
#include "Base/CheckPointer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Root {

class APINode;

template <class S> class StylesheetReadiness {
public:
    using Reference = QEN::WeakPtr<S>;
    using FormatType = QEN::WeakPtr<QEN::TypeNode>;
    using Action = std::function<void()>;

    // Rebinds a reference to a placeholder to the real stylesheet once one exists under its URI.
    static void ResolveReference(Reference& reference) { Resolve(reference); }

    // The format of the type, converted when needed (create is passed on to the conversion); null while the
    // reference names a placeholder.
    static auto ResolveAndConvert(const FormatType& formatType, Reference& reference, bool create)
    {
        using Format = decltype(std::declval<S&>().Func_ConvertFormat(NodeOf(formatType), create));
        if (!Resolve(reference))
            return Format();
        return QEN::CheckPointer(reference)->Func_ConvertFormat(NodeOf(formatType), create);
    }

    // Runs the action now when the stylesheet is finished, or schedules it for when it is; false when there is
    // nothing to apply (no stylesheet, no formats, or a finished stylesheet without the format).
    static bool WhenReady(const char* file, int32_t line, const FormatType& formatType, Reference& reference,
        bool create, const Action& action)
    {
        if (!reference)
            return false;
        ResolveAndConvert(formatType, reference, create);
        QEN::StrongPtr<S> stylesheet = reference.lock();
        if (stylesheet->Formats.empty())
            return false;
        if (!stylesheet->Get_Finished()) {
            // The condition rebinds the reference that the action then reads, so both share one copy. Copies only:
            // the wait must not keep the stylesheet alive.
            auto waiting = std::make_shared<Reference>(reference);
            S::AddWaitCallback(
                file, line,
                [waiting, formatType, create]() {
                    // A stylesheet destroyed while waiting ends the wait; the action then finds nothing to apply.
                    if (!*waiting)
                        return true;
                    Resolve(*waiting);
                    ResolveAndConvert(formatType, *waiting, create);
                    return QEN::CheckPointer(*waiting)->Get_Finished();
                },
                [waiting, formatType, action]() {
                    QEN::StrongPtr<S> current = waiting->lock();
                    if (current && current->Func_FindFormat(NodeOf(formatType)))
                        action();
                });
            return true;
        }
        if (!stylesheet->Func_FindFormat(NodeOf(formatType)))
            return false;
        action();
        return true;
    }

private:
    // Steps shared by both look-ups; false while the stylesheet found is still a placeholder.
    static bool Resolve(Reference& reference)
    {
        S* stylesheet = QEN::CheckPointer(reference);
        QEN::StrongPtr<QEN::Abstract> domain = stylesheet->UnresolvedDomain.lock();
        if (!domain)
            return true;
        QEN::StrongPtr<QEN::Abstract> found = S::Func_FindURI(stylesheet->GetURI(), domain, Root::NodeOf(S::sType));
        auto* typed = dynamic_cast<S*>(found.Ptr());
        if (!typed || typed->UnresolvedDomain.lock())
            return false;
        reference = QEN::StaticCast<S>(found);
        return true;
    }
};

} // namespace Root
