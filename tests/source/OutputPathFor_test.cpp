#include "source/OutputPathFor.h"

#include <gtest/gtest.h>

namespace mbgen {
namespace {

// A name that ends in "txt" keeps the rule of the window (less three characters, then
// "mb"); any other name stays whole and gets ".mb", so the table lands beside its source
// and never takes the source's own name.
TEST(OutputPathFor, StaysBesideTheSourceWhateverItsName) {
  struct Case {
    const char* source;
    const char* output;
  };
  const Case cases[] = {
      {"x.txt", "x.mb"},         {"dir/table.txt", "dir/table.mb"},
      {"码表.txt", "码表.mb"},   {"T.TXT", "T.mb"},
      {"t.Txt", "t.mb"},         {"sub2/abtxt", "sub2/abmb"},
      {"sub2/ab", "sub2/ab.mb"}, {"abc", "abc.mb"},
      {"noext", "noext.mb"},     {"weird.mb", "weird.mb.mb"},
      {"x.text", "x.text.mb"},   {"码表.文本文", "码表.文本文.mb"},
      {"ab", "ab.mb"},           {"dir.txt/source", "dir.txt/source.mb"},
      {"dir/txt", "dir/mb"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputPathFor(c.source), c.output) << c.source;
}

}  // namespace
}  // namespace mbgen
