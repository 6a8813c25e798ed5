/*
 * Packs rooms into as few JOIN lines as the byte limit allows, skipping rooms with empty names.
 */
#include "Rejoin.h"

#include <algorithm>

std::vector<std::string> RejoinLines(std::vector<TRejoinRoom> rooms, std::size_t limit) {
    // Stable, so rooms keep their given order within the keyed and unkeyed groups.
    std::stable_partition(rooms.begin(), rooms.end(),
                          [](const TRejoinRoom& r) { return !r.key.empty(); });
    std::vector<std::string> lines;
    std::string names;
    std::string keys;
    const auto line = [&] { return "JOIN " + names + (keys.empty() ? "" : " " + keys); };
    for (const TRejoinRoom& r : rooms) {
        if (r.room.empty()) {
            continue;
        }
        std::string moreNames = names.empty() ? r.room : names + "," + r.room;
        std::string moreKeys = r.key.empty() ? keys : (keys.empty() ? r.key : keys + "," + r.key);
        // Five is "JOIN " and the one is the blank before the keys: "#a,#b" with key "k" gives 5 +
        // 5 + 1 + 1 = 12.
        const std::size_t length =
            5 + moreNames.size() + (moreKeys.empty() ? 0 : 1 + moreKeys.size());
        // A room that alone exceeds the limit still gets a line, since names is empty then.
        if (length > limit && !names.empty()) {
            lines.push_back(line());
            moreNames = r.room;
            moreKeys = r.key;
        }
        names = std::move(moreNames);
        keys = std::move(moreKeys);
    }
    if (!names.empty()) {
        lines.push_back(line());
    }
    return lines;
}
