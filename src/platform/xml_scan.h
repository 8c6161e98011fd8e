#pragma once
// A small scanner over the tags of an XML text, for the few rewrites the workbook reader makes
// to a package before the library reads it. It finds tags and attributes; it builds no tree.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::xml {

struct Tag {
    std::size_t begin = 0;        // the '<'
    std::size_t end = 0;          // just after the '>'
    std::string_view name;        // qualified, as written
    std::string_view attributes;  // the text between the name and the closing '>' or '/>'
    bool closing = false;         // </name>
    bool empty = false;           // <name ... />

    std::string_view prefix() const;      // empty without one
    std::string_view local_name() const;
};

// The next element tag at or after pos; comments, CDATA sections, processing instructions
// and declarations are skipped. No value when no complete tag follows.
std::optional<Tag> next_tag(std::string_view text, std::size_t pos);

struct Attribute {
    std::string_view name;
    std::string_view value;  // raw: entities are not decoded
    std::size_t begin = 0;   // offsets of the whole name="value" within the attribute text
    std::size_t end = 0;
};

std::vector<Attribute> attributes(std::string_view attribute_text);
std::optional<std::string_view> attribute(std::string_view attribute_text, std::string_view name);

// Raw text with the predefined entities and character references decoded.
std::string decode(std::string_view raw);
// The character data of raw element content as an XML parser gives it: references decoded,
// CDATA sections as written, tags, comments and processing instructions left out, and each
// line end written as CR LF or a lone CR read as LF (a CR written as a reference stays). No
// value when the content is cut short or a reference names no character.
std::optional<std::string> character_data(std::string_view raw);
// Text made safe as an attribute value in double quotes or as element content.
std::string escape(std::string_view text);

}  // namespace lumora::xml
