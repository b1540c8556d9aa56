#pragma once

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "compiler/Tmbstruct.h"
#include "format/CodeTableLayout.h"
#include "writer/ByteSink.h"

namespace mbgen {

// Kept name: the writer. Writes the model in the file's layout in four phases (header, formation
// codes, index, entries), each announced through the host. Returns true for a complete file: the
// sink has then been committed and the final status (entry count, entry-section size and " OK!")
// shown. On a termination request the phases run on without writing, nothing is committed and false
// is returned. Throws Error when a write fails. The buckets of an unsorted source are ordered on up
// to jobs.threads threads, and where the sink takes bytes at their places (ByteSink::reserve) the
// threads also gather the entries and write them there; the bytes are the same for any number.
bool WriteCodeTable(const Tmbstruct& model, ByteSink& sink, ConversionHost& host,
                    const Jobs& jobs = {});

// Progress steps of the formation-code phase: one per 16 slots.
inline constexpr std::uint32_t kSlotsPerFormationStep = 16;
inline constexpr std::int64_t kFormationSteps = layout::kSlotCount / kSlotsPerFormationStep;

}  // namespace mbgen
