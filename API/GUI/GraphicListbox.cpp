// Graphic list boxes: the items handed to the widget with their IndexHandle addresses, the sort comparison, the
// selection views and their array members, the hover members, the highlight, the background image and the stored
// form.
#include "API/GUI/GraphicListbox.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ListEventHandlers.h"
#include "API/GUI/NotebookTab.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/GraphicListBox.h"
#include "Toolkit/Style.h"

#include <algorithm>
#include <cstring>

namespace GUI {

namespace {

const char* const kNotImplemented = "Not implemented!";

// Byte-for-byte equality, so upper and lower case differ. The size test comes first: it keeps
// memcmp inside both buffers and rejects a key that is only a prefix of the other. Two empty keys
// match.
bool KeyMatches(const String& key, const String& wanted)
{
    return key.size() == wanted.size() && std::memcmp(key.data(), wanted.data(), key.size()) == 0;
}

// Used by the Insert and Remove array members to find an element. Objects are compared by address,
// so two separate objects with the same content count as different; numbers and strings use their
// own equality.
template <class T> bool SameElement(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, QEN::StrongPtr<QEN::Abstract>>)
        return a.Ptr() == b.Ptr();
    else
        return a == b;
}

// The first element equal to the value: identity for objects, equality for the rest.
template <class T> bool Contains(const QEN::Array<T>& values, const T& value)
{
    for (const T& element : values) {
        // The test is made at compile time, so for numbers and strings the branch with Ptr() is
        // discarded and need not compile.
        if constexpr (std::is_same_v<T, QEN::StrongPtr<QEN::Abstract>>) {
            if (element.Ptr() == value.Ptr())
                return true;
        } else if (element == value) {
            return true;
        }
    }
    return false;
}

} // namespace

// Constructor and PostInit run once the C++ constructor has finished and a strong pointer holds
// the object. Virtual calls made from them therefore reach the final class, which they would not
// do from inside the C++ constructor.
QEN::StrongPtr<GraphicListbox> GraphicListbox::Func__New()
{
    QEN::StrongPtr<GraphicListbox> list = QEN::NewPtr<GraphicListbox>();
    list->Constructor();
    list->PostInit();
    return list;
}

GraphicListbox::~GraphicListbox()
{
    // The widget may outlive the control in the module's queue: it must not keep the items' addresses.
    if (Toolkit::gui_graphic_listbox* widget = Widget())
        widget->clear();
}

// The assignment operator does the member copying, so a new member has to be added there and not
// here. It also resets the handles of the copied items.
GraphicListbox::GraphicListbox(const GraphicListbox& other)
    : Control(other)
{
    *this = other;
}

// The field list here has counterparts in operator== and Serialize. A new stored member normally
// needs an entry in each of the three, or copies, comparisons and saved projects disagree about
// it.
GraphicListbox& GraphicListbox::operator=(const GraphicListbox& other)
{
    // Self-assignment must stop here, because the code below would reset the IndexHandle of items
    // that the control's own widget is showing.
    if (this == &other)
        return *this;
    Control::operator=(other);
    Items = other.Items;
    // The copies belong to no widget; this control's own widget is rebuilt from them when it has one.
    for (GraphicListboxItem& item : Items)
        item.IndexHandle = -1;
    MultiSelect = other.MultiSelect;
    SiblingsOnlyMultiSelect = other.SiblingsOnlyMultiSelect;
    Sorted = other.Sorted;
    CompareCallback = other.CompareCallback;
    CompareReverse = other.CompareReverse;
    BlendSelection = other.BlendSelection;
    OverrideSelectionArea = other.OverrideSelectionArea;
    Indentation = other.Indentation;
    ListRowColorMembers::operator=(other);
    ScrollbarColorMembers::operator=(other);
// Copies a style value together with its override flag. The two belong together: the flag records
// that the value was set on this control, so copying only one of them would give the copy a
// different style state.
#define QEN_COPY_OVERRIDE(Field)                                                                                       \
    Field = other.Field;                                                                                               \
    m__Override_##Field = other.m__Override_##Field;
    QEN_COPY_OVERRIDE(CategoryBackgroundColor)
    QEN_COPY_OVERRIDE(CategoryTextColor)
    QEN_COPY_OVERRIDE(CategoryBorderColor)
    QEN_COPY_OVERRIDE(IconTintColor)
    QEN_COPY_OVERRIDE(CollapseImage)
    QEN_COPY_OVERRIDE(ExpandImage)
    QEN_COPY_OVERRIDE(ExpandCollapseTintColor)
    QEN_COPY_OVERRIDE(BackgroundImage)
    QEN_COPY_OVERRIDE(BackgroundImageTintColor)
    QEN_COPY_OVERRIDE(BackgroundImageScale)
#undef QEN_COPY_OVERRIDE
    HeadingDepth = other.HeadingDepth;
    HeadingKeySeparator = other.HeadingKeySeparator;
    ScrollPosition = other.ScrollPosition;
    // Only the pointers are copied, so both controls run the same script objects until CopyEvents
    // gives this one clones of its own.
    evt_Selected = other.evt_Selected;
    evt_DrawItem = other.evt_DrawItem;
    // Passing the member itself is allowed: SetItems sees the same address, skips the copy and
    // only refills the widget.
    if (Handle)
        SetItems(Items);
    return *this;
}

