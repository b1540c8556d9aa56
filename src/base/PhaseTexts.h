#pragma once

#include <string_view>

namespace mbgen::phase {

// The texts a run shows as it goes from one phase to the next.
inline constexpr std::u16string_view kCompiling = u"编译码表...";
inline constexpr std::u16string_view kHeader = u"保存文件头...";
inline constexpr std::u16string_view kFormationCodes = u"保存组词编码...";
inline constexpr std::u16string_view kIndex = u"保存索引信息...";
inline constexpr std::u16string_view kEntries = u"保存码表...";
inline constexpr std::u16string_view kDoneSuffix = u" OK!";

}  // namespace mbgen::phase
