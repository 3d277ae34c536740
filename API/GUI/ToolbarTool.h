// GUI::ToolbarTool: one button of a toolbar. Plain data until its toolbar gives it a toolkit tool; from then on its
// state goes through to that tool and is read back from it.
#pragma once

#include "API/GUI/BuiltItem.h"
#include "API/Root/resources/Instance.h"
#include "GUI/GUIEnums.gen.h"

namespace Toolkit {
class gui_tool;
} // namespace Toolkit

namespace Root {
class Image;
class Script;
} // namespace Root

namespace QEN {
class Engine;
} // namespace QEN

namespace GUI {

class Toolbar;

class ToolbarTool : public Root::Instance, public ToolbarToolEnums {
    QEN_OBJECT(ToolbarTool)

public:
    // Deletes the toolkit tool.
    ~ToolbarTool() override;

    static QEN::StrongPtr<ToolbarTool> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }

    bool Get_Checked();
    void Set_Checked(bool checked);
    bool Get_Enabled();
    void Set_Enabled(bool enabled);
    String Get_Text();
    void Set_Text(const String& text);
    String Get_TooltipText();
    void Set_TooltipText(const String& text);
    void Set_Icon(const QEN::WeakPtr<Root::Image>& icon);
    void Set_Data(const QEN::StrongPtr<QEN::Abstract>& data) { Data = data; }
    void Set_Toolbar(const QEN::WeakPtr<GUI::Toolbar>& toolbar) { Toolbar = toolbar; }

    // The owner queries go to the toolbar; without one: none, no engine, not frozen.
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;
    QEN::Engine* GetOwnerEngine() const;
    bool IsFrozen() const;

    // The toolkit tool the toolbar built, with the rendered icon it shows. The earlier tool is taken off the toolbar
    // that lists it and deleted; null detaches the tool.
    void SetNativeTool(Toolkit::gui_tool* tool, const QEN::StrongPtr<Root::Image>& icon = nullptr);
    Toolkit::gui_tool* GetNativeTool() const { return m_built.Get(); }
    void SetRenderedIcon(const QEN::StrongPtr<Root::Image>& icon) { m_built.SetIcon(icon); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const ToolbarTool& other) const;

    Enum_ToolbarToolStyle Style = Enum_ToolbarToolStyle::E_Button;
    bool Checked = false;
    String Text;
    String TooltipText;
    QEN::WeakPtr<Root::Image> Icon;
    int32_t ToolID = -1;
    QEN::StrongPtr<QEN::Abstract> Data;
    bool Enabled = true;
    QEN::WeakPtr<GUI::Toolbar> Toolbar;
    QEN::StrongPtr<Root::Script> evt_Clicked;

protected:
    // Out of line, as the destructor: only there is the toolkit item a complete type.
    ToolbarTool();
    // Every value but the toolkit tool, which stays with its one owner.
    ToolbarTool(const ToolbarTool& other);
    ToolbarTool& operator=(const ToolbarTool& other) = delete;

private:
    void CopyValues(const ToolbarTool& other);
    void RefreshIcon();

    BuiltItem<Toolkit::gui_tool> m_built;
};

// Whether two data objects of tools or menus are the same or equal objects of one type.
bool SameItemData(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b);

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::ToolbarTool, "class GUI::ToolbarTool")
