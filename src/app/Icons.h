#pragma once
// The program's pictures, drawn in code.

#include <QIcon>

namespace icons {

enum class Picture {
    Program,
    Connect,
    Disconnect,
    Favorites,
    Servers,
    Options,
    Rooms,
    Users,
    Info,
    Status,
    Room,
    RoomAttention,
    PrivateAttention,
    PrivateNormal,
    Padlock // a secure connection
};

QIcon Make(Picture picture);

} // namespace icons
