#pragma once
// The JOIN lines that take the user back into his rooms after a reconnect. Rooms with a key come
// first, since a JOIN pairs its keys with its first rooms; each line stays within the 510 bytes
// a server reads before CR LF. Names are the bytes the server knows them by.

#include <cstddef>
#include <string>
#include <vector>

struct TRejoinRoom {
    std::string room;
    std::string key; // empty: the room has none
};

std::vector<std::string> RejoinLines(std::vector<TRejoinRoom> rooms, std::size_t limit = 510);
