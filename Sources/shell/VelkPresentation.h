#pragma once

// What the notch panel shows, which sets its size and outline: the compact pill, the
// live preview or the expanded panel.
enum class VelkPresentation { compact = 0, preview = 1, expanded = 2 };

// From the store's two flags: expanded wins when both are set.
constexpr VelkPresentation velkPresentation(bool expanded, bool preview)
{
    return expanded ? VelkPresentation::expanded : preview ? VelkPresentation::preview : VelkPresentation::compact;
}
