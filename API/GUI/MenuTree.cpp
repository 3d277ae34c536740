// Walks over trees of menus with their own stacks: the pre-order visit and the clone.
#include "API/GUI/MenuInternal.h"

#include <vector>

namespace GUI {

bool WalkMenuTree(const QEN::Array<QEN::StrongPtr<Menu>>& entries,
    const std::function<MenuWalk(const MenuVisit&)>& visit, std::unordered_set<const Menu*>* met)
{
    // Each level holds its list: a visit may change the arrays it walks, and the menus stay alive meanwhile.
    struct Level {
        QEN::Array<QEN::StrongPtr<Menu>> entries;
        QEN::StrongPtr<Menu> parent;
        size_t next;
    };
    std::unordered_set<const Menu*> own;
    std::unordered_set<const Menu*>& seen = met ? *met : own;
    std::vector<Level> stack;
    stack.push_back({ entries, nullptr, 0 });
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const QEN::StrongPtr<Menu> menu = level.entries[level.next++];
        if (!menu || !seen.insert(menu.Ptr()).second)
            continue;
        const MenuWalk answer = visit({ menu, level.parent.Ptr(), int32_t(stack.size()) });
        if (answer == MenuWalk::Stop)
            return false;
        if (answer == MenuWalk::Into && !menu->Menus.empty())
            stack.push_back({ menu->Menus, menu, 0 });
    }
    return true;
}

QEN::StrongPtr<Menu> MenuCloner::Clone(const Menu& source)
{
    // A clone is finished, as the recursive form would finish it, once all its entries are: its events and instance
    // state are copied and its PostInit runs after theirs.
    struct Level {
        QEN::StrongPtr<Menu> held; // the source, where a handle holds it
        const Menu* source;
        QEN::StrongPtr<Menu> copy;
        size_t next;
    };
    std::vector<Level> stack;
    auto start = [&](const QEN::StrongPtr<Menu>& held, const Menu& from) {
        QEN::StrongPtr<Menu> copy = QEN::NewPtr<Menu>(from);
        copy->Menus.clear();
        m_made.emplace(&from, copy);
        stack.push_back({ held, &from, copy, 0 });
        return copy;
    };
    QEN::StrongPtr<Menu> result = start(nullptr, source);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.source->Menus.size()) {
            const QEN::StrongPtr<Menu> entry = level.source->Menus[level.next++];
            if (!entry)
                continue;
            // Taken before a new level moves the stack.
            const QEN::StrongPtr<Menu> parent = level.copy;
            auto found = m_made.find(entry.Ptr());
            const QEN::StrongPtr<Menu> copy = found != m_made.end() ? found->second : start(entry, *entry);
            // Clones are new: a ring can only come from one already in the sources, so no test is needed.
            parent->Menus.push_back(copy);
            copy->m_heldAsEntry = true;
            copy->ParentMenubar = nullptr;
            copy->ParentMenu = parent;
            parent->m_namedAsParent = true;
            continue;
        }
        const QEN::StrongPtr<Menu> copy = level.copy;
        const Menu* from = level.source;
        const QEN::StrongPtr<Menu> keep = level.held;
        stack.pop_back();
        Root::Instance::CloneFrom(copy.Ptr(), *from);
        copy->Root::Instance::PostInit();
    }
    return result;
}

} // namespace GUI
