#pragma once
// Raw lines and messages as the program repeats them (panes, logs, error log, status view): a
// password never appears.

#include <QString>

// `line` with the secret of a PASS, OPER or AUTHENTICATE line, or of a password-bearing command
// to the nickname service (IDENTIFY, REGISTER, GHOST, RECOVER, RELEASE, SET PASSWORD; sent as a
// PRIVMSG to NickServ, or as "NS ..." and "NICKSERV ..."), replaced by "****"; any other line
// unchanged.
QString MaskedForLog(const QString& line);

// The text of a message to `target` with the password of such a service command replaced by
// "****"; a message to anyone else unchanged.
QString MaskedMessage(const QString& target, const QString& text);
