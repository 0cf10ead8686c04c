// Time of day in whole seconds since midnight, and the two offset clocks.
#pragma once

#include <cstdint>

using TDaySeconds = std::int32_t;

// Hours added to the computer's clock: UTC minus computer time, local time
// minus computer time. Written only by LoadSettings.
extern std::int32_t utcOffset;
extern std::int32_t localOffset;

// Where the computer's wall-clock time comes from; tests replace it.
using ClockSource = void (*)(std::uint16_t& hour, std::uint16_t& minute,
                             std::uint16_t& second, std::uint16_t& millisecond);
void SetClockSource(ClockSource source);  // nullptr restores the system clock

void ReadClockParts(std::uint16_t& hour, std::uint16_t& minute,
                    std::uint16_t& second, std::uint16_t& millisecond);
TDaySeconds ComputerDaySeconds();
TDaySeconds UtcDaySeconds();
TDaySeconds LocalDaySeconds();

void SplitDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                     std::uint8_t& seconds);
TDaySeconds JoinDaySeconds(std::uint8_t hours, std::uint8_t minutes,
                           std::uint8_t seconds);
TDaySeconds AddDaySpan(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                       std::uint8_t seconds);
TDaySeconds SubtractDaySpan(TDaySeconds t, std::uint8_t hours,
                            std::uint8_t minutes, std::uint8_t seconds);

// The offset rule on its own: computer time t shifted by offset hours.
TDaySeconds ShiftedDaySeconds(TDaySeconds t, std::int32_t offset);
