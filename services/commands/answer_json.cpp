// Answers and their JSON form. The byte form is the hot path: a 64 MiB
// document becomes up to 256 MiB of text, so it is written from a table of
// ready-made "N," pieces into one buffer sized once.
#include <array>
#include <cstring>
#include <utility>

#include "services/commands/command_table.h"
#include "services/commands/huge_pages.h"
#include "services/commands/json_string.h"
#include "services/commands/path_text.h"

namespace tl::commands {

namespace {

struct Piece {
    char text[4];         // "N," padded; always copied whole
    std::uint8_t length;  // the meaningful part, comma included
};

constexpr std::array<Piece, 256> make_pieces() {
    std::array<Piece, 256> pieces{};
    for (int value = 0; value < 256; ++value) {
        Piece& piece = pieces[value];
        int at = 0;
        if (value >= 100) piece.text[at++] = static_cast<char>('0' + value / 100);
        if (value >= 10) piece.text[at++] = static_cast<char>('0' + value / 10 % 10);
        piece.text[at++] = static_cast<char>('0' + value % 10);
        piece.text[at++] = ',';
        piece.length = static_cast<std::uint8_t>(at);
    }
    return pieces;
}

constexpr std::array<Piece, 256> kPieces = make_pieces();

std::string bytes_to_json(const Bytes& bytes) {
    if (bytes.empty()) {
        return "[]";
    }
    std::size_t length = 1;  // "[" ; the last comma becomes "]"
    for (std::uint8_t b : bytes) {
        length += kPieces[b].length;
    }
    // Three bytes of slack let every piece be copied as a whole four bytes.
    std::string out;
    out.reserve(length + 3);
    prefer_huge_pages(out.data(), out.capacity());
    out.resize(length + 3);
    char* at = out.data();
    *at++ = '[';
    for (std::uint8_t b : bytes) {
        std::memcpy(at, kPieces[b].text, 4);
        at += kPieces[b].length;
    }
    at[-1] = ']';
    out.resize(length);
    return out;
}

}  // namespace

Answer Answer::ok_json(std::string json_text) {
    Answer answer;
    answer.kind = Kind::Ok;
    answer.json = std::move(json_text);
    return answer;
}

Answer Answer::ok_string(const std::string& text) {
    return ok_json(json_string(text));
}

Answer Answer::ok_text(std::string text) {
    Answer answer;
    answer.kind = Kind::Ok;
    answer.text = std::make_shared<const std::string>(std::move(text));
    return answer;
}

Answer Answer::ok_text(std::shared_ptr<const std::string> text) {
    Answer answer;
    answer.kind = Kind::Ok;
    answer.text = text ? std::move(text) : std::make_shared<const std::string>();
    return answer;
}

Answer Answer::ok_path(std::string_view path) {
    return ok_json(path_to_json(path));
}

Answer Answer::ok_bytes(std::shared_ptr<const Bytes> b) {
    Answer answer;
    answer.kind = Kind::Ok;
    answer.bytes = b ? std::move(b) : std::make_shared<const Bytes>();
    return answer;
}

Answer Answer::error(std::string msg) {
    Answer answer;
    answer.kind = Kind::Error;
    answer.message = std::move(msg);
    return answer;
}

Answer Answer::rejected(std::string msg) {
    Answer answer;
    answer.kind = Kind::Rejected;
    answer.message = std::move(msg);
    return answer;
}

std::string Answer::to_json() const {
    if (kind != Kind::Ok) {
        return json_string(message);
    }
    if (bytes) {
        return bytes_to_json(*bytes);
    }
    if (text) {
        return json_string(*text);
    }
    return json;
}

}  // namespace tl::commands
