#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mbgen {

// When a code commits its first candidate without a space: kMaxLength when it has the
// table's longest length (libchai, yuhao-assess), kUnique when it has that length and one
// entry (rime's AutoSelectUniqueCandidate), kNone never, kAll always (no commit key, as
// keys per character counts).
enum class CommitRule { kMaxLength, kUnique, kNone, kAll };

// The rule of a name of --commit ("maxlen", "unique", "none", "all"); none for another.
std::optional<CommitRule> CommitRuleNamed(std::string_view name);
const char* CommitRuleName(CommitRule rule);

// The typed space in a typed string.
inline constexpr char16_t kTypedSpace = u' ';

// What a character's code is typed as: the code, then a space where its position is 1 and
// the code does not commit itself, or the selection key of its position where that is
// above 1 (';' for the 2nd, '\'' for the 3rd, the digit of the position mod 10 from the
// 4th). `commitsItself` says whether the rule lets the code commit itself.
std::u16string TypedString(std::u16string_view code, std::uint32_t position, bool commitsItself);

// Where a key lies on the keyboard of libchai's figures: columns counted from the centre,
// typed by index, index, middle, ring, pinky, pinky, pinky; rows digits 0, top 1, home 2,
// bottom 3. Left 54321 trewq gfdsa bvcxz, right 67890-= yuiop[] hjkl;' nm,./; a letter of
// either case. The space is the thumb's, of neither hand; a key off the map is of neither
// hand either and has no finger.
enum class Hand : std::uint8_t { kNeither, kLeft, kRight };
enum class Finger : std::uint8_t { kNone, kThumb, kIndex, kMiddle, kRing, kPinky };
struct KeyPlace {
  Hand hand = Hand::kNeither;
  Finger finger = Finger::kNone;
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};
KeyPlace PlaceOfKey(char16_t key);

// The flags of one pair of consecutive keys, each of one hand (a pair with the space or a
// key off the map has none): 同手 same hand (a repeat too), 同指 same finger and different
// keys, 同指大跨排 same finger and rows two or more apart, 同指小跨排 same finger and rows
// one apart or the same row and columns one apart, 小指干扰 one key the pinky's and the
// other the pinky's, ring's or middle's (a repeat of the pinky too), 错手 a middle- or
// ring-finger key at least two rows below the other, 同键 the same key, 异手 different
// hands.
struct PairFlags {
  bool sameHand = false;
  bool differentHands = false;
  bool sameFinger = false;
  bool bigJump = false;
  bool smallJump = false;
  bool pinky = false;
  bool awkward = false;
  bool sameKey = false;
};
PairFlags FlagsOfPair(char16_t first, char16_t second);

// 速度当量: the equivalence of a pair of keys from data/pair_equivalence.txt (the typed
// space is its `_`); 0 for a pair with a key the table does not hold.
double PairEquivalence(char16_t first, char16_t second);

// The ideal share and the penalties of a key from data/key_distribution.txt (the typed
// space is its `_`): a key it does not hold has all three 0.
struct KeyLoad {
  double ideal = 0;  // a share, from 0 to 1
  double below = 0;  // the penalty per unit of share below the ideal
  double above = 0;  // and above it
};
KeyLoad KeyLoadOf(char16_t key);

// The keys the key distribution names, as they stand in a typed string (the space as
// kTypedSpace), in the order of the file.
std::u16string KeyLoadKeys();

}  // namespace mbgen
