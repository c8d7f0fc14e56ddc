// Who the program is: the names and numbers the desktop and the user see.
#pragma once

#include <string_view>

namespace tl::app {

inline constexpr std::string_view kProductName = "Tallowen.md";
inline constexpr std::string_view kExecutableName = "tallowenmd";
// The windowed program proper, which the launcher above becomes when no
// instance runs yet: beside it in a build, in the program folder installed.
inline constexpr std::string_view kWindowedProgram = "tallowenmd-gui";
// Lets WebKitWebDriver drive the program (never a document path: it begins
// with "-"); such an instance never hands over.
inline constexpr std::string_view kAutomationFlag = "--automation";
inline constexpr std::string_view kVersion = "0.12.0";
// The single-instance registration is named after this.
inline constexpr std::string_view kAppId = "md.tallowen.reader";
inline constexpr std::string_view kDescription =
    "Tallowen.md — a fast, offline Markdown reader with line-level copy";

}  // namespace tl::app
