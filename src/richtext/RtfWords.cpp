/*
 * Maps the names of RTF control words to what the reader does with each one: insert a character,
 * end a line or section, change a character attribute or code page, read a font or colour table,
 * or read or skip a destination. The table is built on the first call and is only read after that.
 * Each lookup returns a pointer into it that stays valid for the rest of the program, or null for
 * a name the table lacks.
 */
#include "RtfWords.h"

#include <unordered_map>

namespace richtext {

// Matching is exact and case-sensitive, so "mmathPr" must be spelled as written; the name has no
// backslash or numeric parameter.
const Word* FindWord(std::string_view name) {
    // The lambda runs once, on the first call, under the language's rule for initialising
    // function-local statics. The keys are views of string literals, which live for the whole
    // program, so the views never dangle.
    static const std::unordered_map<std::string_view, Word> words = [] {
        // Table rows and cells flatten to lines: \cell becomes a tab and \row ends the line, so a
        // row reads as tab-separated text. \page and \column are treated as ordinary paragraph
        // ends.
        std::unordered_map<std::string_view, Word> w{
            {"par", {Kind::Par}},
            {"line", {Kind::Par}},
            {"row", {Kind::Par}},
            {"sect", {Kind::Section}},
            {"page", {Kind::Par}},
            {"column", {Kind::Par}},
            {"tab", {Kind::Char, u'\t'}},
            {"cell", {Kind::Char, u'\t'}},
            {"nestcell", {Kind::Char, u'\t'}},
            {"emdash", {Kind::Char, u'\u2014'}},
            {"endash", {Kind::Char, u'\u2013'}},
            {"emspace", {Kind::Char, u'\u2003'}},
            {"enspace", {Kind::Char, u'\u2002'}},
            {"qmspace", {Kind::Char, u'\u2005'}},
            {"bullet", {Kind::Char, u'\u2022'}},
            {"lquote", {Kind::Char, u'\u2018'}},
            {"rquote", {Kind::Char, u'\u2019'}},
            {"ldblquote", {Kind::Char, u'\u201C'}},
            {"rdblquote", {Kind::Char, u'\u201D'}},
            {"zwj", {Kind::Char, u'\u200D'}},
            {"zwnj", {Kind::Char, u'\u200C'}},
            {"ltrmark", {Kind::Char, u'\u200E'}},
            {"rtlmark", {Kind::Char, u'\u200F'}},
            {"plain", {Kind::Plain}},
            {"b", {Kind::Bold}},
            {"heavy", {Kind::Heavy}},
            {"i", {Kind::Italic}},
            {"ulnone", {Kind::UnderlineNone}},
            {"strike", {Kind::Strike}},
            {"striked", {Kind::Strike}},
            {"fs", {Kind::FontSize}},
            {"f", {Kind::Font}},
            {"cf", {Kind::Colour}},
            {"cb", {Kind::Background}},
            {"highlight", {Kind::Background}},
            {"deff", {Kind::DefaultFont}},
            {"ansicpg", {Kind::CodePage}},
            {"ansi", {Kind::CharsetAnsi, 1252}},
            {"mac", {Kind::CharsetAnsi, 10000}},
            {"pc", {Kind::CharsetAnsi, 437}},
            {"pca", {Kind::CharsetAnsi, 850}},
            {"uc", {Kind::UnicodeSkip}},
            {"u", {Kind::Unicode}},
            {"bin", {Kind::Binary}},
            {"fonttbl", {Kind::FontTable}},
            {"colortbl", {Kind::ColourTable}},
            {"red", {Kind::Red}},
            {"green", {Kind::Green}},
            {"blue", {Kind::Blue}},
            {"fcharset", {Kind::FontCharset}},
            {"fldrslt", {Kind::TextDestination}},
        };
        // Every kind of underline counts as underlined.
        for (const char* name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                 "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                 "ulthldash", "ululdbwave", "ulw", "ulwave"}) {
            // emplace never replaces an existing key. An underline name that also appeared above
            // would keep its first meaning.
            w.emplace(name, Word{Kind::Underline});
        }
        // Destinations whose content is not text of the document.
        for (const char* name : {"stylesheet", "info",         "pict",
                                 "object",     "objdata",      "header",
                                 "headerl",    "headerr",      "headerf",
                                 "footer",     "footerl",      "footerr",
                                 "footerf",    "footnote",     "annotation",
                                 "atnid",      "atnauthor",    "xe",
                                 "tc",         "txe",          "rxe",
                                 "fldinst",    "listtable",    "listoverridetable",
                                 "revtbl",     "rsidtbl",      "generator",
                                 "xmlnstbl",   "themedata",    "colorschememapping",
                                 "datastore",  "latentstyles", "filetbl",
                                 "shp",        "shpinst",      "shppict",
                                 "nonshppict", "shptxt",       "bkmkstart",
                                 "bkmkend",    "pgdsctbl",     "docvar",
                                 "template",   "private",      "userprops",
                                 "mmathPr",    "background",   "do",
                                 "fchars",     "lchars",       "pn",
                                 "pnseclvl",   "pntxta",       "pntxtb",
                                 "falt",       "panose",       "fontemb",
                                 "fontfile",   "result",       "blipuid",
                                 "sp",         "sn",           "sv",
                                 "formfield",  "datafield"}) {
            // These destinations' groups are passed over, unlike \fldrslt above. So a field shows
            // its displayed result, never its instruction in \fldinst.
            w.emplace(name, Word{Kind::Skip});
        }
        // The map is moved into the static, so building it locally costs no copy.
        return w;
    }();
    // A lookup after initialisation only reads the map, so concurrent callers share it without
    // locking.
    const auto found = words.find(name);
    return found == words.end() ? nullptr : &found->second;
}

} // namespace richtext
