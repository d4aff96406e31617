#pragma once
// What the tests of the key map write into the fields of the record a key
// must not touch: the word FFFFh, which no code stands for, in whatever type
// the field has.

namespace kumo::core::test_support {

struct Untouched {
  template <class Field>
  constexpr operator Field() const {
    return static_cast<Field>(-1);
  }
  template <class Field>
  friend constexpr bool operator==(const Field& field, Untouched untouched) {
    return field == static_cast<Field>(untouched);
  }
};
inline constexpr Untouched kUntouched{};

}  // namespace kumo::core::test_support
