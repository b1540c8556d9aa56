#pragma once

#include <string>
#include <string_view>

#include "source/Description.h"

namespace mbgen::cli {

// "mbgen: SOURCE: message" on standard error.
void Report(const std::string& source, std::string_view message);

// The description as the window would show it, on standard output.
void PrintDescription(const Description& d);

// The message of a rejected description's verdict, as standard error and a JSON document
// give it.
std::string RejectionMessage(const Description& d);

// The verdict of a rejected description on standard error: its message, then each
// failed check in words.
void ReportRejection(const Description& d);

}  // namespace mbgen::cli
