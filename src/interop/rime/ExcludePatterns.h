#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ImportReport.h"

namespace re2 {
class RE2;
}

namespace mbgen {

// The codes a rime dictionary's encoder passes over (encoder.exclude_patterns): a code is
// excluded when one of the patterns matches it whole. The patterns come from the file, so
// they are matched in time linear in the code and in bounded memory (RE2, which never
// backtracks): a pattern that would need more, or that RE2 does not take (a backreference
// or a lookaround of the regular expressions rime uses, an invalid pattern), is warned of
// and excludes nothing. Matching costs at most the patterns' program size a key of the
// code (RE2's steps when its DFA gives up); each key of a code matched lends kStepsPerKey
// steps, and kFirstSteps more are given at the start. Patterns that need more than they
// are lent (a long program against long codes) are warned of once, and from that code on
// they exclude nothing: a hostile list costs no more than the codes' length.
class ExcludePatterns {
 public:
  static constexpr std::size_t kMostPatterns = 32;            // rime's own tables give one or two
  static constexpr std::size_t kLongestPattern = 1000;        // bytes
  static constexpr std::int64_t kMemoryPerPattern = 1 << 20;  // bytes, for RE2's program and cache
  static constexpr std::uint64_t kStepsPerKey = 256;          // rime's tables need about 10
  static constexpr std::uint64_t kFirstSteps = 1 << 24;

  ExcludePatterns(const std::vector<std::string>& patterns, ImportReport& report);
  ~ExcludePatterns();
  ExcludePatterns(const ExcludePatterns&) = delete;
  ExcludePatterns& operator=(const ExcludePatterns&) = delete;

  bool empty() const { return patterns_.empty(); }
  // Whether a pattern matches the whole code; false for every code once the steps lent
  // are spent.
  bool matches(std::string_view code);

 private:
  ImportReport& report_;
  std::vector<std::unique_ptr<re2::RE2>> patterns_;
  std::uint64_t stepsPerKey_ = 0;  // the patterns' programs, in all
  std::uint64_t stepsLeft_ = kFirstSteps;
  bool spent_ = false;
};

}  // namespace mbgen