// The static cast relies on Handle being either null or the widget made in Func_Create. Callers
// use the null result to tell that the control has no widget at the moment.
Toolkit::gui_graphic_listbox* GraphicListbox::Widget() const
{
    return static_cast<Toolkit::gui_graphic_listbox*>(Handle);
}

// ---- Creation ----

void GraphicListbox::Func_Create()
{
    // A true result ends the creation here, and none of the setup below runs.
    if (ReplaceWidget())
        return;
    Toolkit::gui_graphic_listbox_config config;
    // These values are read from the fields once, at creation. StyleConfig fills in the part that
    // ApplyStyle can later renew on a live widget.
    config.multi_select = MultiSelect;
    config.siblings_only = SiblingsOnlyMultiSelect;
    StyleConfig(config);
    config.heading_depth = HeadingDepth;
    config.heading_separator = HeadingKeySeparator;
    config.indentation = ScaleToDevice(float(Indentation));
    // Reversing the order is left to the widget. CompareItems does not look at CompareReverse and
    // answers for the forward order.
    config.compare_reverse = CompareReverse;
    auto* widget = new Toolkit::gui_graphic_listbox(config);
    // Handle has to be set before SetItems below, which finds the widget through it and would
    // otherwise return without adding a row.
    Handle = widget;
    if (Sorted) {
        // The widget stores this function, so it captures a weak pointer: a strong one would let
        // the widget keep its own control alive.
        QEN::WeakPtr<Control> self = GetThis();
        widget->set_sort_function(
            [self](const Toolkit::gui_graphic_listbox_item& a, const Toolkit::gui_graphic_listbox_item& b) {
                QEN::StrongPtr<Control> control = self.lock();
                auto* list = dynamic_cast<GraphicListbox*>(control.Ptr());
                // When the control is gone, the answer is false for both orders of a pair. To a
                // sort that means the two rows are equal, so the answer stays consistent.
                return list ? list->CompareItems(a, b) : false;
            });
    } else {
        widget->set_sort_function(nullptr);
    }
    widget->set_style(ScrollbarStyleMap(*this));
    RenderContext = RenderContext::Func__New2(QEN::StaticCast<Control>(GetThis().lock()));
    // The rows go in after the sort function is set and before the event handler is connected, so
    // nothing the widget reports while it is being filled reaches the control's handler.
    SetItems(Items);
    mEventSelf = GetThis();
    // The widget is given the address of mEventSelf, not a copy, so it must stay a member of the
    // control and cannot become a local variable.
    widget->connect(&GraphicListboxEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

// Shared by Func_Create, which passes a fresh configuration, and ApplyStyle, which passes the live
// one. It fills only the colours and the two arrow images; the background image is handled by
// PrepareBackgroundImage.
void GraphicListbox::StyleConfig(Toolkit::gui_graphic_listbox_config& config)
{
    config.hover_border = ToToolkitColor(HoveringBorderColor);
    config.hover_background = ToToolkitColor(HoveringBackgroundColor);
    config.selected_border = ToToolkitColor(SelectedBorderColor);
    config.selected_background = ToToolkitColor(SelectedBackgroundColor);
    config.heading_background = ToToolkitColor(CategoryBackgroundColor);
    config.heading_text = ToToolkitColor(CategoryTextColor);
    config.heading_border = ToToolkitColor(CategoryBorderColor);
    Root::ImageParameters arrows;
    arrows.TintColor = ExpandCollapseTintColor;
    // The members own the rasters, while the configuration below gets plain pointers to them.
    // Replacing a member may free the old raster, so the pointers must be written again before the
    // widget draws.
    mCollapseRaster = ImageRaster(CollapseImage, &arrows);
    mExpandRaster = ImageRaster(ExpandImage, &arrows);
    // The names cross on purpose: a collapsed heading shows the image that offers to expand it,
    // and an expanded heading shows the one that offers to collapse it.
    config.collapsed_image = mExpandRaster.get();
    config.expanded_image = mCollapseRaster.get();
}

// The widget draws the new values at once; the background image is fitted again (without one, none is drawn).
void GraphicListbox::ApplyStyle()
{
    // Needs a created widget. StyleConfig is given a reference to the widget's own configuration,
    // so the new values are in place when refresh is called at the end.
    Toolkit::gui_graphic_listbox* widget = Widget();
    widget->set_style(ScrollbarStyleMap(*this));
    StyleConfig(widget->get_config());
    if (BackgroundImage.lock()) {
        PrepareBackgroundImage();
    } else {
        // The pointer is cleared before the raster is released, so the configuration does not
        // refer to freed pixels in between.
        widget->get_config().background_image = nullptr;
        mBackgroundRaster.reset();
    }
    widget->refresh();
}

void GraphicListbox::Func_Destroy()
{
    // The handles number rows of the widget that is about to go. With -1 the items belong to no
    // row, which is the state SetItems expects when the control is created again.
    for (GraphicListboxItem& item : Items)
        item.IndexHandle = -1;
    // The rows go before the base class destroys the widget, because they hold addresses of the
    // IndexHandle fields inside Items.
    if (Toolkit::gui_graphic_listbox* widget = Widget())
        widget->clear();
    Control::Func_Destroy();
}

// Replaces the list and rebuilds the widget's rows from it. Without a widget only Items is stored,
// and Func_Create calls this again with the stored list. The widget keeps the address of each
// IndexHandle, so code that adds or removes elements of Items while a widget exists must call this
// afterwards: the array may have moved.
void GraphicListbox::SetItems(const QEN::Array<GraphicListboxItem>& items)
{
    // Func_Create and operator= pass Items itself, in which case there is nothing to copy.
    if (&items != &Items)
        Items = items;
    Toolkit::gui_graphic_listbox* widget = Widget();
    if (!widget)
        return;
    widget->clear();
    // Items copied from another list bring that list's row numbers along. Each one is reset before
    // the first row is added, so no item can be mistaken for a row that has not been created yet.
    for (GraphicListboxItem& item : Items)
        item.IndexHandle = -1;
    // Each item is given this as its way back to the control. The pointer made here is weak, since
    // the control already owns the items.
    QEN::WeakPtr<GraphicListbox> self = QEN::StaticCast<GraphicListbox>(GetThis().lock());
    for (GraphicListboxItem& item : Items) {
        // The four states are read before add_item receives the address of IndexHandle, so they
        // describe the item while its handle is still -1.
        const bool visible = item.Get_Visible();
        const bool lineBreak = item.LineBreak;
        const bool selected = item.Get_Selected();
        const bool expanded = item.Get_Expanded();
        // The data pointers travel as plain numbers that identify an object and keep nothing
        // alive; the references held by the items do that. Sizes are converted to device pixels
        // here, while the items keep their unscaled values.
        widget->add_item(&item.IndexHandle, item.Key, intptr_t(item.Data.Ptr()),
            Toolkit::gui_size(ScaleToDevice(item.Size.X), ScaleToDevice(item.Size.Y)), item.ParentKey,
            intptr_t(item.ParentData.Ptr()), expanded, selected, lineBreak, visible);
        item.GraphicListbox = self;
    }
    if (RefreshChildren)
        widget->refresh();
}

// Answers whether a is placed before b. A CompareCallback that can be found decides alone;
// otherwise the keys are compared byte by byte, then by length, then by row index.
bool GraphicListbox::CompareItems(
    const Toolkit::gui_graphic_listbox_item& a, const Toolkit::gui_graphic_listbox_item& b)
{
    // A row without a handle address counts as -1, for which dataOf below supplies a null object.
    const int32_t indexA = a.index_handle ? *a.index_handle : -1;
    const int32_t indexB = b.index_handle ? *b.index_handle : -1;
    QEN::StrongPtr<Root::APINode> function = CompareCallback.Function.lock();
    // A function known only by its URI is looked up at the first comparison and then remembered,
    // so a long sort does not repeat the search. If the URI leads to nothing, the key order below
    // applies.
    if (!function && !CompareCallback.FunctionURI.empty()) {
        function = Root::APINode::Func_FindURI(CompareCallback.FunctionURI);
        if (function)
            CompareCallback.Function = function;
    }
    if (function) {
        auto dataOf = [this](int32_t index) {
            return index >= 0 && size_t(index) < Items.size() ? Items[size_t(index)].Data : nullptr;
        };
        // The script reads its parameters in the order written here: index, key and data of a,
        // then the same three of b. Changing the order or a type breaks existing comparison
        // scripts. The stream is built anew for each comparison and replaces the previous
        // Parameters.
        Root::StreamMemory stream;
        stream.Func_WriteInt(indexA);
        stream.Func_WriteString(a.key);
        stream.Func_WritePointer(dataOf(indexA));
        stream.Func_WriteInt(indexB);
        stream.Func_WriteString(b.key);
        stream.Func_WritePointer(dataOf(indexB));
        CompareCallback.Parameters = stream;
        return CompareCallback.Func_CallBool();
    }
    // Only the common length is compared, so neither key is read past its end. The order is by
    // byte value: "Item10" comes before "Item2" because '1' is less than '2', and "Z" comes before
    // "a".
    const size_t shorter = std::min(a.key.size(), b.key.size());
    const int order = std::memcmp(a.key.data(), b.key.data(), shorter);
    if (order != 0)
        return order < 0;
    // The common part is equal here, so the shorter key goes first: "ab" before "abc".
    if (a.key.size() != b.key.size())
        return a.key.size() < b.key.size();
    // Equal keys fall back to the row index. This gives rows with the same key, or with none, a
    // fixed order instead of leaving it to the sort.
    return indexA < indexB;
}

GraphicListboxItem& GraphicListbox::ItemAt(int32_t index)
{
    return Items.at(index);
}

// Finds the index in Items of the first item that matches the parent key or the parent data; one
// match of the two is enough. A result of -1 means either that the item names no parent or that no
// item matches. The search is linear, and it can return the item itself when its own key equals
// its ParentKey.
int32_t GraphicListbox::ParentOf(const GraphicListboxItem& item) const
{
    const bool byKey = !item.ParentKey.empty();
    const bool byData = item.ParentData != nullptr;
    if (!byKey && !byData)
        return -1;
    for (size_t i = 0; i < Items.size(); ++i) {
        if ((byKey && KeyMatches(Items[i].Key, item.ParentKey))
            || (byData && Items[i].Data.Ptr() == item.ParentData.Ptr()))
            return int32_t(i);
    }
    return -1;
}

// With a widget, the field is first refreshed from the live position, converted back from device
// pixels; without one, the last stored value is returned. Writing through the returned reference
// does not scroll the list and is overwritten by the next call, so changes go through
// Set_ScrollPosition.
Root::Vector2& GraphicListbox::Get_ScrollPosition()
{
    if (Toolkit::gui_graphic_listbox* widget = Widget()) {
        const Toolkit::gui_point position = widget->get_scroll_position();
        ScrollPosition = Root::Vector2(Unscale(position.x), Unscale(position.y));
    }
    return ScrollPosition;
}

void GraphicListbox::Set_ScrollPosition(const Root::Vector2& position)
{
    // Stored even when there is no widget, so that Get_ScrollPosition still reports the value.
    ScrollPosition = position;
    if (Toolkit::gui_graphic_listbox* widget = Widget())
        widget->set_scroll_position(Toolkit::gui_point(ScaleToDevice(position.X), ScaleToDevice(position.Y)));
}

// ---- Selection ----

template <class Wanted> void GraphicListbox::ApplySelection(Wanted wanted)
{
    // Each step reads the live state again: a Selected handler may change the selection meanwhile.
    for (size_t i = 0; i < Items.size(); ++i) {
        // The loop tests the size again on each round and Set_Selected goes through Items[i].
        // Items whose state is already right are left alone. With items 0 and 2 selected and only
        // 2 wanted, item 0 is deselected and item 2 is not touched.
        GraphicListboxItem& item = Items[i];
        const bool want = wanted(int32_t(i), item);
        if (item.Get_Selected() != want)
            Items[i].Set_Selected(want);
    }
}

int32_t GraphicListbox::Get_SelectedCount()
{
    int32_t count = 0;
    for (GraphicListboxItem& item : Items)
        count += item.Get_Selected() ? 1 : 0;
    return count;
}

// Returns the lowest selected index in the order of Items, which can differ from the order on
// screen; Get_SelectedMappedIndex answers for that. The single key, tag and data getters build on
// this, so with several items selected they describe this first one.
int32_t GraphicListbox::Get_SelectedIndex()
{
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Get_Selected())
            return int32_t(i);
    }
    return -1;
}

