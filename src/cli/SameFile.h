#pragma once

#include <string>
#include <vector>

namespace mbgen::cli {

// Whether two paths name one file (the same device and inode, so that a hard link or a
// symbolic link counts); false when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// Refuses an output that is one of the inputs: says so on standard error, naming the
// output, and returns true.
bool RefuseOutputIsInput(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace mbgen::cli
