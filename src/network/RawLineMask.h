#pragma once
// Raw lines as the program repeats them (error log, status view): a password never appears.

#include <QString>

// `line` with the secret of a PASS, OPER, AUTHENTICATE or NickServ IDENTIFY line (also "NS
// IDENTIFY" and "NICKSERV IDENTIFY") replaced by "****"; any other line unchanged.
QString MaskedForLog(const QString& line);
