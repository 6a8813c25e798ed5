/*
 * Checks the Windows-1252 decoder and encoder in textcodec against each other, and the line
 * splitter on each kind of break. Decoding then encoding all 256 byte values must return the same
 * bytes. This works because the five unassigned codes decode to C1 controls of equal value.
 * Characters with no byte in the code page encode to question marks.
 */
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, Windows1252DecodesAndEncodesBack) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"ASCII", "a ~", "a ~"},
        {"the 0x80 to 0x9F row", "\x80\x93q\x94\x9F", "\u20ac\u201cq\u201d\u0178"},
        {"unassigned codes are C1 controls", "\x81\x8D\x8F\x90\x9D",
         "\u0081\u008d\u008f\u0090\u009d"},
        {"the upper half is Latin-1", "\xA0\xE9\xFF", "\u00a0\u00e9\u00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textcodec::DecodeWindows1252(c.bytes), c.text);
        EXPECT_EQ(textcodec::EncodeWindows1252(c.text), c.bytes);
    }

    QByteArray every;
    for (int code = 0; code < 256; ++code) {
        every.append(static_cast<char>(code));
    }
    EXPECT_EQ(textcodec::EncodeWindows1252(textcodec::DecodeWindows1252(every)), every);
    // U+0080 has no byte here, since 0x80 decodes to the euro sign. The other two characters lie
    // outside the code page.
    EXPECT_EQ(textcodec::EncodeWindows1252("\u0080\u0100\u20ad"), "???");
}

TEST(TextCodec, SplitLinesAtEveryKindOfLineBreak) {
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    // A break ends the line before it and starts no empty line at the end, so "a\r\n" is one line
    // while "a\n\n" is "a" and one empty line. CR right after LF is a second break.
    const Case cases[] = {
        {"empty text", "", {}},
        {"no line break", "a", {"a"}},
        {"CR LF, LF and CR each end one line", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a final break starts no line", "a\r\n", {"a"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"empty lines are kept", "\n\r\n\ra\n\n", {"", "", "", "a", ""}},
        {"other separators are text", "a\u2028b\u2029\tc", {"a\u2028b\u2029\tc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textcodec::SplitLines(c.text), c.lines);
    }
}

} // namespace
