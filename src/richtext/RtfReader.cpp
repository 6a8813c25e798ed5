/*
 * Reads RTF bytes into ParsedText: runs of decoded text with their resolved formats, split into
 * lines. Run walks the bytes once, sending braces to the group stack, backslashes to the
 * control-word and control-symbol handlers, and other bytes to TextByte; each group's State
 * decides whether text lands in the body, the font table, the colour table or nowhere. Bytes
 * needing a code page gather in pendingBytes_, and decoded characters gather in text_ while the
 * format stays the same. Both are flushed before a change of state, so each piece keeps the font
 * and colours it was read under. Group depth, numbers and table sizes are bounded.
 */
#include "RtfReader.h"

#include "CodePage.h"
#include "RtfWords.h"

#include <QHash>

#include <array>
#include <climits>
#include <map>
#include <memory>

namespace richtext {

namespace {

// Where a group's bytes go; a new group starts with its parent's destination.
enum class Dest { Text, Skip, FontTable, ColourTable };

// A group's formatting and destination, pushed on '{' and restored on '}'.
struct State {
    Dest dest = Dest::Text;
    int font = -1; // -1: the default font of the document
    // Half points, so 24 is 12 points; \plain resets to the same value.
    int halfPoints = 24;
    bool bold = false;
    bool heavy = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Indices into colours_; an index past the table's end leaves the run's colour unset.
    int colour = 0;
    int background = 0;
    int unicodeSkip = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Colour table entries past this many are dropped, so their indices give no colour.
constexpr int kMaxColours = 4096;
// Longer word names keep their first 32 letters; the rest are still read past.
constexpr int kMaxWordLength = 32;
constexpr char16_t kReplacement = 0xFFFD;

bool IsPlainText(char c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class Parser {
public:
    // Reads `bytes` in place, so they must outlive the parser; Run moves its result out, so one
    // parser reads once.
    explicit Parser(const QByteArray& bytes)
        : p_(bytes.constData()), end_(bytes.constData() + bytes.size()) {}

    ParsedText Run();

private:
    void OpenGroup();
    bool CloseGroup(); // false once the outermost group has closed
    void ControlSequence();
    void ControlWord();
    void ControlSymbol(char symbol);
    bool KnownDestinationFollows() const;
    void HandleWord(const Word& word, bool hasParam, int param);
    void TextByte(char c);
    void HexByte(int byte);
    void InsertChar(char16_t ch);
    void AppendChar(QChar ch);
    void AppendLatin1(QLatin1StringView text);
    void FlushBytes();
    void FlushText();
    void BreakLine();
    void EndFontEntry();
    void SetDestination(Dest dest);
    RunFormat FormatOf(const State& key) const;
    static bool SameFormat(const State& a, const State& b);
    CodePageDecoder& DecoderFor(int codePage);

    const char* p_;
    const char* end_;
    QList<State> stack_;
    State state_;
    // While non-zero, only braces and \bin are acted on; everything else inside the too-deep
    // groups is ignored.
    int overflow_ = 0;        // groups open beyond kMaxGroupDepth
    // Reset at every brace, so fallback characters never reach past a group.
    int skipChars_ = 0;       // fallback characters after \uN still to skip
    QByteArray pendingBytes_; // bytes of text still to decode
    QString text_;            // decoded text not yet handed on, in the format of textState_
    State textState_;
    ParsedText out_;

    // Until \ansicpg or a charset word sets it, text bytes decode with code page 1252.
    int codePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    bool fontEntryOpen_ = false;
    int fontEntryId_ = 0;
    FontEntry fontEntry_;

    QList<QColor> colours_;
    // Components of the colour table entry being read; reset at each ';'.
    std::array<int, 3> rgb_{};
    bool colourComponentSeen_ = false;

    // One decoder per code page, built on first use.
    std::map<int, std::unique_ptr<CodePageDecoder>> decoders_;
};

ParsedText Parser::Run() {
    while (p_ < end_) {
        const char c = *p_++;
        if (c == '{') {
            OpenGroup();
        } else if (c == '}') {
            // False when the outermost group has closed or a '}' comes with no group open; bytes
            // after it are not read.
            if (!CloseGroup()) {
                break;
            }
        } else if (c == '\\') {
            ControlSequence();
        } else if (IsPlainText(c) && state_.dest == Dest::Text && overflow_ == 0 &&
                   skipChars_ == 0 && pendingBytes_.isEmpty()) {
            // Printable ASCII reads the same in every code page: take the whole stretch.
            const char* start = p_ - 1;
            while (p_ < end_ && IsPlainText(*p_)) {
                ++p_;
            }
            AppendLatin1(QLatin1StringView(start, p_ - start));
        } else if (c != '\r' && c != '\n') {
            TextByte(c);
        }
    }
    // A file cut short ends here, with what it held up to the cut.
    FlushBytes();
    FlushText();
    return std::move(out_);
}

void Parser::OpenGroup() {
    // Pending bytes decode under the state they were read in, before the group changes it.
    FlushBytes();
    skipChars_ = 0;
    // Example: with kMaxGroupDepth groups stacked, the next '{' makes overflow_ 1 and its '}'
    // brings it back to 0 without touching the stack.
    if (overflow_ > 0 || stack_.size() >= kMaxGroupDepth) {
        ++overflow_;
        return;
    }
    stack_.append(state_);
}

bool Parser::CloseGroup() {
    FlushBytes();
    skipChars_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return true;
    }
    if (stack_.isEmpty()) {
        return false;
    }
    // A font table that closes without a final ';' still keeps its last entry.
    if (state_.dest == Dest::FontTable) {
        EndFontEntry();
    }
    state_ = stack_.takeLast();
    // An emptied stack means the outermost group has just closed.
    return !stack_.isEmpty();
}

void Parser::ControlSequence() {
    // A backslash at the very end of the input is dropped.
    if (p_ >= end_) {
        return;
    }
    if (IsLetter(*p_)) {
        ControlWord();
    } else {
        ControlSymbol(*p_++);
    }
}

void Parser::ControlWord() {
    char name[kMaxWordLength + 1];
    int length = 0;
    while (p_ < end_ && IsLetter(*p_)) {
        if (length < kMaxWordLength) {
            name[length++] = *p_;
        }
        ++p_;
    }
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    // A '-' counts as a sign only before a digit; otherwise it stays for the text.
    if (p_ + 1 < end_ && *p_ == '-' && IsDigit(p_[1])) {
        negative = true;
        ++p_;
    }
    while (p_ < end_ && IsDigit(*p_)) {
        hasParam = true;
        // Saturate: the file's numbers are not trusted.
        value = std::min<long long>(value * 10 + (*p_ - '0'), INT_MAX);
        ++p_;
    }
    // One space ends the word and belongs to it; a second space is text.
    if (p_ < end_ && *p_ == ' ') {
        ++p_;
    }
    const int param = static_cast<int>(negative ? -value : value);
    const Word* word = FindWord(std::string_view(name, static_cast<size_t>(length)));
    if (word != nullptr && word->kind == Kind::Binary) {
        // Binary data is skipped whatever the state, so its bytes are never read as markup.
        FlushBytes();
        if (hasParam && param > 0) {
            // N is capped at the bytes left, so a huge count ends the read at the end of input.
            p_ += std::min<long long>(param, end_ - p_);
        }
        return;
    }
    FlushBytes();
    if (overflow_ > 0) {
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    if (word != nullptr) {
        HandleWord(*word, hasParam, param);
    }
}

void Parser::ControlSymbol(char symbol) {
    // \'hh is handled before FlushBytes so consecutive escaped bytes gather into one sequence,
    // such as the two bytes of a double-byte code page character.
    if (symbol == '\'') {
        // Only two hex digits make a byte; a lone digit is taken with the broken escape.
        if (p_ + 1 < end_ && HexValue(p_[0]) >= 0 && HexValue(p_[1]) >= 0) {
            HexByte(HexValue(p_[0]) * 16 + HexValue(p_[1]));
            p_ += 2;
        } else {
            if (p_ < end_ && HexValue(*p_) >= 0) {
                ++p_;
            }
            HexByte(-1);
        }
        return;
    }
    FlushBytes();
    if (overflow_ > 0) {
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Escaped markup characters go through as ordinary text bytes.
        TextByte(symbol);
        break;
    case '~':
        InsertChar(u'\u00A0');
        break;
    case '_':
        InsertChar(u'\u2011');
        break;
    case '*':
        // An ignorable destination is read only when we know it; the rest hold nothing we show.
        if (!KnownDestinationFollows()) {
            SetDestination(Dest::Skip);
        }
        break;
    case '\r':
    case '\n':
        // A backslash before a raw line end breaks the line, as \par does.
        BreakLine();
        break;
    default: // \- optional hyphen, \: index subentry, \| formula and the unknown
        break;
    }
}

bool Parser::KnownDestinationFollows() const {
    // Looks ahead without moving p_; line ends between \* and the word are passed over.
    const char* q = p_;
    while (q < end_ && (*q == '\r' || *q == '\n')) {
        ++q;
    }
    if (q + 1 >= end_ || *q != '\\' || !IsLetter(q[1])) {
        return false;
    }
    const char* name = ++q;
    while (q < end_ && IsLetter(*q) && q - name <= kMaxWordLength) {
        ++q;
    }
    const Word* word = FindWord(std::string_view(name, static_cast<size_t>(q - name)));
    if (word == nullptr) {
        return false;
    }
    switch (word->kind) {
    case Kind::FontTable:
    case Kind::ColourTable:
    case Kind::Skip:
    case Kind::TextDestination:
        return true;
    default:
        return false;
    }
}

void Parser::HandleWord(const Word& word, bool hasParam, int param) {
    // A toggle with no parameter or a non-zero one turns on: \b sets bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    switch (word.kind) {
    case Kind::Char:
        InsertChar(word.ch);
        break;
    case Kind::Par:
        BreakLine();
        break;
    case Kind::Section:
        // Writers end a section's last paragraph with \par and then mark the section: that is
        // one line end, not two. A section mark alone ends the line it closes.
        FlushBytes();
        FlushText();
        if (out_.LineHasText()) {
            BreakLine();
        }
        break;
    case Kind::Plain:
        state_.font = -1;
        state_.halfPoints = 24;
        state_.bold = state_.heavy = state_.italic = state_.underline = state_.strikeOut = false;
        state_.colour = 0;
        state_.background = 0;
        break;
    case Kind::Bold:
        state_.bold = on;
        break;
    case Kind::Heavy:
        state_.heavy = on;
        break;
    case Kind::Italic:
        state_.italic = on;
        break;
    case Kind::Underline:
        state_.underline = on;
        break;
    case Kind::UnderlineNone:
        state_.underline = false;
        break;
    case Kind::Strike:
        state_.strikeOut = on;
        break;
    case Kind::FontSize:
        if (hasParam && param > 0) {
            state_.halfPoints = std::min(param, 3276);
        }
        break;
    case Kind::Font:
        // In the font table \fN opens a new entry, closing one left without ';'; a bare \f there
        // opens entry 0.
        if (state_.dest == Dest::FontTable) {
            EndFontEntry();
            fontEntryOpen_ = true;
            fontEntryId_ = param;
        } else if (hasParam) {
            state_.font = param;
        }
        break;
    case Kind::FontCharset:
        if (state_.dest == Dest::FontTable && fontEntryOpen_) {
            fontEntry_.codePage = CodePageOfCharset(param);
        }
        break;
    case Kind::Colour:
        // A negative index is taken as 0.
        state_.colour = std::max(0, param);
        break;
    case Kind::Background:
        state_.background = std::max(0, param);
        break;
    case Kind::DefaultFont:
        // Runs resolve their font only when flushed, so text read before the change keeps the old
        // default.
        FlushText();
        defaultFont_ = param;
        break;
    case Kind::CodePage:
        if (param > 0) {
            codePage_ = param;
        }
        break;
    case Kind::CharsetAnsi:
        // This word's table entry carries its code page in ch.
        codePage_ = word.ch;
        break;
    case Kind::UnicodeSkip:
        state_.unicodeSkip = std::clamp(param, 0, 16);
        break;
    case Kind::Unicode: {
        int code = param < 0 ? param + 65536 : param;
        if (code < 0 || code > 0xFFFF) {
            code = kReplacement;
        }
        InsertChar(static_cast<char16_t>(code));
        // Set after inserting, so the characters that follow are the ones skipped.
        skipChars_ = state_.unicodeSkip;
        break;
    }
    case Kind::FontTable:
        SetDestination(Dest::FontTable);
        break;
    case Kind::ColourTable:
        SetDestination(Dest::ColourTable);
        break;
    case Kind::Skip:
        SetDestination(Dest::Skip);
        break;
    case Kind::TextDestination: // its text is read where the group stands
        break;
    case Kind::Red:
    case Kind::Green:
    case Kind::Blue:
        // Outside the colour table these words are ignored.
        if (state_.dest == Dest::ColourTable) {
            const auto channel = static_cast<size_t>(word.kind == Kind::Red     ? 0
                                                     : word.kind == Kind::Green ? 1
                                                                                : 2);
            rgb_[channel] = std::clamp(param, 0, 255);
            colourComponentSeen_ = true;
        }
        break;
    case Kind::Binary: // handled by the tokenizer
        break;
    }
}

void Parser::SetDestination(Dest dest) {
    // A skipped group stays skipped: nothing inside it may turn its content back into text.
    if (state_.dest != Dest::Skip) {
        state_.dest = dest;
    }
}

void Parser::TextByte(char c) {
    if (overflow_ > 0) {
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    switch (state_.dest) {
    case Dest::Text:
        // Raw control bytes are layout of the file; escaped ones (\'hh) are text.
        if (c >= 0x20 && c < 0x7F && pendingBytes_.isEmpty()) {
            AppendChar(QChar::fromLatin1(c)); // ASCII reads the same in every code page
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
            pendingBytes_ += c;
        }
        break;
    case Dest::FontTable:
        // A ';' ends the entry; bytes count toward a name only while an entry is open.
        if (c == ';') {
            EndFontEntry();
        } else if (fontEntryOpen_) {
            pendingBytes_ += c;
        }
        break;
    case Dest::ColourTable:
        if (c == ';') {
            FlushText(); // text read so far keeps the colours it was read with
            if (colours_.size() < kMaxColours) {
                // An entry with no components, such as the leading empty one of a table that
                // starts with ';', is an invalid colour, which a run using its index takes.
                colours_.append(colourComponentSeen_ ? QColor(rgb_[0], rgb_[1], rgb_[2])
                                                     : QColor());
            }
            rgb_ = {};
            colourComponentSeen_ = false;
        }
        break;
    case Dest::Skip:
        break;
    }
}

// `byte` is -1 for a broken escape: it stands for no character, yet it may be the fallback
// after \uN that readers skip.
void Parser::HexByte(int byte) {
    if (overflow_ > 0) {
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    if (byte < 0) {
        return;
    }
    if (state_.dest == Dest::Text || (state_.dest == Dest::FontTable && fontEntryOpen_)) {
        // A zero byte adds no character.
        if (byte != 0) {
            pendingBytes_ += static_cast<char>(byte);
        }
    }
}

void Parser::InsertChar(char16_t ch) {
    if (ch == 0) {
        return;
    }
    if (state_.dest == Dest::Text) {
        AppendChar(QChar(ch));
    } else if (state_.dest == Dest::FontTable && fontEntryOpen_) {
        fontEntry_.name += QChar(ch);
    }
}

void Parser::AppendChar(QChar ch) {
    // Text gathers until the format changes, so runs go on in as few pieces as possible.
    if (!SameFormat(state_, textState_)) {
        FlushText();
        textState_ = state_;
    }
    text_ += ch;
}

void Parser::AppendLatin1(QLatin1StringView text) {
    if (!SameFormat(state_, textState_)) {
        FlushText();
        textState_ = state_;
    }
    text_ += text;
}

void Parser::FlushText() {
    if (!text_.isEmpty()) {
        out_.Append(text_, FormatOf(textState_));
        text_.clear();
    }
}

void Parser::BreakLine() {
    // Line breaks count only in the body text; in tables and skipped groups they do nothing.
    if (state_.dest == Dest::Text) {
        FlushText();
        out_.BreakLine();
    }
}

void Parser::FlushBytes() {
    if (pendingBytes_.isEmpty()) {
        return;
    }
    if (state_.dest == Dest::Text) {
        // The current font's charset chooses the code page; a font with none, or with no table
        // entry, falls back to the document's.
        const auto font = fonts_.constFind(state_.font < 0 ? defaultFont_ : state_.font);
        const int codePage =
            font != fonts_.constEnd() && font->codePage != 0 ? font->codePage : codePage_;
        for (const QChar ch : DecoderFor(codePage).Decode(pendingBytes_)) {
            AppendChar(ch);
        }
    } else if (state_.dest == Dest::FontTable) {
        // A font's name decodes in its own charset's code page when it gave one.
        const int codePage = fontEntry_.codePage != 0 ? fontEntry_.codePage : codePage_;
        fontEntry_.name += DecoderFor(codePage).Decode(pendingBytes_);
    }
    pendingBytes_.clear();
}

void Parser::EndFontEntry() {
    FlushBytes();
    FlushText(); // text read so far keeps the fonts it was read with
    if (fontEntryOpen_) {
        // A family name holds no control characters.
        fontEntry_.name.removeIf(
            [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; });
        fontEntry_.name = fontEntry_.name.trimmed();
        // A repeated id replaces the earlier entry.
        fonts_.insert(fontEntryId_, fontEntry_);
    }
    fontEntryOpen_ = false;
    fontEntry_ = FontEntry{};
}

bool Parser::SameFormat(const State& a, const State& b) {
    return a.font == b.font && a.halfPoints == b.halfPoints && a.bold == b.bold &&
           a.heavy == b.heavy && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.colour == b.colour && a.background == b.background;
}

RunFormat Parser::FormatOf(const State& key) const {
    RunFormat run;
    // Example: \f5 with no entry 5 in the table gives a run with no family, and \cf3 with only two
    // colours gives no colour.
    const auto font = fonts_.constFind(key.font < 0 ? defaultFont_ : key.font);
    if (font != fonts_.constEnd()) {
        run.family = font->name;
    }
    run.halfPoints = key.halfPoints;
    run.bold = key.bold;
    run.heavy = key.heavy;
    run.italic = key.italic;
    run.underline = key.underline;
    run.strikeOut = key.strikeOut;
    if (key.colour < colours_.size()) {
        run.colour = colours_.at(key.colour);
    }
    if (key.background < colours_.size()) {
        run.background = colours_.at(key.background);
    }
    return run;
}

CodePageDecoder& Parser::DecoderFor(int codePage) {
    // The map makes an empty slot on the first lookup of a code page; it is filled here.
    auto& decoder = decoders_[codePage];
    if (!decoder) {
        decoder = std::make_unique<CodePageDecoder>(codePage);
    }
    return *decoder;
}

} // namespace

ParsedText ParseRtf(const QByteArray& bytes) {
    return Parser(bytes).Run();
}

} // namespace richtext
