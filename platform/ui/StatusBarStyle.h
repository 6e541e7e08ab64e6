#pragma once

namespace platform {

// How the status bar draws its text: dark on a light background (the default) or light on a dark one.
enum class StatusBarStyle { Default, LightContent };

}  // namespace platform
