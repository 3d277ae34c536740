// GUI::BuiltItem: the toolkit item a bar builds for one of its entries (a toolbar's tool, a menu bar's menu) with the
// rendered icon the item shows. The entry is plain data without it; while it exists, the entry's values go through to
// it and are read back from it.
#pragma once

#include "Base/Ptr.h"

namespace Root {
class Image;
} // namespace Root

namespace GUI {

template <class Item> class BuiltItem {
public:
    BuiltItem() = default;
    // A copy of an entry has no item: the item stays with its one owner.
    BuiltItem(const BuiltItem&) { }
    BuiltItem& operator=(const BuiltItem&) = delete;
    ~BuiltItem() { Set(nullptr); }

    // The earlier item is deleted; a bar that still lists it loses it as it goes.
    void Set(Item* item, const QEN::StrongPtr<Root::Image>& icon = nullptr)
    {
        if (m_item && m_item != item)
            delete m_item;
        m_item = item;
        m_icon = item ? icon : nullptr;
    }
    Item* Get() const { return m_item; }
    void SetIcon(const QEN::StrongPtr<Root::Image>& icon) { m_icon = icon; }

    // A value the item holds, read back from it into the stored one while it exists.
    template <class V, class Read> V ReadBack(V& stored, Read read) const
    {
        if (m_item)
            stored = (m_item->*read)();
        return stored;
    }
    // A value stored, and handed to the item while it exists.
    template <class V, class Write> void PassOn(V& stored, const V& value, Write write)
    {
        stored = value;
        if (m_item)
            (m_item->*write)(value);
    }

private:
    Item* m_item = nullptr;
    QEN::StrongPtr<Root::Image> m_icon;
};

} // namespace GUI
