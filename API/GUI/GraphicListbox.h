// GUI::GraphicListbox: keyed items, optionally a tree and sorted, drawn row by row by the project's DrawItem handler
// on the control's render context; the toolkit graphic list box lays them out, scrolls and keeps the selection.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/GraphicListboxItem.h"
#include "API/GUI/ListRowColors.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/ScrollbarColors.h"
#include "API/Root/script/Callback.h"

namespace Root {
class Image;
} // namespace Root

namespace Toolkit {
struct gui_graphic_listbox_config;
struct gui_graphic_listbox_item;
} // namespace Toolkit

namespace GUI {

class GraphicListbox : public Control, public ListRowColors<GraphicListbox>, public ScrollbarColors<GraphicListbox> {
    QEN_OBJECT(GraphicListbox)

public:
    ~GraphicListbox() override;

    static QEN::StrongPtr<GraphicListbox> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;
    void Func_Destroy() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_Custom; }

    // Replaces the items and hands them all to the widget again.
    void SetItems(const QEN::Array<GraphicListboxItem>& items);
    // Whether entry a goes before entry b: the project's compare function, else the keys as bytes, then the index.
    bool CompareItems(const Toolkit::gui_graphic_listbox_item& a, const Toolkit::gui_graphic_listbox_item& b);
    // The item by index with the array's check; a bad index gives a shared default item.
    GraphicListboxItem& ItemAt(int32_t index);
    // The first item the item names as its parent, -1 when none.
    int32_t ParentOf(const GraphicListboxItem& item) const;

    // The style members the widget draws: each setter redraws the list with the new value.
    void Set_CategoryBackgroundColor(const Root::Color& color) { SetStyle(CategoryBackgroundColor, color); }
    void Set_CategoryTextColor(const Root::Color& color) { SetStyle(CategoryTextColor, color); }
    void Set_CategoryBorderColor(const Root::Color& color) { SetStyle(CategoryBorderColor, color); }
    void Set_CollapseImage(const QEN::WeakPtr<Root::Image>& image) { SetStyle(CollapseImage, image); }
    void Set_ExpandImage(const QEN::WeakPtr<Root::Image>& image) { SetStyle(ExpandImage, image); }
    void Set_ExpandCollapseTintColor(const Root::Color& color) { SetStyle(ExpandCollapseTintColor, color); }
    void Set_BackgroundImage(const QEN::WeakPtr<Root::Image>& image) { SetStyle(BackgroundImage, image); }
    void Set_BackgroundImageTintColor(const Root::Color& color) { SetStyle(BackgroundImageTintColor, color); }
    void Set_BackgroundImageScale(float scale) { SetStyle(BackgroundImageScale, scale); }
    Root::Vector2& Get_ScrollPosition();
    void Set_ScrollPosition(const Root::Vector2& position);

    // ---- Selection views ----
    int32_t Get_SelectedCount();
    int32_t Get_SelectedIndex();
    void Set_SelectedIndex(int32_t index);
    QEN::Array<int32_t> Get_SelectedIndices();
    void Set_SelectedIndices(const QEN::Array<int32_t>& indices);
    int32_t Get_SelectedMappedIndex();
    void Set_SelectedMappedIndex(int32_t position);
    String Get_SelectedKey();
    void Set_SelectedKey(const String& key);
    QEN::Array<String> Get_SelectedKeys();
    void Set_SelectedKeys(const QEN::Array<String>& keys);
    String Get_SelectedTag();
    void Set_SelectedTag(const String& tag);
    QEN::Array<String> Get_SelectedTags();
    void Set_SelectedTags(const QEN::Array<String>& tags);
    QEN::StrongPtr<QEN::Abstract> Get_SelectedData();
    void Set_SelectedData(const QEN::StrongPtr<QEN::Abstract>& data);
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Get_SelectedDatas();
    void Set_SelectedDatas(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& datas);
    QEN::Array<int32_t> Get_SelectedRecursiveIndices();
    QEN::Array<String> Get_SelectedRecursiveKeys();
    QEN::Array<String> Get_SelectedRecursiveTags();
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> Get_SelectedRecursiveDatas();

#define QEN_GRAPHIC_LISTBOX_ARRAY(Name, Type)                                                                          \
    Type Func__GetAt_##Name(int32_t index);                                                                            \
    int32_t Func__Size_##Name();                                                                                       \
    void Func__Add_##Name(const Type& value);                                                                          \
    void Func__InsertAt_##Name(int32_t index, const Type& value);                                                      \
    void Func__RemoveAt_##Name(int32_t index);                                                                         \
    void Func__SetAt_##Name(int32_t index, const Type& value);                                                         \
    void Func__Clear_##Name();                                                                                         \
    void Func__Insert_##Name(const Type& existing, const Type& value);                                                 \
    void Func__Remove_##Name(const Type& value);                                                                       \
    void Func__SetBackAt_##Name(int32_t index, const Type& value);
    QEN_GRAPHIC_LISTBOX_ARRAY(SelectedIndices, int32_t)
    QEN_GRAPHIC_LISTBOX_ARRAY(SelectedKeys, String)
    QEN_GRAPHIC_LISTBOX_ARRAY(SelectedTags, String)
    QEN_GRAPHIC_LISTBOX_ARRAY(SelectedDatas, QEN::StrongPtr<QEN::Abstract>)
#undef QEN_GRAPHIC_LISTBOX_ARRAY
#define QEN_GRAPHIC_LISTBOX_READ_ARRAY(Name, Type)                                                                     \
    Type Func__GetAt_##Name(int32_t index);                                                                            \
    int32_t Func__Size_##Name();
    QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveIndices, int32_t)
    QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveKeys, String)
    QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveTags, String)
    QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveDatas, QEN::StrongPtr<QEN::Abstract>)