// An index that no item has, such as -1, deselects the whole list.
void GraphicListbox::Set_SelectedIndex(int32_t index)
{
    ApplySelection([index](int32_t i, const GraphicListboxItem&) { return i == index; });
}

QEN::Array<int32_t> GraphicListbox::Get_SelectedIndices()
{
    QEN::Array<int32_t> indices;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Get_Selected())
            indices.push_back(int32_t(i));
    }
    return indices;
}

void GraphicListbox::Set_SelectedIndices(const QEN::Array<int32_t>& indices)
{
    // Each item searches the wanted array, so the cost grows with the item count times the number
    // of indices. Wanted indices outside the list have no effect.
    ApplySelection([&indices](int32_t i, const GraphicListboxItem&) { return Contains(indices, i); });
}

// Gives the position on screen instead of the index in Items. If the display order is 2, 0, 1 and
// the item with handle 0 is selected, the result is 1. With several selected items the topmost one
// counts. Without a widget there is no display order, hence -1.
int32_t GraphicListbox::Get_SelectedMappedIndex()
{
    Toolkit::gui_graphic_listbox* widget = Widget();
    if (!widget)
        return -1;
    const std::vector<int32_t> order = widget->get_display_order();
    for (size_t position = 0; position < order.size(); ++position) {
        const int32_t index = order[position];
        for (GraphicListboxItem& item : Items) {
            if (item.IndexHandle == index) {
                if (item.Get_Selected())
                    return int32_t(position);
                // Leaves only the inner loop: the item for this row was found but is not selected,
                // so the search goes on with the next row.
                break;
            }
        }
    }
    return -1;
}

