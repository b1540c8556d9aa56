#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mbgen {

// Whether two paths name one file: the same device and inode, so that a hard link or a
// symbolic link counts as the file it leads to. False when either names nothing.
bool IsSameFile(const std::string& a, const std::string& b);

// Why `output` may not be written: it is one of `inputs`. Nothing when it is none of them.
// Every command that writes a file of another kind than it reads asks this first, so that
// an input is never replaced by what was made from it.
std::optional<std::string> OutputIsAnInput(const std::string& output,
                                           const std::vector<std::string>& inputs);

// The same for standard output, when it is a regular file (redirected to it with >> or
// <>, which keep what it holds): "standard output is the same file as the input X".
std::optional<std::string> StandardOutputIsAnInput(const std::vector<std::string>& inputs);

}  // namespace mbgen
