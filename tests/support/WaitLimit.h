#pragma once

namespace testsupport {

// Seconds of real time a test waits for a reply, a transfer or a picture before it gives up.
inline constexpr double kWaitLimit = 30;

}  // namespace testsupport