// The counterpart by screen position. With the display order 2, 0, 1 and position 0 wanted, the
// item with handle 2 is selected and the other two are deselected. Items missing from the display
// order keep their state, and without a widget nothing happens.
void GraphicListbox::Set_SelectedMappedIndex(int32_t wantedPosition)
{
    Toolkit::gui_graphic_listbox* widget = Widget();
    if (!widget)
        return;
    // The order is fetched once, before the first change, so the positions refer to the list as it
    // stood when the call began.
    const std::vector<int32_t> order = widget->get_display_order();
    for (size_t position = 0; position < order.size(); ++position) {
        const int32_t index = order[position];
        for (size_t i = 0; i < Items.size(); ++i) {
            if (Items[i].IndexHandle != index)
                continue;
            const bool want = int32_t(position) == wantedPosition;
            if (Items[i].Get_Selected() != want)
                Items[i].Set_Selected(want);
            break;
        }
    }
}

String GraphicListbox::Get_SelectedKey()
{
    const int32_t index = Get_SelectedIndex();
    // An empty result has two meanings: nothing is selected, or the selected item has no key.
    // Get_SelectedIndex tells them apart.
    return index >= 0 ? Items[size_t(index)].Key : String();
}

void GraphicListbox::Set_SelectedKey(const String& key)
{
    // Keys need not be unique: each item with this key is wanted. An empty key therefore selects
    // the items without a key and does not clear the selection unless there are none.
    ApplySelection([&key](int32_t, const GraphicListboxItem& item) { return KeyMatches(item.Key, key); });
}

QEN::Array<String> GraphicListbox::Get_SelectedKeys()
{
    QEN::Array<String> keys;
    for (GraphicListboxItem& item : Items) {
        if (item.Get_Selected())
            keys.push_back(item.Key);
    }
    return keys;
}

