// Toolkit objects: a name, a tag and event connections kept in one process-wide table.
#pragma once

#include "Toolkit/EventHandler.h"

#include <memory>
#include <string>

namespace Toolkit {

// One connection of an object to a handler; the object's connections form a singly linked list.
struct gui_connection {
    gui_event_handler* handler = nullptr;
    void* user_data = nullptr;
    std::unique_ptr<gui_connection> next;
    // Set when the connection owns the handler; the handler goes with the connection.
    std::unique_ptr<gui_event_handler> owned_handler;
    bool dead = false;
    // Taken out of its list while a delivery may still hold it; a delivery that sees this stops.
    bool released = false;
};

class gui_object {
public:
    gui_object() = default;
    gui_object(const gui_object&) = delete;
    gui_object& operator=(const gui_object&) = delete;
    // Drops whatever connections are left, so a later object at the same address starts without them.
    virtual ~gui_object() { disconnect_all(); }

    void* get_tag() const { return m_tag; }
    void set_tag(void* tag) { m_tag = tag; }
    std::string get_name() const { return m_name; }

    virtual void set_name(std::string name);
    // By default the most recently connected handler is called first; append puts it last.
    virtual void connect(gui_event_handler* handler, void* userData, bool owned = false, bool append = false);
    // A null handler matches every handler; the user data must match exactly.
    virtual void disconnect(gui_event_handler* handler, void* userData);

    static gui_connection* find_connections(const gui_object* object);
    // Removes one connection; answers the one after it, or null.
    static gui_connection* drop_connection(const gui_object* object, gui_connection* connection);
    // Delivers the record to the connections of its sender until one marks it handled.
    static bool raise_event(gui_event& record, gui_slot slot);
    // As raise_event, through the connections of another object: for widgets whose connect forwards.
    static bool deliver(const gui_object* owner, gui_event& record, gui_slot slot);

    void disconnect_all();

private:
    friend class gui_object_watch;

    void* m_tag = nullptr;
    std::string m_name;
    // Made on the first watch; expires with the object.
    mutable std::shared_ptr<const bool> m_life;
};

// Tells whether an object still lives after a call that may have deleted it: a handler may delete the
// widget whose event it is handling, and the code that raised the event must not touch it afterwards.
class gui_object_watch {
public:
    explicit gui_object_watch(const gui_object* object);
    bool alive() const { return !m_life.expired(); }
    explicit operator bool() const { return alive(); }

private:
    std::weak_ptr<const bool> m_life;
};

} // namespace Toolkit
