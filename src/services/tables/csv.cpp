/*
 * Reads CSV text with a state machine that takes one character at a time, and writes records back
 * as text. The reader first copies runs of plain characters in one piece, then lets the state
 * machine judge the character that stopped the run. Finished fields gather in fields_, and at each
 * line end outside quotes the whole record is moved to the sink, so only one record is held at a
 * time. Writing is separate and keeps no state between records.
 */
#include "services/tables/csv.h"

namespace lumora::csv {

namespace {

// The reader's states, named after those of python3's own reader.
enum class State { start_record, start_field, in_field, in_quoted, quote_in_quoted, eat_crnl };

bool is_line_char(char c) { return c == '\n' || c == '\r'; }

class Reader {
public:
    Reader(std::string_view text, char delimiter, const RecordSink& sink, std::size_t field_limit)
        : text_(text), delimiter_(delimiter), sink_(sink), field_limit_(field_limit) {}

    void run() {
        std::size_t i = 0;
        const std::size_t n = text_.size();
        while (i < n) {
            // scan gets an index below n and returns one below n, so the read of text_[i] stays in
            // range, and as process then takes one character the loop always moves on.
            i = scan(i);
            const char c = text_[i];
            process(c);
            ++i;
            // A CR followed by LF does not end the line yet; the LF does. So "a\r\nb" gives two
            // records, not three, while a lone CR ends its line at once. The last character of the
            // text ends a line too, whether or not it is a break.
            if (c == '\n' || (c == '\r' && !(i < n && text_[i] == '\n'))) {
                end_of_line();
            } else if (i == n) {
                end_of_line();
            }
        }
        // A quoted field left open at the end still makes its record.
        if (state_ == State::in_quoted || !field_.empty()) {
            // The text "x,\"a,b" ends inside quotes: x is already saved, and a,b is saved here as
            // the second field.
            save_field();
            emit();
        }
    }

private:
    // Takes the plain characters of a field in one piece; returns the index of the next
    // character that the state machine has to see (which may be text_.size() - 1 at most).
    std::size_t scan(std::size_t i) {
        const std::size_t n = text_.size();
        std::size_t j = i;
        // A quote does not stop the run in an unquoted field, because there it is an ordinary
        // character; in a quoted field only a quote does. In the other states nothing is skipped,
        // since each character may change the state.
        if (state_ == State::in_field) {
            while (j + 1 < n && !is_special(text_[j])) {
                ++j;
            }
        } else if (state_ == State::in_quoted) {
            while (j + 1 < n && text_[j] != '"') {
                ++j;
            }
        }
        field_.append(text_.data() + i, j - i);
        return j;
    }

    bool is_special(char c) const { return c == delimiter_ || is_line_char(c); }

    void process(char c) {
        switch (state_) {
        case State::start_record:
            if (is_line_char(c)) {
                // No field is saved on this path, which is what makes an empty line a record
                // without fields rather than one with a single empty field.
                state_ = State::eat_crnl;
                return;
            }
            state_ = State::start_field;
            [[fallthrough]];
        case State::start_field:
            if (is_line_char(c)) {
                save_field();
                state_ = State::eat_crnl;
            } else if (c == '"') {
                state_ = State::in_quoted;
            } else if (c == delimiter_) {
                // The state stays start_field, so in "a,,b" the second comma saves an empty field
                // and b still starts a new one.
                save_field();
            } else {
                field_ += c;
                state_ = State::in_field;
            }
            return;
        case State::in_field:
            if (is_line_char(c)) {
                save_field();
                state_ = State::eat_crnl;
            } else if (c == delimiter_) {
                save_field();
                state_ = State::start_field;
            } else {
                field_ += c;
            }
            return;
        case State::in_quoted:
            if (c == '"') {
                // Whether this quote closes the field shows only at the next character, so nothing
                // is added yet. In "\"a\"\"b\"" the second quote leads here, the third adds one
                // quote and reopens the field, and the result is a\"b.
                state_ = State::quote_in_quoted;
            } else {
                field_ += c;
            }
            return;
        case State::quote_in_quoted:
            if (c == '"') {
                field_ += c;
                state_ = State::in_quoted;
            } else if (c == delimiter_) {
                save_field();
                state_ = State::start_field;
            } else if (is_line_char(c)) {
                save_field();
                state_ = State::eat_crnl;
            } else {
                // Text after the closing quote joins the field, which goes on as an unquoted one:
                // "\"ab\"c,d" gives abc and d.
                field_ += c;
                state_ = State::in_field;
            }
            return;
        case State::eat_crnl:
            // Lines end at their break, so only the LF of a CR LF pair arrives here.
            return;
        }
    }

    // What python3's reader does at the end of each line it takes from the file.
    void end_of_line() {
        switch (state_) {
        case State::in_quoted:
            // The break itself is already in field_; the record stays open and the next line
            // carries on the same field.
            return;
        case State::start_field:
        case State::in_field:
        case State::quote_in_quoted:
            // This also saves the empty last field of a line that ends in a delimiter: "a," at the
            // end of the text leaves start_field and gives two fields.
            save_field();
            break;
        case State::start_record:
        case State::eat_crnl:
            break;
        }
        emit();
    }

    void save_field() {
        // Checked before the field is stored, so fields_ never holds more than the limit; a record
        // of exactly field_limit fields passes.
        if (fields_.size() >= field_limit_) {
            throw TooManyFields();
        }
        fields_.push_back(std::move(field_));
        // A moved-from string has an unspecified value, so it is emptied before the next field is
        // built in it.
        field_.clear();
    }

    void emit() {
        // State and fields are reset before the sink runs, so the reader is ready for the next
        // record whatever the sink does with this one.
        state_ = State::start_record;
        Record record;
        record.swap(fields_);
        sink_(std::move(record));
    }

    std::string_view text_;
    char delimiter_;
    // Held by reference, so the sink must outlive the reader; read_records uses its reader up
    // within one call.
    const RecordSink& sink_;
    std::size_t field_limit_;
    State state_ = State::start_record;
    Record fields_;
    std::string field_;
};

// The comma is fixed here because append_record always separates with one, whatever delimiter a
// text was read with.
bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void read_records(std::string_view text, char delimiter, const RecordSink& sink,
                  std::size_t field_limit) {
    Reader(text, delimiter, sink, field_limit).run();
}

std::vector<Record> read_all(std::string_view text, char delimiter) {
    std::vector<Record> records;
    read_records(text, delimiter, [&](Record&& record) { records.push_back(std::move(record)); });
    return records;
}

void append_record(std::string& out, const Record& fields) {
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"\r\n";
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string& field = fields[i];
        if (!needs_quotes(field)) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
    }
    // A record without fields skips the loop and becomes a bare CR LF, which reads back as a
    // record without fields.
    out += "\r\n";
}

}  // namespace lumora::csv
