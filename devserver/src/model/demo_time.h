#pragma once

// The demo back end's clock and the one text form of its times, so that
// every reply writes a time the same way and every stored one reads back.

#include <optional>
#include <string>

namespace ovk::dev {

// Whole seconds since the epoch, now.
long long nowSeconds();

// UTC "YYYY-MM-DDTHH:MM:SSZ" of a time in seconds since the epoch; with
// `microseconds` (the part of that second, 0 to 999999),
// "YYYY-MM-DDTHH:MM:SS.ffffffZ".
std::string isoTime(long long seconds, std::optional<long long> microseconds = std::nullopt);
// The seconds since the epoch of such a text, read up to its seconds (a
// fraction or zone after them is not looked at); nothing when it does not read.
std::optional<long long> isoTimeSeconds(const std::string& iso);

// The time of now moved by `seconds`: the demo's times are set from the
// moment it starts, so subscriptions stay running and history recent.
std::string isoFromNow(long long seconds);
// Seconds from now to a time of that form (negative when past; 0 when it
// does not read).
long long secondsUntil(const std::string& iso);

}  // namespace ovk::dev
