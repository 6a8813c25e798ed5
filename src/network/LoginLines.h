#pragma once
// What the status view says about an account login (SASL) at registration.

#include "IdCapNegotiation.h"

#include <QString>
#include <optional>

// The status line for a login result, or nothing when the result needs none (the end of a
// successful exchange, after the line naming the account).
std::optional<QString> LoginStatusLine(TIdSaslOutcome outcome, const QString& account,
                                       const QString& serverText);
