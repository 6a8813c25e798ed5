// Messages too long for one line become several, cut where a reader expects it.
#include "MessageSplit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using messagesplit::Split;
using messagesplit::TextRoom;

// The prefix is 20 bytes, so the frame around the text is 39 bytes and the room is 512 - 39 = 473;
// the 5 matches the length of #room.
TEST(MessageSplitTest, TheRoomIsWhatTheRelayedLineLeaves) {
    // ":alice!u@host.example PRIVMSG #room :" + text + CR LF is 512 bytes at most.
    const std::string prefix = "alice!u@host.example";
    const std::string frame = ":" + prefix + " PRIVMSG #room :\r\n";
    EXPECT_EQ(TextRoom(prefix.size(), 5, false), 512 - frame.size());
    // The action wrapping costs 9 more bytes, leaving 464.
    EXPECT_EQ(TextRoom(prefix.size(), 5, true), 512 - frame.size() - 9); // "\1ACTION " "\1"
    // A prefix longer than the whole line gives no room at all instead of wrapping round below
    // zero.
    EXPECT_EQ(TextRoom(600, 5, false), 0u);
    // NOTICE is one byte shorter than PRIVMSG, so the room grows by one to 474.
    EXPECT_EQ(TextRoom(prefix.size(), 5, false, "NOTICE"), 512 - frame.size() + 1);
}

// Other lines are cut to 510 bytes, before CR LF, never inside a character.
TEST(MessageSplitTest, ALongLineIsCutAtTheCharacterBeforeTheLimit) {
    const std::string euro = "\xE2\x82\xAC";
    const struct {
        const char* name;
        std::string line, cut;
    } cases[] = {
        {"510 bytes fit", std::string(510, 'a'), std::string(510, 'a')},
        {"511 bytes lose one", std::string(511, 'a'), std::string(510, 'a')},
        {"a character across the limit goes whole", std::string(508, 'a') + euro + "b",
         std::string(508, 'a')},
        {"a character that ends at the limit stays", std::string(507, 'a') + euro + "b",
         std::string(507, 'a') + euro},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // CutToLineLimit cuts the line in place and returns whether it cut anything, so it must
        // return true exactly when the expected line differs from the given one.
        EXPECT_EQ(messagesplit::CutToLineLimit(line), c.line != c.cut) << c.name;
        EXPECT_EQ(line, c.cut) << c.name;
    }
}

struct SplitCase {
    const char* name;
    std::string text;
    std::size_t room;
    std::vector<std::string> parts;
};

TEST(MessageSplitTest, CutsAtABoundaryPreferringALateBlank) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::string e = "\xC3\xA9";        // two bytes
    // With room 20 the last tenth runs from byte 18 to byte 20, so blanks at 18 or 20 take the cut
    // but one at 10 does not, and that part fills all 20 bytes; a euro after nine a's would end at
    // byte 12, past the room of 10.
    const SplitCase cases[] = {
        {"a text that fits is one part", "hello there", 11, {"hello there"}},
        {"an empty text is no part", "", 20, {}},
        {"no blank: cut at the limit",
         std::string(25, 'a'),
         10,
         {std::string(10, 'a'), std::string(10, 'a'), std::string(5, 'a')}},
        {"a blank in the last tenth takes the cut and is dropped",
         std::string(18, 'a') + " " + std::string(10, 'b'),
         20,
         {std::string(18, 'a'), std::string(10, 'b')}},
        {"a blank right at the limit",
         std::string(20, 'a') + " bcd",
         20,
         {std::string(20, 'a'), "bcd"}},
        {"a blank earlier than the last tenth is passed over",
         std::string(10, 'a') + " " + std::string(19, 'b'),
         20,
         {std::string(10, 'a') + " " + std::string(9, 'b'), std::string(10, 'b')}},
        {"a three-byte character across the limit moves whole to the next part",
         std::string(9, 'a') + euro + "bb",
         10,
         {std::string(9, 'a'), euro + "bb"}},
        {"two-byte characters only", e + e + e + e + e + e, 5, {e + e, e + e, e + e}},
        {"a room smaller than one character still makes progress", euro + euro, 2, {euro, euro}},
    };
    // Split returns the parts in order, and each blank it cuts at belongs to neither part.
    for (const SplitCase& c : cases) {
        EXPECT_EQ(Split(c.text, c.room), c.parts) << c.name;
    }
}

TEST(MessageSplitTest, EveryPartOfALongMessageFitsAndTogetherTheyHoldTheText) {
    std::string text;
    // Each word is at most 9 bytes with its blank, since ö takes two bytes.
    for (int i = 0; i < 120; ++i)
        text += "w\xC3\xB6rd" + std::to_string(i) + " ";
    // The prefix is 17 bytes, so the room is 512 - 36 - 9 = 467.
    const std::size_t room = TextRoom(std::string("bob!bob@127.0.0.1").size(), 5, true);
    const std::vector<std::string> parts = Split(text, room);
    ASSERT_GT(parts.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LE(parts[i].size(), room);
        if (i + 1 < parts.size()) { // the blanks are close together: only the last is short
            // Here room * 9 / 10 is 420, and with blanks at most 9 bytes apart a blank always
            // falls in the last tenth.
            EXPECT_GT(parts[i].size(), room * 9 / 10);
        }
        // Rejoining with one blank gives the text back, so each cut drops exactly one blank and no
        // other byte, and the text's final blank stays in the last part.
        joined += (i == 0 ? "" : " ") + parts[i];
    }
    EXPECT_EQ(joined, text);
}

} // namespace
