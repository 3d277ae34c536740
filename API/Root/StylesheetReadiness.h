// The readiness operations of the stylesheet resource: a reference that may still name an unresolved placeholder is
// looked up again, the wanted format is made, and an application runs at once when the stylesheet is ready or later
// from a wait callback. The stylesheet class takes them as its own static members by deriving from
// StylesheetReadiness<Stylesheet>; the class provides the resource look-ups and the engine's wait-callback queue:
//   static StrongPtr<Abstract> Func_FindURI(uri, type, domain), sType, UnresolvedDomain, GetURI(), Formats,
//   Func_ConvertFormat(formatType, create), Func_FindFormat(formatType), Get_Finished(),
//   static void AddWaitCallback(file, line, std::function<bool()> condition, std::function<void()> action).
#pragma once

#include "Base/Abstract.h"
#include "Base/CheckPointer.h"

#include <cstdint>
#include <functional>

namespace Root {

class APINode;

template <class S> class StylesheetReadiness {
public:
    using Reference = QEN::WeakPtr<S>;
    using FormatType = QEN::WeakPtr<APINode>;
    using Action = std::function<void()>;

    // Rebinds a reference to a placeholder to the real stylesheet once one exists under its URI.
    static void ResolveReference(Reference& reference) { Resolve(reference); }

    // The format of the type, converted when needed; null while the reference names a placeholder.
    static auto ResolveAndConvert(const FormatType& formatType, Reference& reference, bool create)
    {
        using Format = decltype(std::declval<S&>().Func_ConvertFormat(formatType, create));
        if (!Resolve(reference))
            return Format();
        return QEN::CheckPointer(reference)->Func_ConvertFormat(formatType, create);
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
            // Copies only: the wait must not keep the stylesheet alive.
            auto shared = std::make_shared<Reference>(reference);
            S::AddWaitCallback(
                file, line,
                [shared, formatType, create]() {
                    // A stylesheet destroyed while waiting ends the wait; the action then finds nothing to apply.
                    if (!*shared)
                        return true;
                    Resolve(*shared);
                    ResolveAndConvert(formatType, *shared, create);
                    QEN::StrongPtr<S> current = shared->lock();
                    return !current || current->Get_Finished();
                },
                [shared, formatType, action]() {
                    QEN::StrongPtr<S> current = shared->lock();
                    if (current && current->Func_FindFormat(formatType))
                        action();
                });
            return true;
        }
        if (!stylesheet->Func_FindFormat(formatType))
            return false;
        action();
        return true;
    }

private:
    // Steps shared by both look-ups; false while the stylesheet found is still a placeholder.
    static bool Resolve(Reference& reference)
    {
        S* stylesheet = QEN::CheckPointer(reference);
        if (!stylesheet->UnresolvedDomain)
            return true;
        QEN::StrongPtr<QEN::Abstract> found
            = S::Func_FindURI(stylesheet->GetURI(), S::sType.lock(), stylesheet->UnresolvedDomain);
        auto* typed = dynamic_cast<S*>(found.Ptr());
        if (!typed || typed->UnresolvedDomain)
            return false;
        reference = QEN::StaticCast<S>(found);
        return true;
    }
};

} // namespace Root
