#include "compiler/UnitBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace mbgen {
namespace {

// A buffer given room that another owns writes only inside that room and leaves it when it
// must grow; a copy of it, or a copy into it, owns its units.
TEST(UnitBuffer, RoomOfAnotherIsUsedInPlaceAndLeftToGrow) {
  std::u16string room(8, u'.');
  UnitBuffer bucket;
  bucket.useRoom(room.data(), 4);
  bucket.data()[0] = u'a';
  EXPECT_EQ(room[0], u'a');
  const UnitBuffer copy = bucket;
  EXPECT_NE(copy.data(), room.data());
  EXPECT_EQ(std::u16string_view(copy), u"a...");

  char16_t* grown = bucket.grow(3);  // past the room: into a block of its own
  grown[0] = u'x';
  EXPECT_EQ(bucket.size(), 7u);
  EXPECT_EQ(std::u16string_view(bucket).substr(0, 5), u"a...x");
  EXPECT_EQ(room, u"a.......") << "the room was written after the buffer left it";

  UnitBuffer other;
  other.useRoom(room.data() + 4, 4);
  other = copy;  // a copy into a buffer that uses another's room writes its own units
  EXPECT_EQ(std::u16string_view(other), u"a...");
  EXPECT_EQ(room, u"a.......");
}

}  // namespace
}  // namespace mbgen
