#pragma once

#include <QString>

// The asset images built into the application, as resource paths. All are SVG: render
// them at the size and device pixel ratio they are shown at (QIcon does).
namespace VelkAssets {

// The tray icon, 18 × 18, monochrome black: tint it for the panel it sits on.
inline QString statusIcon() { return QStringLiteral(":/VelkStatusIcon.svg"); }
// The brand glyph, in colour; shown at 30 × 30 and 15 × 15.
inline QString glyph() { return QStringLiteral(":/VelkGlyph.svg"); }
// The application icon, 256 × 256, for the window and the desktop file.
inline QString applicationIcon() { return QStringLiteral(":/AppIcon.svg"); }

} // namespace VelkAssets
