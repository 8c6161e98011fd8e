#pragma once
// CSV text as python3's csv module reads and writes it in its default dialect: comma, double
// quote, doubled quotes inside quoted fields, lenient reading, minimal quoting, CR LF records.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::csv {

using Record = std::vector<std::string>;
// Receives each record as it is read; an exception from it stops the reading.
using RecordSink = std::function<void(Record&&)>;

// Reads text as csv.reader does with strict off on text read without newline translation:
// outside quotes a record ends at LF, CR or CR LF; a quoted field keeps delimiters and line
// breaks; a quote that does not open a field is an ordinary character; what follows a closing
// quote is added to the field; a quoted field left open takes the rest of the text; an empty
// line is a record without fields. Never fails on any text.
// A record that grows past field_limit fields throws TooManyFields before it is built whole.
struct TooManyFields : std::exception {
    const char* what() const noexcept override { return "a record has too many fields"; }
};
void read_records(std::string_view text, char delimiter, const RecordSink& sink,
                  std::size_t field_limit = static_cast<std::size_t>(-1));
std::vector<Record> read_all(std::string_view text, char delimiter = ',');

// Appends one record as csv.writer writes it: a field holding a comma, a quote, CR or LF is
// quoted with its quotes doubled, others are bare; a record whose only field is empty is
// written "" so that it is not read back as an empty line; the record ends with CR LF.
void append_record(std::string& out, const Record& fields);

}  // namespace lumora::csv
