// Writes one of the sources of the memory table in docs/reliability.md, the hard cases for
// the bound of 2 x the source's size + 32 MB. Usage: gen_memory_case CASE OUTPUT
//   lf-only      60 MB of LF-only lines: one giant code, refused
//   crowded      every entry 一a (one bucket, shortest lines), 7.8 M entries, 60 MB
//   crowded-6mb  the same, 780,000 entries
//   cr-words     words of 100 CR pairs, 57 MB
//   long-codes   codes of 65532 units, 60 MB
//   long-name    a Name= value running through the file (60 MB), refused
//   long-max     a MaxCodes= value running through the file (60 MB), refused
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Utf16LeWriter.h"

namespace {

constexpr long long kMegabyte = 1024 * 1024;

void Description(Utf16LeWriter& out) {
  out.text(
      u"\xFEFFName=内存\r\nMaxCodes=4\r\nUsedCodes=abcdefghijklmnopqrstuvwxyz\r\n"
      u"WildChar=z\r\nNumRules=0\r\n[Text]\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_memory_case CASE OUTPUT\n");
    return 64;
  }
  const std::string which = argv[1];
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  {
    Utf16LeWriter out(file, "gen_memory_case");
    if (which == "lf-only") {
      Description(out);
      out.repeat(u"一ab\n", 60 * kMegabyte / 8);
    } else if (which == "crowded" || which == "crowded-6mb") {
      Description(out);
      out.repeat(u"一a\r\n", (which == "crowded" ? 60 : 6) * kMegabyte / 8);
    } else if (which == "cr-words") {
      Description(out);
      std::u16string line = u"一";
      for (int i = 0; i < 100; ++i) line += u"\r丁";
      line += u"a\r\n";
      out.repeat(line, 57 * kMegabyte / static_cast<long long>(2 * line.size()));
    } else if (which == "long-codes") {
      Description(out);
      const std::u16string line = u"一a" + std::u16string(65531, u'b') + u"\r\n";
      out.repeat(line, 60 * kMegabyte / static_cast<long long>(2 * line.size()));
    } else if (which == "long-name" || which == "long-max") {
      out.text(which == "long-name" ? u"\xFEFFName=" : u"\xFEFFMaxCodes=");
      out.repeat(which == "long-name" ? u"名" : u"4", 30 * kMegabyte);
    } else {
      std::fprintf(stderr, "gen_memory_case: no case %s\n", which.c_str());
      return 64;
    }
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
