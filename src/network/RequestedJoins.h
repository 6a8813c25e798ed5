#pragma once
// The rooms the user asked to join on this connection and whose joins the server has not
// confirmed yet. A join the user asked for shows its room; one the server makes on its own (a
// forced join) does not take the window from what the user is reading.

#include "ServerFeatures.h"

#include <QString>
#include <QStringList>

class TRequestedJoins {
public:
    // `rules`: how the server compares names; null for the rule before a server says.
    explicit TRequestedJoins(const TServerFeatures* rules = nullptr) : rules_(rules) {}

    // Records the rooms of a JOIN: one room or several separated by commas.
    void Ask(const QString& rooms);
    // Whether `room` was asked for; it is forgotten once confirmed. The server may spell a room
    // otherwise than the user typed: names match as the server compares them.
    bool Take(const QString& room);
    void Clear() { rooms_.clear(); }

private:
    const TServerFeatures* rules_;
    QStringList rooms_;
};
