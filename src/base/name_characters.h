// The characters that the parts of a name may hold. Names are in Latin-1.
#pragma once

#include <array>
#include <string_view>

namespace orv {

class CharacterSet {
 public:
  /// `ranges` lists the first and the last character of each range.
  constexpr CharacterSet(std::string_view ranges, std::string_view singles) {
    for (; !ranges.empty(); ranges.remove_prefix(2)) {
      for (unsigned code = code_of(ranges[0]); code <= code_of(ranges[1]); ++code) members_[code] = true;
    }
    for (const char character : singles) members_[code_of(character)] = true;
  }

  constexpr bool contains(char character) const { return members_[code_of(character)]; }

 private:
  static constexpr unsigned code_of(char character) { return static_cast<unsigned char>(character); }

  std::array<bool, 256> members_{};
};

/// Of the name of a volume, an object or an attribute.
inline constexpr CharacterSet kNameCharacters{"09AZaz\xC0\xCF\xD1\xDD\xE0\xEF\xF1\xFD", "$_"};
inline constexpr CharacterSet kBodyNameCharacters{"09AZaz", "$_"};
inline constexpr CharacterSet kIdentityCharacters{"09", ".:_ACDOSTVXacdostvx"};
inline constexpr CharacterSet kBodyIdentityCharacters{"09", ".:_T"};
inline constexpr CharacterSet kDigits{"09", ""};

/// What may precede a name: the blank and the control characters.
inline constexpr CharacterSet kLeadingCharacters{"\x01\x20\x80\x9F", ""};

}  // namespace orv
