// Times each stage of one conversion: the description read, then each phase the run
// announces (load and scan, header, formation codes, index, entries with their ordering).
// Usage: stage_times SOURCE OUTPUT [--sorted]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Utf16.h"
#include "conversion/RunConversion.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimingHost : public mbgen::ConversionHost {
 public:
  void setPhase(std::u16string_view text, std::int64_t) override {
    marks.emplace_back(mbgen::Utf8FromUtf16(text), Clock::now());
  }
  void showMessage(std::u16string_view text) override {
    std::fprintf(stderr, "message: %s\n", mbgen::Utf8FromUtf16(text).c_str());
  }
  std::vector<std::pair<std::string, Clock::time_point>> marks;
};

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stage_times SOURCE OUTPUT [--sorted]\n");
    return 64;
  }
  const bool sorted = argc > 3 && std::strcmp(argv[3], "--sorted") == 0;
  const auto start = Clock::now();
  const mbgen::Description d = mbgen::ReadDescription(argv[1]);
  const auto read = Clock::now();
  if (!d.convertible()) {
    std::fprintf(stderr, "stage_times: %s\n", d.message.c_str());
    return 1;
  }
  mbgen::ConversionInputs inputs = mbgen::InputsFromDescription(d, sorted);
  inputs.outputPath = argv[2];
  TimingHost host;
  try {
    mbgen::RunConversion(inputs, host);
  } catch (const mbgen::Error& e) {
    std::fprintf(stderr, "stage_times: %s\n", e.what());
    return 3;
  }
  const auto end = Clock::now();
  std::printf("  %-28s %8.3f s\n", "description read", Seconds(start, read));
  const char* names[] = {"load source + scan", "header", "formation codes", "index",
                         "entries, sync and rename"};
  Clock::time_point from = read;
  for (std::size_t i = 0; i < host.marks.size() && i < 5; ++i) {
    std::printf("  %-28s %8.3f s\n", names[i], Seconds(from, host.marks[i].second));
    from = host.marks[i].second;
  }
  std::printf("  %-28s %8.3f s\n", "total", Seconds(start, end));
  return 0;
}
