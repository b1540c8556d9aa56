// Times each stage of one conversion, the steps of RunConversion taken one by one: the
// description read, loading the source, the scan, the writer's phases (the entries with
// their ordering), and the sync and rename of the finished table. The ordering of the
// buckets is also timed on its own.
// Usage: stage_times SOURCE OUTPUT [--sorted] [--jobs N]   (N = 0 or none: every core)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/ReleasableSource.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "compiler/InitModel.h"
#include "compiler/OrderBuckets.h"
#include "compiler/ScanTextBlock.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"
#include "writer/AtomicFile.h"
#include "writer/WriteCodeTable.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the moment of each phase change, so the end of one phase is read from the start of the
// next. One host is given to both the scan and the writer, so any marks they make land in a single
// list in order of time.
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

// The output file, noting when the writer hands it over to be synced and renamed.
class TimedFile final : public mbgen::ByteSink {
 public:
  explicit TimedFile(const std::string& path) : file_(path) {}
  void write(const char* data, std::size_t size) override { file_.write(data, size); }
  std::optional<std::uint64_t> reserve(std::uint64_t size) override { return file_.reserve(size); }
  void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    file_.writeAt(offset, data, size);
  }
  void commit() override {
    committing = Clock::now();
    file_.commit();
  }
  Clock::time_point committing;

 private:
  mbgen::AtomicFile file_;
};

// The peak of the process's resident memory so far, in MiB (VmHWM of /proc/self/status).
double PeakMiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  }
  std::fclose(status);
  return kib / 1024;
}

// Seconds from a to b, so the earlier point goes first; swapped arguments give a negative figure.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A stage's time and, where it was taken, the peak memory at its end.
void Show(const char* stage, double seconds, double peak = -1) {
  if (peak < 0) {
    std::printf("  %-30s %8.3f s\n", stage, seconds);
  } else {
    std::printf("  %-30s %8.3f s   peak %6.1f MiB\n", stage, seconds, peak);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stage_times SOURCE OUTPUT [--sorted] [--jobs N]\n");
    return 64;
  }
  bool sorted = false;
  mbgen::Jobs jobs{0};
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sorted") == 0) sorted = true;
    if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) jobs.threads = std::atoi(argv[++i]);
  }
  if (jobs.threads == 0) jobs.threads = mbgen::UsableCores();

  const auto start = Clock::now();
  const mbgen::Description d = mbgen::ReadDescription(argv[1]);
  const auto read = Clock::now();
  if (!d.convertible()) {
    std::fprintf(stderr, "stage_times: %s\n", d.message.c_str());
    return 1;
  }
  mbgen::ConversionInputs inputs = mbgen::InputsFromDescription(d, sorted);
  TimingHost host;
  try {
    mbgen::Tmbstruct model;
    mbgen::InitModel(model, inputs.settings, inputs.name, inputs.wildcard, inputs.sorted);
    const auto initialised = Clock::now();
    // As a compile reads it: its pages go as the scan reads them for the last time.
    auto units = std::make_unique<mbgen::ReleasableSource>(inputs.sourcePath, jobs.threads);
    const auto loaded = Clock::now();
    const double peakLoaded = PeakMiB();
    mbgen::ScanTextBlock(*units, inputs.settings, model, host, jobs);
    const auto scanned = Clock::now();
    const double peakScanned = PeakMiB();
    units.reset();
    const auto freed = Clock::now();
    double ordering = 0;
    if (model.PendingList) {
      const auto from = Clock::now();
      mbgen::OrderBucketsAhead(model, jobs, nullptr,
                               [](std::size_t, const std::vector<std::uint32_t>&) { return true; });
      ordering = Seconds(from, Clock::now());
    }
    const auto writing = Clock::now();
    TimedFile output(argv[2]);
    if (!mbgen::WriteCodeTable(model, output, host, jobs)) return 3;
    const auto written = Clock::now();
    const double peakWritten = PeakMiB();

    std::printf("  threads: %zu\n", jobs.threads);
    Show("description read", Seconds(start, read));
    Show("model initialised", Seconds(read, initialised));
    Show("source loaded", Seconds(initialised, loaded), peakLoaded);
    Show("entries scanned", Seconds(loaded, scanned), peakScanned);
    Show("source freed", Seconds(scanned, freed));
    Show("buckets ordered (on their own)", ordering);
    // The header phase includes making the temporary file.
    const char* names[] = {"header", "formation codes", "index", "entries (ordering included)"};
    Clock::time_point from = writing;
    for (std::size_t i = 1; i < host.marks.size() && i < 4; ++i) {
      Show(names[i - 1], Seconds(from, host.marks[i].second));
      from = host.marks[i].second;
    }
    Show(names[3], Seconds(from, output.committing));
    Show("sync and rename", Seconds(output.committing, written), peakWritten);
    Show("total (without the ordering on its own)", Seconds(start, written) - ordering);
  } catch (const mbgen::Error& e) {
    std::fprintf(stderr, "stage_times: %s\n", e.what());
    return 3;
  }
  return 0;
}
