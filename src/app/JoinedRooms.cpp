#include "JoinedRooms.h"

QString TJoinedRooms::Key(const QString& room) {
    QString key = room;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return key;
}
