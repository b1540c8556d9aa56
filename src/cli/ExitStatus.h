#pragma once

namespace mbgen::cli {

enum ExitStatus : int {
  kOk = 0,
  kSourceRejected = 1,  // 格式错误, MB has someError, an invalid number, unreadable
  kKeyError = 2,        // the file holds the entries before the key error
  kConversionFailed = 3,
  kUsage = 64,
  kInterrupted = 130,
};

}  // namespace mbgen::cli
