// Fuzz target: a fcitx5 table's .conf. What is read from it is written again beside a new
// dictionary, and that file reads back with the same settings and the new names.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "interop/libime/FcitxConf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mbgen::ImportReport report;
  mbgen::FcitxConf conf;
  try {
    conf = mbgen::ParseFcitxConf(text, "fuzz.conf", report);
  } catch (const mbgen::Error&) {
    return 0;
  }
  (void)mbgen::DictionaryPathFault(conf.file);
  const std::string written = mbgen::WriteFcitxConf(&conf, "新名", "/x/new.main.dict");
  mbgen::ImportReport back;
  const mbgen::FcitxConf read = mbgen::ParseFcitxConf(written, "back.conf", back);
  FUZZ_CHECK(read.name == "新名");
  FUZZ_CHECK(read.file == "/x/new.main.dict");
  FUZZ_CHECK(read.orderPolicy == conf.orderPolicy);
  FUZZ_CHECK(read.noSortInputLength == conf.noSortInputLength);
  FUZZ_CHECK(read.language == conf.language);
  const std::string fresh = mbgen::WriteFcitxConf(nullptr, "n", "t/a.main.dict");
  FUZZ_CHECK(mbgen::ParseFcitxConf(fresh, "fresh.conf", back).file == "t/a.main.dict");
  return 0;
}
