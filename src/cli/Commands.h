#pragma once

#include <string>

namespace mbgen::cli {

struct CompileOptions {
  std::string source;
  std::string output;  // empty: the output path of the description
  bool sorted = false;
  bool quiet = false;
};

int RunCompile(const CompileOptions& options);

struct CheckOptions {
  std::string source;
  bool quiet = false;
};

int RunCheck(const CheckOptions& options);

}  // namespace mbgen::cli
