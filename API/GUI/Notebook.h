// GUI::Notebook: the tab control. Its tabs are NotebookTab records in Tabs; the owner-drawn toolkit notebook shows
// one page at a time and reports selection changes (Changed) and tabs closed with their close box (Removed).
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/NotebookTab.h"
#include "API/GUI/RFImage.h"

#include <memory>
#include <vector>

namespace GUI {

class Notebook : public Control {
    QEN_OBJECT(Notebook)

public:
    ~Notebook() override = default;

    static QEN::StrongPtr<Notebook> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_Custom; }

    void Func_AddTab(const QEN::StrongPtr<Control>& control, const String& text,
        const QEN::StrongPtr<Root::Image>& icon = nullptr, const QEN::StrongPtr<QEN::Abstract>& data = nullptr,
        bool closeButton = false);
    void Func_RemoveTab(int32_t index);
    void Func_DestroyTab(int32_t index);

    void Set_Tabs(const QEN::Array<NotebookTab>& tabs);
    void Func__Add_Tabs(const NotebookTab& tab);
    void Func__InsertAt_Tabs(int32_t index, const NotebookTab& tab);
    void Func__SetAt_Tabs(int32_t index, const NotebookTab& tab);

    int32_t Get_SelectedTabIndex();
    void Set_SelectedTabIndex(int32_t index);
    String Get_SelectedTabText();
    void Set_SelectedTabText(const String& text);
    QEN::StrongPtr<QEN::Abstract> Get_SelectedTabData();
    void Set_SelectedTabData(const QEN::StrongPtr<QEN::Abstract>& data);
    QEN::WeakPtr<QEN::Abstract> Get_LastSelectedTabData() const { return LastSelectedTabData; }
    void Set_LastSelectedTabData(const QEN::WeakPtr<QEN::Abstract>& data) { LastSelectedTabData = data; }
    // The tab colours are stored only: the notebook's widget draws its tabs in the strip's colours.
    void Set_SelectedTextColor(const Root::Color& color) { SetStyle(SelectedTextColor, color); }
    void Set_ArrowColor(const Root::Color& color) { SetStyle(ArrowColor, color); }
    void Set_BorderLightColor(const Root::Color& color) { SetStyle(BorderLightColor, color); }
    void Set_BorderDarkColor(const Root::Color& color) { SetStyle(BorderDarkColor, color); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Notebook& other) const;

    // A Root Direction4 value: Left, Up, Right, Down.
    int32_t TabDirection = 0;
    QEN::Array<NotebookTab> Tabs;
    bool CloseButtons = false;
    Root::Color TabColor { 0, 0, 0, 0 };
    bool m__Override_TabColor = false;
    Root::Color SelectedTabColor { 0, 0, 0, 0 };
    bool m__Override_SelectedTabColor = false;
    Root::Color SelectedTextColor { 0, 0, 0, 0 };
    bool m__Override_SelectedTextColor = false;
    Root::Color ArrowColor { 0, 0, 0, 0 };
    bool m__Override_ArrowColor = false;
    Root::Color BorderLightColor { 0, 0, 0, 0 };
    bool m__Override_BorderLightColor = false;
    Root::Color BorderDarkColor { 0, 0, 0, 0 };
    bool m__Override_BorderDarkColor = false;
    Root::FontParameters SelectedFont;
    int32_t SelectedTabIndex = 0;
    int32_t LastSelectedTabIndex = 0;
    String LastSelectedTabText;
    QEN::WeakPtr<QEN::Abstract> LastSelectedTabData;
    QEN::StrongPtr<Root::Script> evt_Changed;
    QEN::StrongPtr<Root::Script> evt_Removed;

protected:
    Notebook() = default;
    Notebook(const Notebook& other) = default;
    Notebook& operator=(const Notebook& other) = default;
    void ApplyStyle() override;

private:
    void AddPage(NotebookTab& tab);
    // Whether the control is this notebook or one that holds it.
    bool HoldsThis(const Control* control) const;
    void SelectTab(int32_t index);
    // Tab icons the widget shows; it does not own them.
    std::vector<RFImage::Raster> mIcons;
    // The selected caption's font; the widget only points at it.
    std::shared_ptr<Toolkit::gui_font> mSelectedNativeFont;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Notebook, "class GUI::Notebook")
