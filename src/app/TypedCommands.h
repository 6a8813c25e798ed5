#pragma once
// The commands a user types in an input box: "/join #room key" and the like. One table holds
// them, each built from its syntax string ("JOIN <#room> (<key>)"), which is also its usage
// text. A word in angle brackets is required, one in round brackets may be left out, a word
// ending in "..." takes the rest of the line, and one starting with "#" takes only a room name.
// Reading a line needs no window: the main window runs what it finds.

#include "ServerFeatures.h"

#include <QString>
#include <QStringList>
#include <vector>

enum class TypedCommand {
    Join,
    Part,
    Msg,
    Query,
    Me,
    Notice,
    Nick,
    Topic,
    Away,
    Back,
    Whois,
    Who,
    List,
    Invite,
    Kick,
    Mode,
    Ctcp,
    Quote,
    Raw,
    Clear,
    Close,
    Quit,
    Help,
    Ignore,
    Unignore,
};

class TTypedCommands {
public:
    struct Entry {
        TypedCommand command;
        QString syntax;      // the name in capitals, then its parameters
        QString description; // one line for the help list
    };

    // What a typed line asks for.
    struct Reading {
        enum class Kind {
            Text,     // plain text to say; "//" at the start stands for one "/"
            Command,  // a known command with its parameters
            WrongUse, // a known command with parameters that do not fit its syntax
            Unknown,  // a command not in the table: goes to the server as it is
        } kind = Kind::Text;
        TypedCommand command = TypedCommand::Help;
        QStringList parameters; // by the syntax's places; one left out is empty
        QString text;           // Text: what to say; Unknown: the line without its "/"
        QString usage;          // Command and WrongUse: "/JOIN <#room> (<key>)"
    };

    static const std::vector<Entry>& Table();
    // `rules`: what the server advertises; null for the rules before a server says.
    static Reading Read(const QString& line, const TServerFeatures* rules = nullptr);
    // One line per command, in the table's order: "/JOIN <#room> (<key>) - Joins a room, ...".
    static QStringList HelpLines();
    // The help line of a command named in any letter case, with or without its "/"; or empty.
    static QString HelpLine(const QString& name);
    // Whether a word can name a room: it starts with one of the characters the server says
    // begin a room's name; until it says, with # & ! or +.
    static bool IsRoomName(const QString& word, const TServerFeatures* rules = nullptr);
};
