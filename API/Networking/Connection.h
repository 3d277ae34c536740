// Networking::Connection: the abstract base of every connection, with its owner link, the module-wide list and
// the tick entry through which the frame tick drives it.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace Networking {

class Connection : public QEN::Abstract {
    QEN_OBJECT(Connection)

public:
    ~Connection() override;

    // Every connection made by a creator, in creation order; weak, so the list keeps none alive.
    static inline QEN::Array<QEN::WeakPtr<Connection>> Connections;

    // Polls and moves the connection's data; run by the frame tick through the "Networking.Connection.Tick" node.
    virtual void Func_Tick() = 0;
    virtual void Func_Reset() = 0;

    // Lists the connection in Connections; clones skip it.
    void Constructor();
    // Registers the connection's tick entry.
    void PostInit();

    void Serialize(QEN::Serial* serial) override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Inserts item before the first entry that holds the same object as before; nothing when none does.
    static void Func__Insert_Connections(const QEN::WeakPtr<Connection>& before, const QEN::WeakPtr<Connection>& item);
    // Replaces the entry at the index; a bad index is reported by the array.
    static void Func__SetAt_Connections(int32_t index, const QEN::WeakPtr<Connection>& item);

    QEN::WeakPtr<Connection> Owner;

protected:
    Connection() = default;
    Connection(const Connection& other) = default;
    Connection& operator=(const Connection& other) = default;

    // The base part of the derived classes' equality: the same owner and matching instance values.
    bool EqualsConnection(const Connection& other) const;
};

// Empties Connections; sockets stay open and connections still owned elsewhere still tick.
void Func_PluginTerminate();
// Nothing to start on this platform but keeping writes to a closed peer from ending the process.
void Func_PluginInit();
void Func_PluginEnd();

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::Connection, "class Networking::Connection")
