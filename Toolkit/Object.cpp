// The connection table and event delivery.
#include "Toolkit/Object.h"

#include "Toolkit/App.h"

#include <map>
#include <vector>

namespace Toolkit {

namespace {

using ConnectionTable = std::map<const gui_object*, std::unique_ptr<gui_connection>>;

ConnectionTable& Table()
{
    static ConnectionTable table;
    return table;
}

// Connections freed while a delivery runs are parked here until the outermost delivery ends, so
// that a handler may disconnect, reconnect or destroy its object without pulling the list from
// under the delivery that called it.
int32_t g_deliveryDepth = 0;

std::vector<std::unique_ptr<gui_connection>>& Released()
{
    static std::vector<std::unique_ptr<gui_connection>> released;
    return released;
}

void Free(std::unique_ptr<gui_connection> connection)
{
    connection->next.reset();
    connection->dead = true;
    connection->released = true;
    if (g_deliveryDepth > 0)
        Released().push_back(std::move(connection));
}

// Frees a whole list one connection at a time, so long lists do not recurse.
void FreeList(std::unique_ptr<gui_connection> head)
{
    while (head) {
        std::unique_ptr<gui_connection> next = std::move(head->next);
        Free(std::move(head));
        head = std::move(next);
    }
}

std::unique_ptr<gui_connection> MakeConnection(gui_event_handler* handler, void* userData, bool owned)
{
    auto connection = std::make_unique<gui_connection>();
    connection->handler = handler;
    connection->user_data = userData;
    if (owned)
        connection->owned_handler.reset(handler);
    return connection;
}

class DeliveryScope {
public:
    DeliveryScope() { ++g_deliveryDepth; }
    ~DeliveryScope()
    {
        if (--g_deliveryDepth == 0)
            Released().clear();
    }
};

} // namespace

gui_object_watch::gui_object_watch(const gui_object* object)
{
    if (!object)
        return;
    if (!object->m_life)
        object->m_life = std::make_shared<const bool>(true);
    m_life = object->m_life;
}

void gui_object::set_name(std::string name)
{
    m_name = std::move(name);
}

void gui_object::connect(gui_event_handler* handler, void* userData, bool owned, bool append)
{
    ConnectionTable& table = Table();
    auto entry = table.find(this);
    while (entry != table.end() && entry->second->dead) {
        drop_connection(this, entry->second.get());
        entry = table.find(this);
    }
    auto connection = MakeConnection(handler, userData, owned);
    if (entry == table.end()) {
        table.emplace(this, std::move(connection));
        return;
    }
    if (append) {
        gui_connection* last = entry->second.get();
        while (last->next)
            last = last->next.get();
        last->next = std::move(connection);
    } else {
        connection->next = std::move(entry->second);
        entry->second = std::move(connection);
    }
}

void gui_object::disconnect(gui_event_handler* handler, void* userData)
{
    for (gui_connection* c = find_connections(this); c; c = c->next.get()) {
        if (c->user_data == userData && (!handler || c->handler == handler))
            c->dead = true;
    }
}

gui_connection* gui_object::find_connections(const gui_object* object)
{
    ConnectionTable& table = Table();
    auto entry = table.find(object);
    return entry == table.end() ? nullptr : entry->second.get();
}

gui_connection* gui_object::drop_connection(const gui_object* object, gui_connection* connection)
{
    ConnectionTable& table = Table();
    auto entry = table.find(object);
    gui_connection* previous = nullptr;
    gui_connection* current = entry == table.end() ? nullptr : entry->second.get();
    while (current && current != connection) {
        previous = current;
        current = current->next.get();
    }
    if (!current) {
        gui_app::report_error("Could not destroy event");
        return nullptr;
    }
    std::unique_ptr<gui_connection>& link = previous ? previous->next : entry->second;
    std::unique_ptr<gui_connection> victim = std::move(link);
    link = std::move(victim->next);
    gui_connection* successor = link.get();
    if (!previous && !successor)
        table.erase(entry);
    Free(std::move(victim));
    return successor;
}

bool gui_object::raise_event(gui_event& record, gui_slot slot)
{
    return deliver(record.sender, record, slot);
}

bool gui_object::deliver(const gui_object* sender, gui_event& record, gui_slot slot)
{
    gui_connection* connection = find_connections(sender);
    if (!connection)
        return false;
    DeliveryScope scope;
    while (connection) {
        if (connection->dead) {
            connection = drop_connection(sender, connection);
            continue;
        }
        connection->handler->dispatch(slot, record, connection->user_data);
        if (record.handled || connection->released)
            break;
        connection = connection->next.get();
    }
    return record.handled;
}

void gui_object::disconnect_all()
{
    ConnectionTable& table = Table();
    auto entry = table.find(this);
    if (entry == table.end())
        return;
    std::unique_ptr<gui_connection> head = std::move(entry->second);
    table.erase(entry);
    FreeList(std::move(head));
}

} // namespace Toolkit
