/*
 * Scans XML held in memory without building a tree. The caller steps through tags by passing each
 * tag's end back as the next position, then hands a tag's attribute text or the raw text between
 * tags to the functions that split and decode it. Tags and attributes are views into the caller's
 * text, so that text must outlive them; decoded and escaped results are new strings. Decoding
 * comes in two kinds: a lenient one that keeps a bad reference as written, and a strict one that
 * gives no value.
 */
#include "platform/xml_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/pytext.h"

namespace lumora::xml {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end (just after) of a construct that begins at pos and ends with the terminator, or
// npos when it does not end.
std::size_t skip_past(std::string_view text, std::size_t pos, std::string_view terminator) {
    const std::size_t at = text.find(terminator, pos);
    return at == std::string_view::npos ? at : at + terminator.size();
}

// The '>' that ends the tag opened at pos, outside attribute quotes.
std::size_t tag_close(std::string_view text, std::size_t pos) {
    // Holds the quote character that opened the current value, so only the same character closes
    // it: in <a b="x>'y"> the first '>' and the apostrophe are both passed over.
    char quote = 0;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// A character reference to what is no character (NUL, a surrogate) is refused by strict readers.
bool decode_reference(std::string_view name, std::string& out, bool strict = false) {
    static constexpr std::pair<std::string_view, char> NAMED[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : NAMED) {
        if (name == entity) {
            out += c;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return false;
    }
    // Only a lowercase x marks hexadecimal; "#X41" is read as decimal and fails at the X.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t cp = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so the end must be compared too:
    // "#65a" would otherwise pass as 65. Nothing is appended on failure, which lets the lenient
    // caller write the ampersand itself.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        cp > 0x10FFFF || (strict && (cp == 0 || (cp >= 0xD800 && cp < 0xE000)))) {
        return false;
    }
    out += text::to_utf8(static_cast<char32_t>(cp));
    return true;
}

}  // namespace

std::string_view Tag::prefix() const {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view Tag::local_name() const {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// No value means either that no tag is left or that a construct at or after pos never ends;
// callers can't tell the two apart.
std::optional<Tag> next_tag(std::string_view text, std::size_t pos) {
    while (true) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view rest = text.substr(open);
        std::size_t skip = 0;
        if (rest.starts_with("<!--")) {
            // The search starts after the opener, so its own dashes can't serve as the end. This
            // case and CDATA must be tested before the plain "<!" one, which would stop at the
            // first '>' inside them.
            skip = skip_past(text, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skip = skip_past(text, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            skip = skip_past(text, open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            skip = skip_past(text, open + 2, ">");
        } else {
            const std::size_t close = tag_close(text, open + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            Tag tag;
            tag.begin = open;
            tag.end = close + 1;
            std::size_t i = open + 1;
            tag.closing = i < close && text[i] == '/';
            if (tag.closing) {
                ++i;
            }
            std::size_t name_end = i;
            while (name_end < close && !is_blank(text[name_end]) && text[name_end] != '/') {
                ++name_end;
            }
            tag.name = text.substr(i, name_end - i);
            std::size_t attributes_end = close;
            // For <a/> the name ends at the slash, which is then left out of the attributes.
            // Requiring close to lie past name_end keeps the attribute length from going below
            // zero.
            if (!tag.closing && close > name_end && text[close - 1] == '/') {
                tag.empty = true;
                --attributes_end;
            }
            tag.attributes = text.substr(name_end, attributes_end - name_end);
            return tag;
        }
        if (skip == std::string_view::npos) {
            return std::nullopt;
        }
        pos = skip;
    }
}

// Stops at the first malformed attribute and returns those before it. Duplicates are kept in
// order, and values stay undecoded.
std::vector<Attribute> attributes(std::string_view text) {
    std::vector<Attribute> found;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < text.size() && text[i] != '=' && !is_blank(text[i])) {
            ++i;
        }
        const std::string_view name = text.substr(begin, i - begin);
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        // This is also the normal way out: at the end of the text the name is empty.
        if (name.empty() || i >= text.size() || text[i] != '=') {
            return found;
        }
        ++i;
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
            return found;
        }
        const char quote = text[i];
        const std::size_t value_begin = i + 1;
        const std::size_t value_end = text.find(quote, value_begin);
        if (value_end == std::string_view::npos) {
            return found;
        }
        // The two offsets run from the name's first character to just past the closing quote: for
        // a="1" at the start of the text they are 0 and 5.
        found.push_back({name, text.substr(value_begin, value_end - value_begin), begin,
                         value_end + 1});
        i = value_end + 1;
    }
}

std::optional<std::string_view> attribute(std::string_view text, std::string_view name) {
    for (const Attribute& a : attributes(text)) {
        if (a.name == name) {
            return a.value;
        }
    }
    return std::nullopt;
}

std::string decode(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, amp - i));
        const std::size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos ||
            !decode_reference(raw.substr(amp + 1, semi - amp - 1), out)) {
            out += '&';
            // Resumes right after the ampersand, not after the semicolon, so a later reference
            // still counts: "& &lt;" becomes "& <".
            i = amp + 1;
            continue;
        }
        i = semi + 1;
    }
    return out;
}

namespace {

// Literal text with its line ends as LF.
void append_literal(std::string_view text, std::string& out) {
    // Only literal text passes through here, so a carriage return written as &#13; survives while
    // CR LF and a lone CR each become one LF.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
}

// On false, out may already hold the text before the bad reference, so the caller must discard it.
bool append_decoded(std::string_view text, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = std::min(text.find('&', i), text.size());
        append_literal(text.substr(i, amp - i), out);
        if (amp == text.size()) break;
        const std::size_t semi = text.find(';', amp);
        if (semi == std::string_view::npos ||
            !decode_reference(text.substr(amp + 1, semi - amp - 1), out, true)) {
            return false;
        }
        i = semi + 1;
    }
    return true;
}

}  // namespace

// Markup is dropped but the text inside nested elements stays: "a<b>c</b>" gives "ac".
std::optional<std::string> character_data(std::string_view raw) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t open = std::min(raw.find('<', i), raw.size());
        if (!append_decoded(raw.substr(i, open - i), out)) return std::nullopt;
        if (open == raw.size()) break;
        const std::string_view rest = raw.substr(open);
        std::size_t end = 0;
        if (rest.starts_with("<![CDATA[")) {
            end = skip_past(raw, open + 9, "]]>");
            if (end == std::string_view::npos) return std::nullopt;
            // The end lies past the three-character terminator: for <![CDATA[x&y]]> it is 15, so
            // 15 - 3 - 9 leaves 3 characters, with the ampersand kept literally.
            append_literal(raw.substr(open + 9, end - 3 - (open + 9)), out);
        } else if (rest.starts_with("<!--")) {
            end = skip_past(raw, open + 4, "-->");
        } else if (rest.starts_with("<?")) {
            end = skip_past(raw, open + 2, "?>");
        } else {
            end = tag_close(raw, open + 1);
            // npos must stay as it is: adding one would wrap it to 0, pass the check below and
            // restart the loop from the beginning forever.
            end = end == std::string_view::npos ? end : end + 1;
        }
        if (end == std::string_view::npos) return std::nullopt;
        i = end;
    }
    return out;
}

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going character by character keeps the ampersands of the written entities from being escaped
    // again. Apostrophes stay bare, so an attribute value made here needs double quotes around it.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace lumora::xml
