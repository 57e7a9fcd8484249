// What a terminal or a UTF-8 file hands the shell, from any bytes: the key decoder (typed
// keys and bracketed pastes) and the text reader of command files.  Nothing is dropped
// without a word: every character comes out as the byte a line keeps for it, or as a
// refusal, checked against a UTF-8 reading written out here; a paste is delivered whole or
// refused whole; and the keys do not depend on how the bytes were split into reads.
//
// The first byte of an input chooses the split points of the reads; the rest is what the
// terminal sent.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using keys::More;

// ---------------------------------------------------------------- the reading written out

// The length of the well-formed UTF-8 character at text[at] (shortest form, no surrogate,
// at most 10FFFFh) and its value; 0 when there is none.  incomplete: the bytes left are a
// possible lead and continuation bytes that the end cut short.
size_t utf8_at(const std::string& text, size_t at, uint32_t& value, bool& incomplete) {
    incomplete = false;
    uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) return 0;
    value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            incomplete = true;
            break;
        }
        uint8_t byte = static_cast<uint8_t>(text[at + i]);
        if ((byte & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (incomplete) {
        // A lead that can begin no character (C0h, C1h, F5h and up) is broken, not cut.
        if (lead < 0xC2 || lead > 0xF4) incomplete = false;
        return 0;
    }
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// The byte a line keeps for a character, by the code page's own table (checked on its
// own by the unit tests): -1 when it has none or when the byte means something else to
// the shell.
int kept_byte(uint32_t value) {
    if (value < 0x20 || value == 0x7F) return -1;
    int byte = cp437::from_unicode(value);
    if (byte == 0 || (byte >= 8 && byte <= 13)) return -1;
    return byte;
}

std::string extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The codes typed text without Escape must give: one code or one refusal per character.
std::string expected_keys(const std::string& text) {
    std::string codes;
    for (size_t at = 0; at < text.size();) {
        uint8_t byte = static_cast<uint8_t>(text[at]);
        if (byte < 0x80) {
            if (byte == 8 || byte == 0x7F) codes += '\b';
            else if (byte == 10 || byte == 13) codes += '\r';
            else if (byte == 9) codes += '\t';
            else if (byte == 3) codes += extended(platform::key_discard_line);
            else if (byte < 0x20) codes += extended(platform::key_refused);
            else codes += static_cast<char>(byte);
            ++at;
            continue;
        }
        uint32_t value = 0;
        bool incomplete = false;
        size_t length = utf8_at(text, at, value, incomplete);
        int kept = length ? kept_byte(value) : -1;
        codes += kept < 0 ? extended(platform::key_character_refused) : std::string(1, static_cast<char>(kept));
        // A character the end cut short is one refusal for all its bytes.
        at = incomplete ? text.size() : at + (length ? length : 1);
    }
    return codes;
}

// The codes a paste must give: its characters between the two markers, or one refusal.
std::string expected_paste(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        uint32_t value = 0;
        bool incomplete = false;
        size_t length = utf8_at(text, at, value, incomplete);
        int byte = length == 0 ? -1 : value == 9 ? 9 : kept_byte(value);
        if (byte < 0 || kept.size() == keys::PasteReader::kCapacity) return extended(platform::key_refused);
        kept += static_cast<char>(byte);
        at += length;
    }
    if (kept.empty()) return "";
    return extended(platform::key_paste_start) + kept + extended(platform::key_paste_end);
}

// ---------------------------------------------------------------- the code under test

void collect(uint8_t code, void* codes) { static_cast<std::string*>(codes)->push_back(static_cast<char>(code)); }

// The decoder's codes for the bytes, read in pieces whose sizes come from the pattern, then
// after the terminal has stayed quiet.
std::string decode(const std::string& bytes, uint8_t pattern, const std::string& input) {
    keys::Decoder decoder;
    std::string codes, waiting;
    size_t at = 0;
    for (unsigned step = 0; at < bytes.size(); ++step) {
        size_t piece = 1 + ((pattern >> (step % 8)) & 7u) * (step % 3 + 1);
        waiting += bytes.substr(at, piece);
        at += piece;
        size_t used = decoder.decode(reinterpret_cast<const uint8_t*>(waiting.data()), waiting.size(),
                                     More::may_follow, collect, &codes);
        FUZZ_CHECK(used <= waiting.size(), input, codes);
        waiting.erase(0, used);
    }
    size_t used = decoder.decode(reinterpret_cast<const uint8_t*>(waiting.data()), waiting.size(), More::none,
                                 collect, &codes);
    // After the quiet nothing is held back, unless a paste is still open.
    FUZZ_CHECK(used == waiting.size() || decoder.in_paste(), input, codes);
    return codes;
}

// Codes as DOS hands them: a plain byte is never 0, an extended key is 0 and a scan code,
// and the paste markers come in pairs around plain bytes only.
void check_well_formed(const std::string& codes, const std::string& input) {
    bool in_paste = false;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != 0) continue;
        FUZZ_CHECK(i + 1 < codes.size(), input, codes);
        uint8_t scan = static_cast<uint8_t>(codes[++i]);
        if (scan == platform::key_paste_start) {
            FUZZ_CHECK(!in_paste, input, codes);
            in_paste = true;
        } else if (scan == platform::key_paste_end) {
            FUZZ_CHECK(in_paste, input, codes);
            in_paste = false;
        } else {
            FUZZ_CHECK(!in_paste, input, codes);
        }
    }
    FUZZ_CHECK(!in_paste, input, codes);
}

