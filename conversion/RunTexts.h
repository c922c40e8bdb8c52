#pragma once

#include <cstdint>
#include <string>

namespace corvasel {

// The texts a run shows, as the window was designed to show them; the
// command line prints the same.
inline constexpr const char* EmptyNameMessage = "請輸入檔名!!";
inline constexpr const char* EmptyNameCaption = "Error";
inline constexpr const char* FailureMessage = "此路徑無法寫入!!";
inline constexpr const char* CountingText = "檔案計算中......";
inline constexpr const char* CompletionCaption = "恭喜您~轉換和輸出HTML List完成!!";

// The shortest decimal form without an exponent, so that a count of any size
// shows as plain digits.
std::string ShortestDecimal(double value);
// The percentage of the files done, rounded down. Throws std::runtime_error
// when no file was counted: files appeared after the count.
std::string PercentText(double done, std::int64_t total);
// "一共有N個檔案!": the files the finished run listed.
std::string CompletionCountText(double files);

} // namespace corvasel
