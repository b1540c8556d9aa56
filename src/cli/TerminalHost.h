#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/ConversionHost.h"

namespace mbgen::cli {

// Whether the terminal of standard error takes escape sequences: not when TERM is dumb or
// unset, nor when NO_COLOR is set (to anything but the empty string).
bool TerminalTakesEscapes();

// The phase of a run in English, as the terminal shows it ("writing the index"); the
// window shows the run's own texts.
std::string EnglishPhase(std::u16string_view text);

// The bar's line, drawn over the one before (`previousWidth` columns): with escapes, a
// carriage return and erase-line; without, a carriage return and blanks over what is left.
std::string ProgressLine(const std::string& phase, std::int64_t done, std::int64_t expected,
                         bool escapes, std::size_t previousWidth);

// What clears the bar's line at the end.
std::string ClearedLine(bool escapes, std::size_t previousWidth);

// The command line's host: a progress bar with the phase on standard error, redrawn a few
// times a second by a ticker thread, only when standard error is a terminal.
class TerminalHost final : public ConversionHost {
 public:
  TerminalHost(std::shared_ptr<TerminationFlag> flag, bool showProgress);
  ~TerminalHost() override;

  void setPhase(std::u16string_view text, std::int64_t expectedSteps = 0) override;
  void showMessage(std::u16string_view text) override;

  // Stops the bar and clears its line.
  void finish();

 private:
  void tick();
  void draw();

  bool showProgress_;
  bool escapes_ = TerminalTakesEscapes();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string phase_;
  std::int64_t expected_ = 0;
  std::size_t width_ = 0;  // of the line last drawn
  std::thread ticker_;
};

}  // namespace mbgen::cli