void GraphicListbox::Set_SelectedKeys(const QEN::Array<String>& keys)
{
    // Selects by value, so items that share a key are selected together. An empty array clears the
    // selection.
    ApplySelection([&keys](int32_t, const GraphicListboxItem& item) { return Contains(keys, item.Key); });
}

String GraphicListbox::Get_SelectedTag()
{
    const int32_t index = Get_SelectedIndex();
    return index >= 0 ? Items[size_t(index)].Tag : String();
}

void GraphicListbox::Set_SelectedTag(const String& tag)
{
    // Works as for keys: several items may carry the same tag, and an empty tag matches the
    // untagged items.
    ApplySelection([&tag](int32_t, const GraphicListboxItem& item) { return KeyMatches(item.Tag, tag); });
}

QEN::Array<String> GraphicListbox::Get_SelectedTags()
{
    QEN::Array<String> tags;
    for (GraphicListboxItem& item : Items) {
        if (item.Get_Selected())
            tags.push_back(item.Tag);
    }
    return tags;
}

void GraphicListbox::Set_SelectedTags(const QEN::Array<String>& tags)
{
    ApplySelection([&tags](int32_t, const GraphicListboxItem& item) { return Contains(tags, item.Tag); });
}

QEN::StrongPtr<QEN::Abstract> GraphicListbox::Get_SelectedData()
{
    const int32_t index = Get_SelectedIndex();
    return index >= 0 ? Items[size_t(index)].Data : nullptr;
}

void GraphicListbox::Set_SelectedData(const QEN::StrongPtr<QEN::Abstract>& data)
{
    // Objects are matched by address. A null object matches the items without data, so passing
    // null is not a way to clear the selection when such items exist.
    ApplySelection([&data](int32_t, const GraphicListboxItem& item) { return item.Data.Ptr() == data.Ptr(); });
}

QEN::Array<QEN::StrongPtr<QEN::Abstract>> GraphicListbox::Get_SelectedDatas()
{
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> datas;
    for (GraphicListboxItem& item : Items) {
        if (item.Get_Selected())
            datas.push_back(item.Data);
    }
    return datas;
}

void GraphicListbox::Set_SelectedDatas(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& datas)
{
    ApplySelection([&datas](int32_t, const GraphicListboxItem& item) { return Contains(datas, item.Data); });
}

// Lists the items that are selected themselves or lie below a selected ancestor. Take A selected,
// B with parent A, and C with parent B: for C the walk finds B, not selected, then A, selected, so
// the result holds all three. Selecting only C yields C alone, since ancestors are not added. The
// key, tag and data variants map these indices.
QEN::Array<int32_t> GraphicListbox::Get_SelectedRecursiveIndices()
{
    QEN::Array<int32_t> indices;
    for (size_t i = 0; i < Items.size(); ++i) {
        bool selected = Items[i].Get_Selected();
        int32_t current = int32_t(i);
        // A cycle of parent references would walk for ever: no chain is longer than the item count.
        for (size_t steps = 0; !selected && steps < Items.size(); ++steps) {
            // Each step up is a linear search through Items, so deep trees with many items make
            // this call costly. It is better not repeated inside a loop.
            const int32_t parent = ParentOf(Items[size_t(current)]);
            // The top of the tree, or a parent that is not in the list, ends the walk with the
            // item not selected.
            if (parent < 0)
                break;
            selected = Items[size_t(parent)].Get_Selected();
            current = parent;
        }
        if (selected)
            indices.push_back(int32_t(i));
    }
    return indices;
}

QEN::Array<String> GraphicListbox::Get_SelectedRecursiveKeys()
{
    QEN::Array<String> keys;
    for (int32_t index : Get_SelectedRecursiveIndices())
        keys.push_back(Items[size_t(index)].Key);
    return keys;
}

QEN::Array<String> GraphicListbox::Get_SelectedRecursiveTags()
{
    QEN::Array<String> tags;
    for (int32_t index : Get_SelectedRecursiveIndices())
        tags.push_back(Items[size_t(index)].Tag);
    return tags;
}

QEN::Array<QEN::StrongPtr<QEN::Abstract>> GraphicListbox::Get_SelectedRecursiveDatas()
{
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> datas;
    for (int32_t index : Get_SelectedRecursiveIndices())
        datas.push_back(Items[size_t(index)].Data);
    return datas;
}

