/*
 * Draws a one-line progress bar on standard error from a thread of its own. setPhase stores the
 * phase and the expected steps under the mutex; the ticker thread reads them there, together with
 * count(), at each redraw. The line builders only return strings, which draw and finish print.
 * finish has to join the ticker before it clears the line, or a late redraw would bring the bar
 * back.
 */
#include "cli/TerminalHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/PhaseTexts.h"
#include "base/Utf16.h"

namespace mbgen::cli {

bool TerminalTakesEscapes() {
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && *noColor != '\0') return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::string EnglishPhase(std::u16string_view text) {
  struct Phase {
    std::u16string_view text;
    const char* english;
  };
  constexpr Phase kPhases[] = {{phase::kCompiling, "compiling"},
                               {phase::kHeader, "writing the header"},
                               {phase::kFormationCodes, "writing the phrase-building codes"},
                               {phase::kIndex, "writing the index"},
                               {phase::kEntries, "writing the entries"}};
  for (const Phase& p : kPhases) {
    if (text == p.text) return p.english;
  }
  if (text.ends_with(phase::kDoneSuffix)) return "done";
  return Utf8FromUtf16(text);
}

std::string ProgressLine(const std::string& phase, std::int64_t done, std::int64_t expected,
                         bool escapes, std::size_t previousWidth) {
  std::string line = phase;
  if (expected > 0) {
    constexpr int kWidth = 30;
    const std::int64_t clamped = done < expected ? done : expected;
    // Rounds down: 50 of 200 steps give 50 * 30 / 200 = 7 marks and 23 dashes. The clamp above
    // keeps filled within kWidth when done passes expected, so the count of dashes cannot go below
    // zero.
    const int filled = static_cast<int>(clamped * kWidth / expected);
    line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kWidth - filled), '-') + "] ";
    const std::string percent = std::to_string(clamped * 100 / expected);
    // Pads the percentage to three columns so the bar does not shift; the counts after it show
    // done unclamped.
    line += std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "% " +
            std::to_string(done) + "/" + std::to_string(expected);
  } else {
    line += " " + std::to_string(done);
  }
  if (escapes) return "\r\033[K" + line;
  // The phases are ASCII: a byte is a column.
  if (line.size() < previousWidth) line.append(previousWidth - line.size(), ' ');
  return "\r" + line;
}

std::string ClearedLine(bool escapes, std::size_t previousWidth) {
  if (escapes) return "\r\033[K";
  return "\r" + std::string(previousWidth, ' ') + "\r";
}

TerminalHost::TerminalHost(std::shared_ptr<TerminationFlag> flag, bool showProgress)
    : ConversionHost(std::move(flag)), showProgress_(showProgress) {
  if (showProgress_) ticker_ = std::thread([this] { tick(); });
}

TerminalHost::~TerminalHost() {
  finish();
}

void TerminalHost::finish() {
  {
    std::lock_guard lock(mutex_);
    // The destructor calls this again after an explicit finish; the second call ends here.
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined with the mutex released, since the ticker must take it again to leave its wait and see
  // stopping_.
  if (ticker_.joinable()) ticker_.join();
  if (showProgress_) {
    std::fputs(ClearedLine(escapes_, width_).c_str(), stderr);
    std::fflush(stderr);
  }
}

void TerminalHost::setPhase(std::u16string_view text, std::int64_t expectedSteps) {
  std::lock_guard lock(mutex_);
  phase_ = EnglishPhase(text);
  expected_ = expectedSteps;
}

// The only message of a run is its key error, which compile reports from the result, with
// the line; the run goes on at once.
void TerminalHost::showMessage(std::u16string_view /*text*/) {}

void TerminalHost::tick() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    draw();
    // Releases the mutex while it waits, which lets setPhase in; an early wake-up only redraws
    // sooner.
    wake_.wait_for(lock, std::chrono::milliseconds(100));
  }
}

// Called with the mutex held.
void TerminalHost::draw() {
  const std::string line = ProgressLine(phase_, count(), expected_, escapes_, width_);
  // The leading control bytes take no column: four in "\r\033[K", one in "\r".
  width_ = std::max(width_, line.size() - (escapes_ ? 4 : 1));
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace mbgen::cli
