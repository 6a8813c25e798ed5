#pragma once
// The RTF control words the reader acts on.

#include <string_view>

namespace richtext {

enum class Kind {
    Char,    // inserts `ch`
    Par,     // ends the line
    Section, // ends the line unless a paragraph mark has just ended it
    Plain,   // resets the character attributes
    Bold,
    Heavy, // our own: heavier than bold
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    Colour,
    Background, // \cbN, \highlightN
    DefaultFont,
    CodePage,    // \ansicpgN
    CharsetAnsi, // \ansi, \mac, \pc, \pca: `ch` holds the code page
    UnicodeSkip, // \ucN
    Unicode,     // \uN
    Binary,      // \binN
    FontTable,
    ColourTable,
    Skip,            // a destination without text for us
    TextDestination, // a destination whose content is text of the document
    Red,
    Green,
    Blue,
    FontCharset,
};

struct Word {
    Kind kind;
    char16_t ch = 0;
};

// The word of that name, or null for a word the reader ignores.
const Word* FindWord(std::string_view name);

} // namespace richtext
