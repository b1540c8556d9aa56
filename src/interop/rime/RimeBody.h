#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/TextLines.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeHead.h"

namespace mbgen {

// One line of a rime dictionary's body, its fields as written (empty when the line has
// none); a line without a code is a phrase rime codes itself. The fields point into the
// dictionary's bytes.
struct RimeRow {
  std::string_view text;
  std::string_view code;
  std::string_view weight;
  std::string_view stem;
  std::size_t line = 0;
};

// The body of one dictionary (the lines after "..."): where it stands and the columns
// its head declares.
struct RimeBody {
  std::string_view text;
  RimeColumns columns;
  std::string file;
  std::size_t firstLine = 1;
  bool validUtf8 = false;  // the whole body is UTF-8 text: its lines need no check
};

namespace rime_body {

// The line without its trailing blanks, split at tabs into `fields` (at most `wanted`:
// the fields past the last column are not needed).
void SplitFields(std::string_view line, std::size_t wanted, std::string_view* fields,
                 std::size_t& count);

inline std::string_view Field(const std::string_view* fields, std::size_t count, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? fields[index] : std::string_view{};
}

}  // namespace rime_body

namespace rime_body {

// Walks the lines of `text`, a part of a body that begins a line (numbered `firstLine`):
// see ForEachRimeRow. `comments` tells whether a line beginning with # is a comment, as
// it was before the part, and as it is after it; a line that is no entry is told to
// fault(Loss, line number, why). Returns the number of the last line.
template <typename Fault, typename Visit>
std::size_t WalkLines(const RimeBody& body, std::string_view text, std::size_t firstLine,
                      bool& comments, Fault&& fault, Visit&& visit) {
  const RimeColumns& columns = body.columns;
  const int last = std::max({columns.text, columns.code, columns.weight, columns.stem});
  const std::size_t wanted = static_cast<std::size_t>(last) + 1;
  std::vector<std::string_view> fields(wanted);
  TextLines lines(text, firstLine);
  std::string_view line;
  while (lines.next(line)) {
    const std::size_t number = lines.number();
    const std::size_t lastChar = line.find_last_not_of(" \t\r\v\f");
    line = lastChar == std::string_view::npos ? std::string_view{} : line.substr(0, lastChar + 1);
    if (line.empty()) continue;
    if (line.front() == '#' && comments) {
      if (line == "# no comment") comments = false;
      continue;
    }
    if (!body.validUtf8 && !IsValidUtf8(line)) {
      fault(Loss::BadLine, number, "the line is no UTF-8 text");
      continue;
    }
    std::size_t count = 0;
    SplitFields(line, wanted, fields.data(), count);
    RimeRow row;
    row.text = Field(fields.data(), count, columns.text);
    if (row.text.empty()) {
      fault(Loss::NoWord, number, "the line has no text");
      continue;
    }
    row.code = Field(fields.data(), count, columns.code);
    row.weight = Field(fields.data(), count, columns.weight);
    row.stem = Field(fields.data(), count, columns.stem);
    row.line = number;
    visit(row);
  }
  return lines.number();
}

// The parts of a body that its lines are cut into, in order, each but the last ending
// with LF: of about `size` bytes.
std::vector<std::string_view> Parts(std::string_view text, std::size_t size);

// Whether a line of the text begins with #.
bool HoldsHashLine(std::string_view text);

// Tells a line that is no entry to the report, if any.
struct ReportFault {
  const RimeBody& body;
  ImportReport* report;
  void operator()(Loss kind, std::size_t line, const char* why) const {
    if (report != nullptr) report->leaveOut(kind, {body.file, line}, why);
  }
};

}  // namespace rime_body

// Calls visit(const RimeRow&) for each entry line of a body: fields separated by tabs in
// the order of the columns, blanks and tabs at a line's end not counted; lines beginning
// with # are comments until a line "# no comment". A line that is no entry (no text,
// invalid UTF-8) is left out, and reported when `report` is given: a body is walked twice,
// and its faults are told once.
template <typename Visit>
void ForEachRimeRow(const RimeBody& body, ImportReport* report, Visit&& visit) {
  bool comments = true;
  rime_body::WalkLines(body, body.text, body.firstLine, comments,
                       rime_body::ReportFault{body, report}, visit);
}

// As ForEachRimeRow, the same rows in the same order, visited on the calling thread; the
// lines are split into rows on the other threads, a part of the body each, at most a
// window of parts ahead of the visits. A part that holds a line beginning with # or a
// line that is no entry is walked again in turn, as the lines before it decide what it
// holds.
template <typename Visit>
void ForEachRimeRowAtOnce(const RimeBody& body, ImportReport* report, Visit&& visit) {
  constexpr std::size_t kPart = std::size_t{1} << 16;  // bytes
  const std::vector<std::string_view> parts = rime_body::Parts(body.text, kPart);
  const std::size_t threads = std::min<std::size_t>(UsableCores(), 16);
  if (threads < 2 || parts.size() < 2) return ForEachRimeRow(body, report, visit);
  struct Part {
    std::vector<RimeRow> rows;  // their lines counted from 1
    std::size_t lines = 0;
    bool again = false;  // walked again in turn
    bool done = false;   // split, or failed
    std::exception_ptr failed;
  };
  const std::size_t window = 2 * threads;
  std::vector<Part> slots(window);  // part k in slot k % window
  // A row takes two bytes at least, its LF one. The room is taken here, not on the
  // threads: memory they took would stay theirs, of no use to the rest of the import.
  std::size_t largest = 0;
  for (const std::string_view part : parts) largest = std::max(largest, part.size());
  for (Part& slot : slots) slot.rows.reserve(largest / 2 + 1);
  std::mutex lock;
  std::condition_variable room;   // the helpers wait for a free slot
  std::condition_variable ready;  // the calling thread waits for the part it visits next
  std::size_t taken = 0;          // parts taken by a thread
  std::size_t visited = 0;        // parts visited
  bool stop = false;
  const auto split = [&] {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      room.wait(held, [&] { return stop || taken >= parts.size() || taken < visited + window; });
      if (stop || taken >= parts.size()) return;
      const std::size_t k = taken++;
      held.unlock();
      Part& part = slots[k % window];  // its part before was visited
      part.rows.clear();
      try {
        // Whether a line beginning with # is a comment is known only in turn.
        part.again = rime_body::HoldsHashLine(parts[k]);
        if (!part.again) {
          bool unused = true;  // no line begins with #
          part.lines = rime_body::WalkLines(
              body, parts[k], 1, unused, [&](Loss, std::size_t, const char*) { part.again = true; },
              [&](const RimeRow& row) { part.rows.push_back(row); });
        }
      } catch (...) {
        part.failed = std::current_exception();
      }
      held.lock();
      part.done = true;
      ready.notify_one();
    }
  };
  struct Helpers {
    std::vector<std::thread> threads;
    std::mutex& lock;
    std::condition_variable& room;
    bool& stop;
    ~Helpers() {
      {
        const std::lock_guard<std::mutex> held(lock);
        stop = true;
      }
      room.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } helpers{{}, lock, room, stop};
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.threads.emplace_back(split);
    } catch (const std::system_error&) {  // fewer threads
      break;
    }
  }
  if (helpers.threads.empty()) return ForEachRimeRow(body, report, visit);
  bool comments = true;
  std::size_t line = body.firstLine;  // of the part next visited
  for (std::size_t k = 0; k < parts.size(); ++k) {
    Part& part = slots[k % window];
    {
      std::unique_lock<std::mutex> held(lock);
      ready.wait(held, [&] { return part.done; });
      part.done = false;
    }
    if (part.failed) std::rethrow_exception(part.failed);
    if (part.again) {
      line = rime_body::WalkLines(body, parts[k], line, comments,
                                  rime_body::ReportFault{body, report}, visit) +
             1;
    } else {
      for (RimeRow& row : part.rows) {
        row.line += line - 1;
        visit(static_cast<const RimeRow&>(row));
      }
      line += part.lines;
    }
    {
      const std::lock_guard<std::mutex> held(lock);
      visited = k + 1;
    }
    room.notify_one();
  }
}

}  // namespace mbgen
