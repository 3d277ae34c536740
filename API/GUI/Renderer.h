// GUI::Renderer: the base of the objects that draw canvases once per frame. It registers its Tick with the frame
// tick when initialized and removes it when destroyed; the base Tick draws nothing, since canvases with the
// module's own render context are drawn by their widget's paints.
#pragma once

#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

namespace GUI {

class Renderer : public QEN::Abstract {
    QEN_OBJECT(Renderer)

public:
    static QEN::StrongPtr<Renderer> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Renderer() override;

    void Constructor() { QEN::Abstract::Constructor(); }
    // Registers the tick; a derived renderer's PostInit runs this one.
    void PostInit();

    // The frame's drawing of a derived renderer.
    virtual void Func_Tick() { }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Renderer& other) const { return MatchEntries(other); }

protected:
    Renderer() = default;
    Renderer(const Renderer& other) = default;
    Renderer& operator=(const Renderer& other) = default;
};

// GUI.ActiveRenderer: the renderer the OpenGL and game code look for; empty until one is set.
inline QEN::StrongPtr<Renderer> ActiveRenderer;

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Renderer, "class GUI::Renderer")
