// One tag of message markup split into its name and attributes, and the readers of attribute
// values (colours, numbers, escaped texts).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mira {

struct TTagAttr {
  std::string Name;  // upper-cased
  std::string Value;
  bool HasValue = false;
};

class TTag {
 public:
  // Token: the whole tag with its angle brackets.
  explicit TTag(std::string_view Token);

  const std::string& Name() const { return name_; }  // upper-cased
  const TTagAttr* Find(std::string_view AttrName) const;
  bool Has(std::string_view AttrName) const { return Find(AttrName) != nullptr; }
  const std::vector<TTagAttr>& Attrs() const { return attrs_; }

 private:
  std::string name_;
  std::vector<TTagAttr> attrs_;
};

// "#RRGGBB" (up to six hexadecimal digits) as a Windows colour 0x00BBGGRR; nullopt when the value
// does not start with "#" or holds other characters.
std::optional<int32_t> ParseMarkupColor(std::string_view Value);
// A whole decimal number (or "$" and hexadecimal digits) that fits in 32 bits; nullopt otherwise.
std::optional<int32_t> ParseMarkupNumber(std::string_view Value);
// HREF and EVENT values: \" gives ", \\ gives \, \n gives CR LF.
std::string UnescapeMarkupValue(std::string_view Value);

}  // namespace mira
