#include "interop/rime/ExcludePatterns.h"

#include <re2/re2.h>

#include "base/Printable.h"

namespace mbgen {

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns, ImportReport& report) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(kMemoryPerPattern);
  std::size_t index = 0;
  for (const std::string& pattern : patterns) {
    ++index;
    const std::string named = "encoder: the exclude pattern " + QuotedUtf8(pattern);
    if (index > kMostPatterns) {
      report.warn({}, named + " comes after the first " + std::to_string(kMostPatterns) +
                          "; it excludes nothing");
      continue;
    }
    if (pattern.size() > kLongestPattern) {
      report.warn({}, named + " is longer than " + std::to_string(kLongestPattern) +
                          " bytes; it excludes nothing");
      continue;
    }
    auto compiled = std::make_unique<RE2>(pattern, options);
    if (compiled->ok()) {
      patterns_.push_back(std::move(compiled));
      continue;
    }
    if (compiled->error_code() == RE2::ErrorPatternTooLarge) {
      report.warn({}, named + " would take more than " + std::to_string(kMemoryPerPattern >> 20) +
                          " MB to match; it excludes nothing");
      continue;
    }
    // RE2 names the fault with a piece of the pattern, which is the file's text too.
    report.warn({}, named + " is not taken: " +
                        Printable(std::string_view(compiled->error()), kShownField) +
                        " (a pattern is matched without backtracking: no backreference, "
                        "lookaround or possessive repetition); it excludes nothing");
  }
}

ExcludePatterns::~ExcludePatterns() = default;

bool ExcludePatterns::matches(std::string_view code) const {
  const re2::StringPiece text(code.data(), code.size());
  for (const std::unique_ptr<RE2>& pattern : patterns_) {
    if (RE2::FullMatch(text, *pattern)) return true;
  }
  return false;
}

}  // namespace mbgen