// The index counts positions in the selection, not in Items: with items 3 and 7 selected, position
// 1 is item 7. Each call collects the selection again, which is why the element is returned by
// value and why a loop over size and elements repeats the whole scan.
#define QEN_GRAPHIC_LISTBOX_READ_ARRAY(Name, Type)                                                                     \
    Type GraphicListbox::Func__GetAt_##Name(int32_t index)                                                             \
    {                                                                                                                  \
        QEN::Array<Type> values = Get_##Name();                                                                        \
        return values.at(index);                                                                                       \
    }                                                                                                                  \
    int32_t GraphicListbox::Func__Size_##Name()                                                                        \
    {                                                                                                                  \
        return int32_t(Get_##Name().size());                                                                           \
    }

// Array members for views that can be written. Each change reads the current selection, edits that
// copy and passes it to the setter, which applies it to the items. Adding a value already present
// does nothing. The position given to InsertAt is ignored, because the selection is read back in
// the order of Items. Insert does nothing when the existing element is not found; Remove takes out
// the first equal element.
#define QEN_GRAPHIC_LISTBOX_ARRAY(Name, Type)                                                                          \
    QEN_GRAPHIC_LISTBOX_READ_ARRAY(Name, Type)                                                                         \
    void GraphicListbox::Func__Add_##Name(const Type& value)                                                           \
    {                                                                                                                  \
        QEN::Array<Type> values = Get_##Name();                                                                        \
        if (Contains(values, value))                                                                                   \
            return;                                                                                                    \
        values.push_back(value);                                                                                       \
        Set_##Name(values);                                                                                            \
    }                                                                                                                  \
    void GraphicListbox::Func__InsertAt_##Name(int32_t, const Type& value)                                             \
    {                                                                                                                  \
        Func__Add_##Name(value);                                                                                       \
    }                                                                                                                  \
    void GraphicListbox::Func__RemoveAt_##Name(int32_t index)                                                          \
    {                                                                                                                  \
        QEN::Array<Type> values = Get_##Name();                                                                        \
        values.RemoveAt(index);                                                                                        \
        Set_##Name(values);                                                                                            \
    }                                                                                                                  \
    void GraphicListbox::Func__SetAt_##Name(int32_t, const Type&)                                                      \
    {                                                                                                                  \
        QEN::LogError(kNotImplemented);                                                                                \
    }                                                                                                                  \
    void GraphicListbox::Func__Clear_##Name()                                                                          \
    {                                                                                                                  \
        Set_##Name(QEN::Array<Type>());                                                                                \
    }                                                                                                                  \
    void GraphicListbox::Func__Insert_##Name(const Type& existing, const Type& value)                                  \
    {                                                                                                                  \
        for (int32_t k = 0; k < Func__Size_##Name(); ++k) {                                                            \
            if (SameElement(Func__GetAt_##Name(k), existing)) {                                                        \
                Func__InsertAt_##Name(k, value);                                                                       \
                return;                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    void GraphicListbox::Func__Remove_##Name(const Type& value)                                                        \
    {                                                                                                                  \
        for (int32_t k = 0; k < Func__Size_##Name(); ++k) {                                                            \
            if (SameElement(Func__GetAt_##Name(k), value)) {                                                           \
                Func__RemoveAt_##Name(k);                                                                              \
                return;                                                                                                \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    void GraphicListbox::Func__SetBackAt_##Name(int32_t index, const Type& value)                                      \
    {                                                                                                                  \
        Func__SetAt_##Name(Func__Size_##Name() - 1 - index, value);                                                    \
    }

// The name selects the getter and setter by token pasting, and the type has to be the element type
// they use. The recursive views get only the reading members, since they are computed from the
// parent references and have no setter.
QEN_GRAPHIC_LISTBOX_ARRAY(SelectedIndices, int32_t)
QEN_GRAPHIC_LISTBOX_ARRAY(SelectedKeys, String)
QEN_GRAPHIC_LISTBOX_ARRAY(SelectedTags, String)
QEN_GRAPHIC_LISTBOX_ARRAY(SelectedDatas, QEN::StrongPtr<QEN::Abstract>)
QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveIndices, int32_t)
QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveKeys, String)
QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveTags, String)
QEN_GRAPHIC_LISTBOX_READ_ARRAY(SelectedRecursiveDatas, QEN::StrongPtr<QEN::Abstract>)
#undef QEN_GRAPHIC_LISTBOX_ARRAY
#undef QEN_GRAPHIC_LISTBOX_READ_ARRAY

String GraphicListbox::SelectionText()
{
    // Builds a comma-separated list of the selected items, in the order of Items. Selected items
    // with the key "a" and with neither key nor data give "a,{entry}".
    String text;
    for (GraphicListboxItem& item : Items) {
        if (!item.Get_Selected())
            continue;
        String entry = item.Key;
        if (entry.empty()) {
            QEN::Abstract* data = item.Data.Ptr();
            // Only nodes and resources are named by their URI. For null data both casts give null,
            // so GetURI is not called and the placeholder is used.
            if (dynamic_cast<Root::APINode*>(data) || dynamic_cast<Root::Resource*>(data))
                entry = data->GetURI();
            else
                entry = "{entry}";
        }
        text += entry + ",";
    }
    // Removes the comma after the last entry. The test is needed because with nothing selected
    // there is no character to remove.
    if (!text.empty())
        text.pop_back();
    return text;
}

// ---- Hover ----

int32_t GraphicListbox::Get_HoveredIndex()
{
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Get_Hovered())
            return int32_t(i);
    }
    return -1;
}

// The position on screen of the row under the mouse, in the same numbering as
// Get_SelectedMappedIndex. The widget reports a row handle, which is looked up in the display
// order.
int32_t GraphicListbox::Get_HoveredMappedIndex()
{
    Toolkit::gui_graphic_listbox* widget = Widget();
    if (!widget)
        return -1;
    const std::vector<int32_t> order = widget->get_display_order();
    const int32_t hovered = widget->get_hovered();
    if (hovered < 0)
        return -1;
    for (size_t position = 0; position < order.size(); ++position) {
        if (order[position] != hovered)
            continue;
        // The position counts only if one of the current items still carries this handle;
        // otherwise the result stays -1.
        for (GraphicListboxItem& item : Items) {
            if (item.IndexHandle == hovered)
                return int32_t(position);
        }
    }
    return -1;
}

String GraphicListbox::Get_HoveredKey()
{
    const int32_t index = Get_HoveredIndex();
    return index >= 0 ? Items[size_t(index)].Key : String();
}

QEN::StrongPtr<QEN::Abstract> GraphicListbox::Get_HoveredData()
{
    const int32_t index = Get_HoveredIndex();
    return index >= 0 ? Items[size_t(index)].Data : nullptr;
}

bool GraphicListbox::Get_HoveredEllipsis()
{
    const int32_t index = Get_HoveredIndex();
    // The index test comes first and keeps -1 from being used as a position in Items when no item
    // is hovered.
    return index >= 0 && Items[size_t(index)].Ellipsis;
}

// ---- Drawing ----

void GraphicListbox::DrawItemHighlight(bool blend, const Root::Rect& area, bool selected, bool hovered)
{
    // The type is written as GUI::RenderContext because the member of the same name hides it here.
    // The member is filled in Func_Create, so highlights belong to a created control.
    auto* context = dynamic_cast<GUI::RenderContext*>(QEN::CheckPointer(RenderContext));
    DrawRowHighlight(*context, blend, area, selected, hovered, BackgroundColor, SelectedBorderColor,
        SelectedBackgroundColor, HoveringBorderColor, HoveringBackgroundColor);
}

// Scales and tints the background image for the control's current size and hands it to the widget.
// The early returns leave the previous raster in place; ApplyStyle removes it when the control has
// no image.
void GraphicListbox::PrepareBackgroundImage()
{
    QEN::StrongPtr<Root::Image> image = BackgroundImage.lock();
    Toolkit::gui_graphic_listbox* widget = Widget();
    if (!image || !widget)
        return;
    const Root::Vector2 size = image->Get_Size();
    // The size is a divisor below, so an image without width or height must not get further.
    if (size.X <= 0 || size.Y <= 0)
        return;
    // The target is the control's size in device pixels times BackgroundImageScale: 400 by 300
    // with a scale of 0.5 gives 200 by 150.
    const Root::Vector2 target = Root::Vector2::Scale(Size.ScaleDpi(), BackgroundImageScale);
    const Root::Vector2 fit = Root::Vector2::ScaleAspect(size, target);
    Root::ImageParameters parameters;
    parameters.TintColor = BackgroundImageTintColor;
    // The raster takes a factor, not a size. An image of 100 by 50 with a fit of 200 by 100 gets
    // the factor 2 in both directions.
    parameters.Scale = Root::Vector2(fit.X / size.X, fit.Y / size.Y);
    RFImage::Raster raster = ImageRaster(BackgroundImage, &parameters);
    if (!raster)
        return;
    // The member keeps the raster alive, as the configuration holds only a plain pointer to it.
    // Both are replaced before refresh, so the widget draws from the new one.
    mBackgroundRaster = raster;
    widget->get_config().background_image = mBackgroundRaster.get();
    widget->refresh();
}

// ---- Copies and the stored form ----

QEN::StrongPtr<QEN::Abstract> GraphicListbox::AbstractClone() const
{
    return CloneControl(*this);
}

// A different graphic list box is copied whole through operator=, which also refills an existing
// widget. Another kind of object, or this object itself, goes to the base class.
void GraphicListbox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const GraphicListbox*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// Follows a copy, which shares its scripts with the source. Cloning separates them, so a change to
// a handler of one control does not show in the other. An event without a script stays empty.
void GraphicListbox::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Selected)
        evt_Selected = QEN::StaticCast<Root::Script>(evt_Selected->AbstractClone());
    if (evt_DrawItem)
        evt_DrawItem = QEN::StaticCast<Root::Script>(evt_DrawItem->AbstractClone());
}

bool GraphicListbox::operator==(const GraphicListbox& other) const
{
// The override flag counts as well as the value: two controls with the same colour are unequal if
// only one of them overrides it.
#define QEN_SAME_OVERRIDE(Field) (Field == other.Field && m__Override_##Field == other.m__Override_##Field)
    // The scroll position compared is the stored field, which may be older than what the widget
    // shows until Get_ScrollPosition is called. The scripts in evt_Selected and evt_DrawItem are
    // not compared here.
    return Control::operator==(other) && Items == other.Items && MultiSelect == other.MultiSelect
        && SiblingsOnlyMultiSelect == other.SiblingsOnlyMultiSelect && Sorted == other.Sorted
        && CompareCallback == other.CompareCallback && CompareReverse == other.CompareReverse
        && BlendSelection == other.BlendSelection && OverrideSelectionArea == other.OverrideSelectionArea
        && Indentation == other.Indentation && ListRowColorMembers::operator==(other)
        && QEN_SAME_OVERRIDE(CategoryBackgroundColor) && QEN_SAME_OVERRIDE(CategoryTextColor)
        && QEN_SAME_OVERRIDE(CategoryBorderColor) && ScrollbarColorMembers::operator==(other)
        && QEN_SAME_OVERRIDE(IconTintColor) && QEN_SAME_OVERRIDE(CollapseImage) && QEN_SAME_OVERRIDE(ExpandImage)
        && QEN_SAME_OVERRIDE(ExpandCollapseTintColor) && HeadingDepth == other.HeadingDepth
        && HeadingKeySeparator == other.HeadingKeySeparator && QEN_SAME_OVERRIDE(BackgroundImage)
        && QEN_SAME_OVERRIDE(BackgroundImageTintColor) && QEN_SAME_OVERRIDE(BackgroundImageScale)
        && ScrollPosition == other.ScrollPosition;
#undef QEN_SAME_OVERRIDE
}

// One function handles both directions, so the order and the names are the same for writing and
// reading. When reading, changes that need work on the widget are detected first: items, scroll
// position and style are applied only if they differ.
void GraphicListbox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    if (writing) {
        serial->SerializeConnection("Items", &Items);
    } else {
        // Reads into a copy, because resizing Items directly would move the IndexHandle fields
        // whose addresses the widget holds. An unchanged list skips SetItems, and with it the
        // rebuilding of the rows.
        QEN::Array<GraphicListboxItem> items = Items;
        serial->SerializeConnection("Items", &items);
        if (items != Items)
            SetItems(items);
    }
    serial->Serialize("MultiSelect", &MultiSelect, false);
    serial->Serialize("SiblingsOnlyMultiSelect", &SiblingsOnlyMultiSelect, false);
    serial->Serialize("Sorted", &Sorted, true);
    const Root::Callback noCallback;
    serial->SerializeMember("CompareCallback", &CompareCallback, &noCallback);
    serial->Serialize("CompareReverse", &CompareReverse, false);
    serial->Serialize("BlendSelection", &BlendSelection, false);
    const Root::Rect noRect(0, 0, 0, 0);
    serial->SerializeMember("OverrideSelectionArea", &OverrideSelectionArea, &noRect);
    serial->Serialize("Indentation", &Indentation, 6);
    // The results are gathered with |= and not with ||, which would skip the remaining calls after
    // the first change and leave their members unread.
    bool restyle = SerializeListRowColors(*serial);
    restyle |= SerializeStyleMember(
        *serial, "CategoryBackgroundColor", CategoryBackgroundColor, m__Override_CategoryBackgroundColor);
    restyle |= SerializeStyleMember(*serial, "CategoryTextColor", CategoryTextColor, m__Override_CategoryTextColor);
    restyle
        |= SerializeStyleMember(*serial, "CategoryBorderColor", CategoryBorderColor, m__Override_CategoryBorderColor);
    restyle |= SerializeScrollbarColors(*serial);
    const Root::Color white(255, 255, 255, 255);
    restyle |= SerializeStyleMember(*serial, "IconTintColor", IconTintColor, m__Override_IconTintColor, white);
    // Common handling for the three image members. The weak reference is first widened to the
    // general object type that SerializeResource works with, then narrowed again after reading.
    auto image = [serial, &restyle](const char* name, QEN::WeakPtr<Root::Image>& field, bool& flag) {
        QEN::WeakPtr<QEN::Abstract> stored = field.lock();
        bool changed = false;
        serial->SerializeResource(name, &stored, Root::NodeOf(Root::Image::sType), String(), &changed, false);
        if (!serial->IsWriting()) {
            QEN::StrongPtr<QEN::Abstract> read = stored.lock();
            // Either a different object or the changed flag triggers the restyling, so a change
            // reported for the same object is applied too.
            if (read.Ptr() != field.lock().Ptr() || changed) {
                // A resource that is not an image leaves the field empty instead of being cast to
                // a type it does not have.
                field = dynamic_cast<Root::Image*>(read.Ptr()) ? QEN::StaticCast<Root::Image>(read) : nullptr;
                restyle = true;
            }
        }
        // The flag is handled in both directions, also when the image itself has not changed.
        serial->SerializeOverride(name, &flag);
    };
    image("CollapseImage", CollapseImage, m__Override_CollapseImage);
    image("ExpandImage", ExpandImage, m__Override_ExpandImage);
    restyle |= SerializeStyleMember(
        *serial, "ExpandCollapseTintColor", ExpandCollapseTintColor, m__Override_ExpandCollapseTintColor, white);
    serial->Serialize("HeadingDepth", &HeadingDepth, -1);
    serial->Serialize("HeadingKeySeparator", &HeadingKeySeparator, String());
    image("BackgroundImage", BackgroundImage, m__Override_BackgroundImage);
    restyle |= SerializeStyleMember(
        *serial, "BackgroundImageTintColor", BackgroundImageTintColor, m__Override_BackgroundImageTintColor, white);
    restyle |= SerializeStyleMember(
        *serial, "BackgroundImageScale", BackgroundImageScale, m__Override_BackgroundImageScale, 0.5f);
    // When writing, the live position is fetched from the widget, since the user may have scrolled
    // since the field was last set. When reading, the stored field is the value to compare with.
    Root::Vector2 scroll = writing ? Get_ScrollPosition() : ScrollPosition;
    const Root::Vector2 noScroll;
    serial->SerializeMember("ScrollPosition", &scroll, &noScroll);
    // Goes through the setter so that an existing widget scrolls too; an equal position leaves the
    // list where it is.
    if (!writing && !(scroll == ScrollPosition))
        Set_ScrollPosition(scroll);
    // The stored name differs from the field's name, so renaming the field must not change this
    // string, or scripts saved under it are no longer found.
    serial->SerializePointer(
        "Event_Selected", &evt_Selected, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    serial->SerializePointer(
        "Event_DrawItem", &evt_DrawItem, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Comes last, when both this class and the base have read their members, so one restyling
    // covers them together and does not work with half of the old values.
    if (restyle)
        Restyle();
}

} // namespace GUI
