// Writes a large, realistic code-table source for the benchmark: words of 1 to 4 CJK
// characters with codes of 1 to 4 keys over a..y, single characters with second codes
// among them. Usage: gen_source ENTRIES OUTPUT [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "Utf16LeWriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_source ENTRIES OUTPUT [SEED]\n");
    return 64;
  }
  const long long entries = std::atoll(argv[1]);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  Utf16LeWriter out(file, "gen_source");
  out.unit(0xFEFF);
  for (std::u16string_view l :
       {u"Name=基准测试", u"MaxCodes=4", u"MaxElement=1", u"UsedCodes=abcdefghijklmnopqrstuvwxy",
        u"WildChar=z", u"NumRules=3", u"ce2=p11+p12+p21+p22", u"ce3=p11+p21+p31+p32",
        u"ca4=p11+p21+p31+n11", u"[Text]"}) {
    out.line(l);
  }
  std::uniform_int_distribution<int> character(0x4E00, 0x9FA5);
  std::uniform_int_distribution<int> key(0, 24);
  std::uniform_int_distribution<int> percent(0, 99);
  auto code = [&](int length) {
    std::u16string c;
    for (int i = 0; i < length; ++i) c += static_cast<char16_t>(u'a' + key(random));
    return c;
  };
  for (long long e = 0; e < entries; ++e) {
    const int p = percent(random);
    // A fifth are single characters, half of those with a four-key second code.
    const int wordLength = p < 20 ? 1 : 2 + percent(random) % 3;
    std::u16string line;
    for (int i = 0; i < wordLength; ++i) line += static_cast<char16_t>(character(random));
    const int q = percent(random);
    const int codeLength = q < 10 ? 1 : q < 25 ? 2 : q < 50 ? 3 : 4;
    line += code(codeLength);
    if (wordLength == 1 && p < 10) line += u" " + code(4);
    out.line(line);
  }
  out.flush();
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
