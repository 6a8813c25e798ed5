/*
 * Ties typed secrets to the connection confirmed with OK; a fill from a saved record drops the
 * account's tie.
 */
#include "LoginSecrets.h"

#include <utility>

void TLoginSecrets::AccountFilled() {
    accountTyped_ = false;
    accountFor_.reset();
}

void TLoginSecrets::Confirmed(const TConnectionTarget& target) {
    if (std::exchange(passwordTyped_, false)) {
        passwordFor_ = target;
    }
    if (std::exchange(accountTyped_, false)) {
        accountFor_ = target;
    }
}