#undef QEN_GRAPHIC_LISTBOX_READ_ARRAY

    // ---- Hover ----
    int32_t Get_HoveredIndex();
    int32_t Get_HoveredMappedIndex();
    String Get_HoveredKey();
    QEN::StrongPtr<QEN::Abstract> Get_HoveredData();
    bool Get_HoveredEllipsis();

    // The selected and hovered highlight of one item, opaque before the handler or blended after it.
    void DrawItemHighlight(bool blend, const Root::Rect& area, bool selected, bool hovered);
    // The background image fitted to the control's size, handed to the widget.
    void PrepareBackgroundImage();
    // The text of the selection for the trace line.
    String SelectionText();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const GraphicListbox& other) const;

    QEN::Array<GraphicListboxItem> Items;
    bool MultiSelect = false;
    bool SiblingsOnlyMultiSelect = false;
    bool Sorted = true;
    Root::Callback CompareCallback;
    bool CompareReverse = false;
    bool BlendSelection = false;
    Root::Rect OverrideSelectionArea { 0, 0, 0, 0 };
    int32_t Indentation = 6;
    Root::Color CategoryBackgroundColor { 0, 0, 0, 0 };
    bool m__Override_CategoryBackgroundColor = false;
    Root::Color CategoryTextColor { 0, 0, 0, 0 };
    bool m__Override_CategoryTextColor = false;
    Root::Color CategoryBorderColor { 0, 0, 0, 0 };
    bool m__Override_CategoryBorderColor = false;
    Root::Color IconTintColor { 255, 255, 255, 255 };
    bool m__Override_IconTintColor = false;
    QEN::WeakPtr<Root::Image> CollapseImage;
    bool m__Override_CollapseImage = false;
    QEN::WeakPtr<Root::Image> ExpandImage;
    bool m__Override_ExpandImage = false;
    Root::Color ExpandCollapseTintColor { 255, 255, 255, 255 };
    bool m__Override_ExpandCollapseTintColor = false;
    int32_t HeadingDepth = -1;
    String HeadingKeySeparator;
    QEN::WeakPtr<Root::Image> BackgroundImage;
    bool m__Override_BackgroundImage = false;
    Root::Color BackgroundImageTintColor { 255, 255, 255, 255 };
    bool m__Override_BackgroundImageTintColor = false;
    float BackgroundImageScale = 0.5f;
    bool m__Override_BackgroundImageScale = false;
    Root::Vector2 ScrollPosition;
    QEN::StrongPtr<Root::Script> evt_Selected;
    QEN::StrongPtr<Root::Script> evt_DrawItem;

protected:
    GraphicListbox() = default;
    GraphicListbox(const GraphicListbox& other);
    GraphicListbox& operator=(const GraphicListbox& other);
    void ApplyStyle() override;

private:
    // Selects or deselects each item as the test wants, touching only those that differ.
    template <class Wanted> void ApplySelection(Wanted wanted);
    Toolkit::gui_graphic_listbox* Widget() const;
    // The layout record's colours and arrow images from the style members.
    void StyleConfig(Toolkit::gui_graphic_listbox_config& config);
    // Rasters the widget shows; it does not own them.
    RFImage::Raster mCollapseRaster, mExpandRaster, mBackgroundRaster;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::GraphicListbox, "class GUI::GraphicListbox")
