#include "cli/Commands.h"

namespace mbgen::cli {
namespace {

// Every command of mbgen, in the order --help lists them: main registers each of them,
// and the tests check each of them, from this list.
constexpr CommandEntry kCommands[] = {
    {"compile", RegisterCompile}, {"check", RegisterCheck},   {"verify", RegisterVerify},
    {"dump", RegisterDump},       {"lookup", RegisterLookup}, {"import", RegisterImport},
    {"export", RegisterExport},   {"encode", RegisterEncode}, {"stats", RegisterStats},
    {"diff", RegisterDiff},
};

}  // namespace

std::span<const CommandEntry> RegisteredCommands() {
  return kCommands;
}

}  // namespace mbgen::cli
