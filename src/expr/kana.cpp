// Half-width and full-width forms of CP932 text: ASCII and half-width katakana to their JIS X 0208
// full-width forms and back.
#include <cstdint>
#include <string>

#include "common/cp932.h"
#include "expr/text_funcs.h"

namespace mira {

namespace {

// Full-width forms of 0x20..0x7E. Where JIS has several forms the player's choice is taken
// (double quote 81 68, apostrophe 81 66, backslash 81 8F, grave accent 81 65 ...).
constexpr uint16_t kAsciiWide[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0..7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A..G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H..O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P..W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a..g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h..o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p..w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,          // x y z { | } ~
};

// Full-width forms of the half-width katakana and punctuation 0xA1..0xDF.
constexpr uint16_t kKanaWide[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // A1..A8
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // A9..B0
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // B1..B8
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // B9..C0
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // C1..C8
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // C9..D0
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // D1..D8
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // D9..DF
};

constexpr uint8_t kVoiced = 0xDE, kSemiVoiced = 0xDF;

// The ka, sa and ta rows (B6..C4) and the ha row (CA..CE) take the voiced mark; the ha row also
// the semi-voiced one. The combined letter follows its plain one in the JIS order.
bool TakesVoiced(uint8_t b) { return (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE); }
bool TakesSemiVoiced(uint8_t b) { return b >= 0xCA && b <= 0xCE; }

void PutWide(std::string& out, uint16_t w) {
  out += char(w >> 8);
  out += char(w & 0xFF);
}

}  // namespace

std::string HanToZen(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    if (CharLen(s, i) == 2) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    ++i;
    if (b >= 0x20 && b <= 0x7E) {
      PutWide(out, kAsciiWide[b - 0x20]);
    } else if (b >= 0xA1 && b <= 0xDF) {
      uint16_t w = kKanaWide[b - 0xA1];
      uint8_t next = i < s.size() ? uint8_t(s[i]) : 0;
      if (next == kVoiced && TakesVoiced(b)) {
        w += 1;
        ++i;
      } else if (next == kSemiVoiced && TakesSemiVoiced(b)) {
        w += 2;
        ++i;
      }
      PutWide(out, w);
    }
    // Every other single byte (control characters, 7F, 80, A0, FD..FF) is dropped.
  }
  return out;
}

namespace {

// The half-width form(s) of one full-width character, or "" when it has none.
std::string Narrow(uint16_t w) {
  if (w == 0x8167) return "\"";  // the other double quote
  for (int k = 0; k < 95; ++k)
    if (kAsciiWide[k] == w) return std::string(1, char(0x20 + k));
  for (int k = 0; k < 63; ++k) {
    uint8_t b = uint8_t(0xA1 + k);
    if (kKanaWide[k] == w) return std::string(1, char(b));
    if (TakesVoiced(b) && kKanaWide[k] + 1 == w) return {char(b), char(kVoiced)};
    if (TakesSemiVoiced(b) && kKanaWide[k] + 2 == w) return {char(b), char(kSemiVoiced)};
  }
  if (w == 0x8394) return {char(0xB3), char(kVoiced)};  // vu: voiced, though never made by HanToZen
  return {};
}

}  // namespace

std::string ZenToHan(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (CharLen(s, i) == 2) {
      uint16_t w = uint16_t(uint8_t(s[i]) << 8 | uint8_t(s[i + 1]));
      std::string n = Narrow(w);
      if (n.empty())
        out.append(s.substr(i, 2));
      else
        out += n;
      i += 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

}  // namespace mira
