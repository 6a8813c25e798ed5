/*
 * Each outcome maps to one fixed status line; Succeeded gives none, and only Failed quotes the
 * server's own text.
 */
#include "LoginLines.h"

std::optional<QString> LoginStatusLine(TIdSaslOutcome outcome, const QString& account,
                                       const QString& serverText) {
    switch (outcome) {
    case TIdSaslOutcome::LoggedIn:
        return "*** Logged in as " + account;
    case TIdSaslOutcome::Succeeded:
        return std::nullopt;
    case TIdSaslOutcome::Failed:
        return "*** Login to account " + account + " failed: " + serverText;
    case TIdSaslOutcome::TimedOut:
        return "*** Login to account " + account +
               " failed: the server did not answer in time; not logged in.";
    case TIdSaslOutcome::NotOffered:
        return QStringLiteral("*** The server does not offer account login (SASL); not logged in.");
    }
    // Reached only with a value outside the listed outcomes.
    return std::nullopt;
}
