// GUI::Toolbar: the control that shows its tools as toolkit tools, icons tinted and scaled alike, and raises a
// tool's Clicked and then its own Selected when one is clicked.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/IconStyle.h"
#include "API/GUI/ToolbarTool.h"

namespace Root {
class ImageParameters;
} // namespace Root

namespace GUI {

class Toolbar : public Control, public IconStyle<Toolbar> {
    QEN_OBJECT(Toolbar)

public:
    using ToolHandle = QEN::StrongPtr<ToolbarTool>;

    ~Toolbar() override;

    static QEN::StrongPtr<Toolbar> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    void Func_Destroy() override;

    QEN::Array<ToolHandle>& Get_Tools() { return Tools; }
    // Takes the array and builds every tool anew on a created toolbar.
    void Set_Tools(const QEN::Array<ToolHandle>& tools);
    void Func__Add_Tools(const ToolHandle& tool);
    // Insertions and replacements reach the toolkit toolbar at the next rebuild.
    void Func__InsertAt_Tools(int32_t index, const ToolHandle& tool);
    void Func__Insert_Tools(const ToolHandle& existing, const ToolHandle& tool);
    void Func__SetAt_Tools(int32_t index, const ToolHandle& tool);
    void Func__SetBackAt_Tools(int32_t index, const ToolHandle& tool);
    void Func__RemoveAt_Tools(int32_t index);
    void Func__Remove_Tools(const ToolHandle& tool);
    void Func__Clear_Tools();
    ToolHandle& Func__GetAt_Tools(int32_t index) { return Tools.at(index); }
    ToolHandle& Func__GetBackAt_Tools(int32_t index) { return Tools.at(Func__Size_Tools() - 1 - index); }
    int32_t Func__Size_Tools() const { return int32_t(Tools.size()); }

    // A created toolbar builds its tools again, their icons in the tint and scale as they are now.
    void RenderIconsAgain();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Toolbar& other) const;

    QEN::Array<ToolHandle> Tools;
    QEN::StrongPtr<Root::Script> evt_Selected;

protected:
    Toolbar() = default;
    Toolbar(const Toolbar& other) = default;
    Toolbar& operator=(const Toolbar& other) = default;

private:
    // Builds the tool's toolkit tool at the end of the toolkit toolbar; answers the icon image still loading.
    QEN::StrongPtr<Root::Image> BuildTool(ToolbarTool& tool, const Root::ImageParameters& parameters);
    void WaitForIcon(
        const QEN::StrongPtr<Root::Image>& image, const Root::ImageParameters& parameters, Toolkit::gui_tool* native);
    // Before the toolkit toolbar goes, its tools leave it, so none forwards to it or outlives it there.
    void DetachTools();
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Toolbar, "class GUI::Toolbar")
