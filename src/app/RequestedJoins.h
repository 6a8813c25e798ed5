#pragma once
// The rooms the user asked to join on this connection and whose joins the server has not
// confirmed yet. A join the user asked for shows its room; one the server makes on its own (a
// forced join) does not take the window from what the user is reading.

#include <QString>
#include <QStringList>

class TRequestedJoins {
public:
    // Records the rooms of a JOIN: one room or several separated by commas.
    void Ask(const QString& rooms);
    // Whether `room` was asked for; it is forgotten once confirmed. The server may spell a room
    // with other letter case than the user typed, so A to Z match a to z.
    bool Take(const QString& room);
    void Clear() { rooms_.clear(); }

private:
    QStringList rooms_;
};
