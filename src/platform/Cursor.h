#pragma once
// The screen's cursor: one setting for the whole program, as long work shows it (the
// hourglass while a picture is written, the application-starting cursor while a task runs
// under the progress dialog). Setting a cursor replaces the one set before; setting the
// default removes it. Unbalanced calls are safe: the default can be set any number of times.
// Use these calls only, not QGuiApplication's override-cursor stack directly.

namespace ramiflor::platform {

enum class ScreenCursor { Default, HourGlass, AppStart };

void SetScreenCursor(ScreenCursor cursor);
ScreenCursor CurrentScreenCursor();

}  // namespace ramiflor::platform
