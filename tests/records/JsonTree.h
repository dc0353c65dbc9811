// A strict JSON reader (RFC 8259) for the tests of documents others parse: it refuses what
// a strict parser refuses (trailing commas, bare words, single quotes, unescaped control
// characters, leading zeros, text after the value) and gives the tree to look into.
#pragma once

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace celdara::recordtests {

struct TJson {
    enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
    std::string Text; // a string's content (escapes undone only for \" \\ \/ \n \t), a number's
                      // digits, "true" or "false"
    std::vector<TJson> Items;                           // an array's
    std::vector<std::pair<std::string, TJson>> Members; // an object's, in order

    // The member of that name, or null.
    const TJson* Member(const std::string& name) const {
        for (const auto& [key, value] : Members)
            if (key == name)
                return &value;
        return nullptr;
    }
};

namespace jsondetail {

struct TReader {
    const std::string& T;
    std::size_t At = 0;

    void Blanks() {
        while (At < T.size() && (T[At] == ' ' || T[At] == '\t' || T[At] == '\n' || T[At] == '\r'))
            ++At;
    }
    bool Take(char c) {
        Blanks();
        if (At < T.size() && T[At] == c)
            return ++At, true;
        return false;
    }
    bool Word(const char* word) {
        const std::string w(word);
        if (T.compare(At, w.size(), w) != 0)
            return false;
        At += w.size();
        return true;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    std::size_t Digits() {
        const std::size_t from = At;
        while (At < T.size() && Digit(T[At]))
            ++At;
        return At - from;
    }
    bool Number(TJson& out) {
        const std::size_t from = At;
        if (At < T.size() && T[At] == '-')
            ++At;
        if (At < T.size() && T[At] == '0')
            ++At;
        else if (Digits() == 0)
            return false;
        if (At < T.size() && T[At] == '.' && (++At, Digits() == 0))
            return false;
        if (At < T.size() && (T[At] == 'e' || T[At] == 'E')) {
            ++At;
            if (At < T.size() && (T[At] == '+' || T[At] == '-'))
                ++At;
            if (Digits() == 0)
                return false;
        }
        out.Kind = TJson::TKind::Number;
        out.Text = T.substr(from, At - from);
        return true;
    }
    bool String(std::string& out) {
        if (At >= T.size() || T[At] != '"')
            return false;
        for (++At; At < T.size(); ++At) {
            const auto c = static_cast<unsigned char>(T[At]);
            if (c == '"')
                return ++At, true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (++At >= T.size())
                return false;
            const char e = T[At];
            const std::string plain = "\"\\/bfnrt";
            if (e == 'u') {
                for (int k = 0; k < 4; ++k)
                    if (++At >= T.size() || !std::isxdigit(static_cast<unsigned char>(T[At])))
                        return false;
                out += "\\u" + T.substr(At - 3, 4);
            } else if (plain.find(e) != std::string::npos) {
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            } else {
                return false;
            }
        }
        return false;
    }
    bool Value(TJson& out, int depth) {
        Blanks();
        if (depth > 64 || At >= T.size())
            return false;
        const char c = T[At];
        if (c == '{' || c == '[')
            return Container(out, depth);
        if (c == '"')
            return out.Kind = TJson::TKind::String, String(out.Text);
        if (Word("null"))
            return out.Kind = TJson::TKind::Null, true;
        for (const char* word : {"true", "false"})
            if (Word(word))
                return out.Kind = TJson::TKind::Bool, out.Text = word, true;
        return Number(out);
    }
    bool Container(TJson& out, int depth) {
        const bool object = T[At++] == '{';
        out.Kind = object ? TJson::TKind::Object : TJson::TKind::Array;
        if (Take(object ? '}' : ']'))
            return true;
        do {
            std::string key;
            Blanks();
            if (object && !(String(key) && Take(':')))
                return false;
            TJson item;
            if (!Value(item, depth + 1))
                return false;
            if (object)
                out.Members.emplace_back(key, std::move(item));
            else
                out.Items.push_back(std::move(item));
        } while (Take(','));
        return Take(object ? '}' : ']');
    }
};

} // namespace jsondetail

// The tree of `text`, or nothing when it is not one strict JSON value.
inline std::optional<TJson> ParseJson(const std::string& text) {
    jsondetail::TReader reader{text};
    TJson value;
    if (!reader.Value(value, 0))
        return std::nullopt;
    reader.Blanks();
    if (reader.At != text.size())
        return std::nullopt;
    return value;
}

} // namespace celdara::recordtests
