/*
 * Reads a wall clock through a replaceable function pointer and turns it into seconds since
 * midnight, from which two clocks are derived by shifting whole hours. A reading passes from
 * ReadClockParts through ComputerDaySeconds to ShiftedDaySeconds, which adds or subtracts with
 * wrap-around at midnight. The chosen source, the fixed time and both offsets are plain globals
 * without locking, so a change shows at the next reading.
 */
#include "OpDate.h"

#include <chrono>
#include <ctime>

#include "os/clock.h"

std::int32_t utcOffset = -1;
std::int32_t localOffset = 0;

namespace {

constexpr TDaySeconds kDay = 86400;

void SystemClock(std::uint16_t& hour, std::uint16_t& minute,
                 std::uint16_t& second, std::uint16_t& millisecond) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // The C library applies the time zone and daylight saving as the user
  // sees it. The reentrant form also spares a look at the zone file on
  // every call, which the plain one makes.
  std::tm parts {};
  // If the conversion fails, hour, minute and second read as 0 while the milliseconds still come
  // from the clock.
  const std::tm* local = os::LocalTime(t, parts) ? &parts : nullptr;
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  hour = local ? static_cast<std::uint16_t>(local->tm_hour) : 0;
  minute = local ? static_cast<std::uint16_t>(local->tm_min) : 0;
  // A leap second (tm_sec 60) counts as the last second of its minute.
  second = local ? static_cast<std::uint16_t>(local->tm_sec > 59 ? 59 : local->tm_sec) : 0;
  // The remainder keeps the sign of the dividend, so a clock set before 1970 can give -250, which
  // becomes 750.
  millisecond = static_cast<std::uint16_t>(ms.count() < 0 ? ms.count() + 1000 : ms.count());
}

ClockSource clockSource = SystemClock;

std::uint16_t fixedHour = 0, fixedMinute = 0, fixedSecond = 0, fixedMillisecond = 0;

void FixedClock(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& millisecond) {
  hour = fixedHour;
  minute = fixedMinute;
  second = fixedSecond;
  millisecond = fixedMillisecond;
}

}  // namespace

void SetClockSource(ClockSource source) {
  clockSource = source ? source : SystemClock;
}

void SetFixedClock(int hour, int minute, int second, int millisecond) {
  fixedHour = static_cast<std::uint16_t>(hour);
  fixedMinute = static_cast<std::uint16_t>(minute);
  fixedSecond = static_cast<std::uint16_t>(second);
  fixedMillisecond = static_cast<std::uint16_t>(millisecond);
  clockSource = FixedClock;
}

void ReadClockParts(std::uint16_t& hour, std::uint16_t& minute,
                    std::uint16_t& second, std::uint16_t& millisecond) {
  clockSource(hour, minute, second, millisecond);
}

TDaySeconds ComputerDaySeconds() {
  std::uint16_t h = 0, m = 0, s = 0, ms = 0;
  ReadClockParts(h, m, s, ms);
  return JoinDaySeconds(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                        static_cast<std::uint8_t>(s));
}

TDaySeconds ShiftedDaySeconds(TDaySeconds t, std::int32_t offset) {
  // JoinDaySeconds reduces the hours modulo 24, so an offset of 25 shifts by one hour.
  if (offset >= 0) return AddDaySpan(t, static_cast<std::uint8_t>(offset), 0, 0);
  // Negate in unsigned arithmetic: the most negative offset has no positive twin.
  const auto magnitude = 0u - static_cast<std::uint32_t>(offset);
  return SubtractDaySpan(t, static_cast<std::uint8_t>(magnitude), 0, 0);
}

// With utcOffset at -1, a computer time of 00:30 gives 1800 - 3600 = -1800, which wraps to 84600,
// or 23:30.
TDaySeconds UtcDaySeconds() { return ShiftedDaySeconds(ComputerDaySeconds(), utcOffset); }

TDaySeconds LocalDaySeconds() { return ShiftedDaySeconds(ComputerDaySeconds(), localOffset); }

// Expects t from 0 to 86399. For 86399 the hours are 23, the 3599 seconds left give 59 minutes,
// and 59 seconds remain.
void SplitDaySeconds(TDaySeconds t, std::uint8_t& hours, std::uint8_t& minutes,
                     std::uint8_t& seconds) {
  hours = static_cast<std::uint8_t>(t / 3600);
  minutes = static_cast<std::uint8_t>((t - hours * 3600) / 60);
  seconds = static_cast<std::uint8_t>(t - hours * 3600 - minutes * 60);
}

TDaySeconds JoinDaySeconds(std::uint8_t hours, std::uint8_t minutes,
                           std::uint8_t seconds) {
  const TDaySeconds sum = (hours % 24) * 3600 + minutes * 60 + seconds;
  // Minutes and seconds are not limited to 59 but carry over, so 23:60:00 adds up to 86400 and
  // wraps to 0.
  return sum % kDay;
}

TDaySeconds AddDaySpan(TDaySeconds t, std::uint8_t hours, std::uint8_t minutes,
                       std::uint8_t seconds) {
  return (t + JoinDaySeconds(hours, minutes, seconds)) % kDay;
}

TDaySeconds SubtractDaySpan(TDaySeconds t, std::uint8_t hours,
                            std::uint8_t minutes, std::uint8_t seconds) {
  const TDaySeconds d = t - JoinDaySeconds(hours, minutes, seconds);
  // With t inside one day the difference is never below -86399, so adding a single day is enough.
  return d < 0 ? d + kDay : d;
}
