/*
 * Folds room names into the keys the joined-rooms set uses.
 */
#include "JoinedRooms.h"

#include "UserList.h"

QString TJoinedRooms::Key(const QString& room) {
    return panes::FoldNickname(room);
}