struct TextSource {
    const std::string& text;
    size_t at;
};
int next_byte(void* source) {
    TextSource& s = *static_cast<TextSource*>(source);
    return s.at < s.text.size() ? static_cast<uint8_t>(s.text[s.at++]) : -1;
}
void unread_byte(void* source) { --static_cast<TextSource*>(source)->at; }

// The file side: a line is kept whole, as the reading written out gives it, or refused.
void check_file_text(const std::string& text, const std::string& input) {
    std::string kept, wanted;
    bool refused = false, wanted_refused = false;
    TextSource source{text, 0};
    while (source.at < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[source.at++]);
        if (lead < 0x80) {
            kept += static_cast<char>(lead);
            continue;
        }
        size_t before = source.at;
        int byte = cp437::read_line_character(lead, cp437::ByteReader{next_byte, unread_byte, &source});
        FUZZ_CHECK(source.at >= before && source.at - before <= 3, input, kept);
        if (byte < 0) refused = true;
        else kept += static_cast<char>(byte);
    }
    for (size_t at = 0; at < text.size();) {
        uint32_t value = 0;
        bool incomplete = false;
        size_t length = utf8_at(text, at, value, incomplete);
        if (length == 1) {
            wanted += text[at++];
            continue;
        }
        int byte = length ? kept_byte(value) : -1;
        if (byte < 0) {
            wanted_refused = true;
            break;
        }
        wanted += static_cast<char>(byte);
        at += length;
    }
    FUZZ_CHECK(refused == wanted_refused, input, kept);
    if (!refused) FUZZ_CHECK_EQ(kept, wanted, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const uint8_t pattern = data[0];
    const std::string sent = input.substr(1);

    // Keys: the same however the reads split them, and well formed.
    const std::string codes = decode(sent, pattern, input);
    const std::string split_otherwise = decode(sent, static_cast<uint8_t>(~pattern), input);
    FUZZ_CHECK_EQ(split_otherwise, codes, input);
    check_well_formed(codes, input);

    // Typed text without escape sequences: one code or one refusal per character.
    std::string typed;
    for (char c : sent)
        if (c != 0x1B) typed += c;
    const std::string typed_codes = decode(typed, pattern, input), typed_wanted = expected_keys(typed);
    FUZZ_CHECK_EQ(typed_codes, typed_wanted, input);

    // The same text pasted: whole or refused whole, and the keys after it are keys again.
    std::string pasted = "\x1b[200~" + typed + "\x1b[201~" + "z";
    const std::string paste_codes = decode(pasted, pattern, input), paste_wanted = expected_paste(typed) + "z";
    FUZZ_CHECK_EQ(paste_codes, paste_wanted, input);

    // A command file's text.
    check_file_text(sent, input);
    return 0;
}
