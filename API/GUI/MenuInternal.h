// What the menu and the menu bar share inside the module: the walks over a tree of menus, which a script may make as
// deep, as shared or (behind the array operations' back) as circular as it likes.
#pragma once

#include "API/GUI/Menu.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace GUI {

// What a visit of the tree walk answers for the menu it was given.
enum class MenuWalk {
    Into, // go on with the menu's own entries
    Over, // pass its entries over
    Stop, // end the walk here
};

// One menu met by the walk: the menu whose list it was met in (none for the entries the walk began with) and its
// depth (1 for those).
struct MenuVisit {
    const QEN::StrongPtr<Menu>& menu;
    Menu* parent;
    int32_t depth;
};

// Visits the entries and every menu below them in pre-order: a menu before its own entries, its entries before its
// next sibling. Empty entries are passed over. A menu held in several places, or met again round a ring, is visited
// only where it is met first: the walk costs what the lists hold and keeps its own stack. False when a visit stopped
// it. Walks that share the set of menus met visit each menu once between them.
bool WalkMenuTree(const QEN::Array<QEN::StrongPtr<Menu>>& entries,
    const std::function<MenuWalk(const MenuVisit&)>& visit, std::unordered_set<const Menu*>* met = nullptr);

// Makes clones of menus with clones of their entries in turn, without nesting on the stack. A menu that the sources
// hold in several places is cloned once, and its clone is held in each of those places.
class MenuCloner {
public:
    QEN::StrongPtr<Menu> Clone(const Menu& source);

private:
    std::unordered_map<const Menu*, QEN::StrongPtr<Menu>> m_made;
};

} // namespace GUI
