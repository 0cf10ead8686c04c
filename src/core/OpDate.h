// Time of day in whole seconds since midnight, and the two offset clocks.
#pragma once

#include <cstdint>

#include "program_values.h"

using TDaySeconds = std::int32_t;

// The clocks below add utcOffset and localOffset (program_values.h).

// Where the computer's wall-clock time comes from; tests replace it.
using ClockSource = void (*)(std::uint16_t& hour, std::uint16_t& minute,
                             std::uint16_t& second, std::uint16_t& millisecond);
void SetClockSource(ClockSource source);  // nullptr restores the system clock
// A clock that stands at that time of day until set again: the snapshot
// tool's, the tests' and the benchmarks'.
void SetFixedClock(int hour, int minute, int second, int millisecond = 0);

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
