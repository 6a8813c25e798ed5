/*
 * Without rules, a default TServerFeatures supplies the comparison of names.
 */
#include "JoinedRooms.h"

QString TJoinedRooms::Key(const QString& room) const {
    return rules_ != nullptr ? rules_->Fold(room) : TServerFeatures().Fold(room);
}
