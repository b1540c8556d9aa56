#include "writer/WriteCodeTable.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "base/ParallelFor.h"
#include "base/PhaseTexts.h"
#include "base/Utf16.h"
#include "compiler/OrderBuckets.h"
#include "format/CodeTableLayout.h"
#include "format/Limits.h"
#include "writer/UnitWriter.h"

namespace mbgen {
namespace {

void StartPhase(ConversionHost& host, std::u16string_view text, std::int64_t steps) {
  host.setCount(0);
  host.setPhase(text, steps);
}

void WriteHeaderPhase(const Tmbstruct& m, UnitWriter& out) {
  for (std::uint32_t v : m.Signature) out.put32(v);
  out.put32(m.HasRules);
  out.put32(m.SectionCount);
  out.put32(m.EntryCount);
  for (std::size_t k = 1; k <= layout::kSectionCount; ++k) {
    const layout::SectionDescriptor& d = m.Sections[k];
    out.put32(d.Id);
    out.put32(d.Offset);
    out.put32(d.Size);
    out.put32(d.Sum);
  }
  for (std::size_t i = 1; i <= layout::kNameUnits; ++i) out.put16(m.ImeName[i]);
  out.put16(m.MaxCodes);
  out.put16(m.KeyCount);
  for (std::size_t i = 1; i <= layout::kMaxKeyCount; ++i) out.put16(m.Keys[i]);
  out.put16(m.LayoutFlags);
  out.put16(m.WildChar);
  out.put16(m.RuleCount);
  for (std::size_t i = 1; i <= m.RuleCount; ++i) {
    for (std::size_t w = 1; w <= Tmbstruct::kRuleRowUnits; ++w) out.put16(m.RuleRows[i][w]);
  }
  for (std::size_t i = 1; i <= Tmbstruct::kRangeUnits; ++i) out.put16(m.RangeTable[i]);
}

void WriteFormationCodes(const Tmbstruct& m, UnitWriter& out, ConversionHost& host) {
  // The loop over the slots has no test of its own: after a request it writes nothing
  // more but still steps every kSlotsPerFormationStep slots.
  for (std::size_t slot = 1; slot <= layout::kSlotCount; ++slot) {
    for (std::size_t p = 1; p <= m.MaxCodes; ++p) {
      if (host.terminated()) break;
      out.put16(m.FormationCode(slot, p));
    }
    if (slot % kSlotsPerFormationStep == 0) host.stepProgress();
  }
}

// MaxRowSize and the key map, two bytes a unit. It has no test of the flag: it follows
// the formation codes in their phase whatever the flag says.
void WriteIndexHead(const Tmbstruct& m, UnitWriter& out) {
  out.put32(m.MaxRowSize);
  for (std::size_t k = 1; k <= layout::kKeyMapSize / 2; ++k) {
    out.put16(static_cast<std::uint16_t>(m.KeyMap[2 * k - 2] + 256 * m.KeyMap[2 * k - 1]));
  }
}

template <typename Cell>
void WriteIndexTable(const Tmbstruct& m, UnitWriter& out, ConversionHost& host, Cell cell) {
  for (std::size_t i = 1; i <= m.KeyCount; ++i) {
    for (std::size_t j = 0; j <= m.KeyCount; ++j) {
      if (host.terminated()) break;
      out.put32(cell(i, j));
      host.stepProgress();
    }
  }
}

std::int64_t SortedEntrySteps(const Tmbstruct& m) {
  std::int64_t steps = 0;
  for (const auto& bucket : m.BucketData) steps += static_cast<std::int64_t>(bucket.size() / 8);
  return steps;
}

// The entries go out in runs of this many units or records: the flag is read and the
// counter stepped once a run, which a cancel does not notice and the count ends the same.
constexpr std::size_t kUnitsARun = std::size_t{8} * 1024;
constexpr std::size_t kRecordsARun = 512;

// A sorted source: the buckets as they stand, one step per 8 units of a bucket.
void WriteSortedEntries(const Tmbstruct& m, UnitWriter& out, ConversionHost& host) {
  for (std::size_t i = 1; i <= m.KeyCount; ++i) {
    for (std::size_t j = 0; j <= m.KeyCount; ++j) {
      if (host.terminated()) break;
      const UnitBuffer& bucket = m.Bucket(i, j);
      for (std::size_t k = 0; k < bucket.size(); k += kUnitsARun) {
        if (host.terminated()) break;
        const std::size_t n = std::min(kUnitsARun, bucket.size() - k);
        out.putUnits(std::span(bucket.data() + k, n));
        host.stepProgress(static_cast<std::int64_t>(n / 8));  // k is a multiple of 8
      }
    }
  }
}

// An unsorted source: each bucket in the order of the pending-entry comparison, so the
// file agrees with its index; one step per entry. The later buckets are ordered on the
// other threads of the run while the earlier ones are written.
void WritePendingEntries(const Tmbstruct& m, UnitWriter& out, ConversionHost& host,
                         const Jobs& jobs) {
  // After a request nothing more is written, so the buckets not yet begun stay unordered.
  OrderBucketsAhead(m, jobs, host.flag().get(),
                    [&](std::size_t b, const std::vector<std::uint32_t>& order) {
                      const UnitBuffer& bucket = m.BucketData[b];
                      for (std::size_t k = 0; k < order.size(); k += kRecordsARun) {
                        if (host.terminated()) return false;
                        const std::size_t n = std::min(kRecordsARun, order.size() - k);
                        for (std::size_t r = k; r < k + n; ++r) {
                          const char16_t* record = bucket.data() + order[r];
                          const std::size_t codeLength = record[0];
                          out.putRecord(record, 2 + codeLength + record[1 + codeLength]);
                        }
                        host.stepProgress(static_cast<std::int64_t>(n));
                      }
                      return true;
                    });
}

// The entries on several threads, where the sink takes bytes at their places: the buckets
// are cut into runs of whole buckets of about equal size, and each run's records are
// gathered, in the order the writer of one thread takes, into a buffer of its thread's and
// written where they stand in the file. The steps are those of one thread, added as they
// come. Returns false, having written no entry, where there is one thread or the sink
// cannot take bytes at places.
bool WriteEntriesInPlace(const Tmbstruct& m, UnitWriter& out, ByteSink& sink, ConversionHost& host,
                         const Jobs& jobs) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::size_t buckets = m.BucketData.size();
  // Where each bucket begins in the entry section, in units.
  std::vector<std::uint64_t> startOf(buckets + 1, 0);
  for (std::size_t b = 0; b < buckets; ++b) startOf[b + 1] = startOf[b] + m.BucketData[b].size();
  const std::uint64_t units = startOf[buckets];
  // A thread is worth its start and its share of the file's lock only for a few
  // megabytes: sixteen times the share of the scan.
  Jobs writers = jobs;
  writers.minUnits = jobs.minUnits * 16;
  const std::size_t threads = writers.threadsFor(static_cast<std::size_t>(units));
  if (threads <= 1) return false;
  out.flush();
  const std::optional<std::uint64_t> room = sink.reserve(units * sizeof(char16_t));
  if (!room) return false;

  // A few runs a thread, so that a thread that is slowed down holds up little.
  const std::uint64_t share = units / (4 * threads) + 1;
  std::vector<std::size_t> runStarts{0};
  for (std::size_t b = 0; b < buckets; ++b) {
    if (startOf[b] >= share * runStarts.size() && b != runStarts.back()) runStarts.push_back(b);
  }
  runStarts.push_back(buckets);
  const TerminationFlag& flag = *host.flag();
  const auto stopped = [&flag] { return flag.load(std::memory_order_relaxed); };
  BucketOrderer orderer(m);
  ParallelFor(threads, runStarts.size() - 1, [&](std::size_t run) {
    constexpr std::size_t kBufferUnits = std::size_t{512} * 1024;
    // A record, at most 2 + 2 × 65535 units, always fits an empty buffer.
    static_assert(kBufferUnits >= 2 + 2 * std::size_t{layout::kMaxStoredUnits});
    thread_local std::vector<char16_t> buffer;
    thread_local std::vector<std::uint32_t> order;
    buffer.resize(kBufferUnits);
    std::size_t used = 0;
    std::uint64_t bufferAt = startOf[runStarts[run]];  // where the buffer's first unit goes
    const auto flush = [&] {
      sink.writeAt(*room + bufferAt * sizeof(char16_t),
                   reinterpret_cast<const char*>(buffer.data()), used * sizeof(char16_t));
      bufferAt += used;
      used = 0;
    };
    for (std::size_t b = runStarts[run]; b < runStarts[run + 1]; ++b) {
      if (stopped()) return;
      const UnitBuffer& bucket = m.BucketData[b];
      if (bucket.empty()) continue;
      if (!m.PendingList) {
        // A sorted source's bucket stands as it is, one step per 8 of its units.
        sink.writeAt(*room + startOf[b] * sizeof(char16_t),
                     reinterpret_cast<const char*>(bucket.data()),
                     bucket.size() * sizeof(char16_t));
        host.stepProgressShared(static_cast<std::int64_t>(bucket.size() / 8));
        continue;
      }
      orderer.order(b, order);
      for (std::size_t k = 0; k < order.size(); k += kRecordsARun) {
        if (stopped()) return;
        const std::size_t n = std::min(kRecordsARun, order.size() - k);
        for (std::size_t r = k; r < k + n; ++r) {
          const char16_t* record = bucket.data() + order[r];
          const std::size_t length = 2 + record[0] + record[1 + record[0]];
          if (kBufferUnits - used < length) flush();
          std::copy(record, record + length, buffer.data() + used);
          used += length;
        }
        host.stepProgressShared(static_cast<std::int64_t>(n));
      }
    }
    if (used != 0) flush();
  });
  return true;
}

}  // namespace

bool WriteCodeTable(const Tmbstruct& m, ByteSink& sink, ConversionHost& host, const Jobs& jobs) {
  UnitWriter out(sink);
  StartPhase(host, phase::kHeader, 0);
  WriteHeaderPhase(m, out);

  StartPhase(host, phase::kFormationCodes, kFormationSteps);
  WriteFormationCodes(m, out, host);
  WriteIndexHead(m, out);

  const std::int64_t cells = 2 * static_cast<std::int64_t>(m.KeyCount) * (m.KeyCount + 1);
  StartPhase(host, phase::kIndex, cells);
  WriteIndexTable(m, out, host, [&m](std::size_t i, std::size_t j) { return m.RowOffset(i, j); });
  WriteIndexTable(m, out, host, [&m](std::size_t i, std::size_t j) { return m.BucketCount(i, j); });

  StartPhase(host, phase::kEntries, m.PendingList ? m.EntryCount : SortedEntrySteps(m));
  if (!host.terminated() && !WriteEntriesInPlace(m, out, sink, host, jobs)) {
    if (m.PendingList) {
      WritePendingEntries(m, out, host, jobs);
    } else {
      WriteSortedEntries(m, out, host);
    }
  }

  if (host.terminated()) return false;
  out.flush();
  sink.commit();
  host.setCount(m.EntryCount);
  const std::string size = std::to_string(m.Sections[layout::kEntrySection].Size);
  host.setPhase(Utf16FromUtf8(size) + std::u16string(phase::kDoneSuffix));
  return true;
}

}  // namespace mbgen
