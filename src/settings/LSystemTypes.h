#pragma once
// The settings store: everything the program remembers between runs, below one application
// key of the per-user store (platform/Registry), and the window placements kept in it.
//
// Layout below ApplicationKey():
//   the key itself  "DataPath"                                string   last opened / saved file
//   "Settings"      "UseAssistant", "UseDefaultColors",       Boolean  (missing: true)
//                   "FractIntCommands"
//                   "ColorMapFile"                            string   (missing:
//                   DefaultColorMapFile())
//   "Frame"         "ScreenHeight", "Top", "Left", "Width", "Height"   integers
//                   "Maximized"                               Boolean  (missing: false)
//   "TurtleForm"    the same five integers, and "ImagePath"   string   folder of the last picture
//   "RecentFiles"   "File1" .. "File8"                        string   the documents opened or
//                   saved last, newest first; an empty or missing value ends the list
//                   (settings/RecentFiles.h)
//
// Every operation opens the store afresh and closes it before it returns. A reader first
// tests that the key exists, then that each value exists, before it reads it; a writer
// creates the key when it is missing. Nothing is ever deleted.

#include <QString>

namespace ramiflor {

// Keys below the application key.
inline constexpr char SettingsKey[] = "Settings";
inline constexpr char FrameKey[] = "Frame";
inline constexpr char TurtleFormKey[] = "TurtleForm";

// Value names.
inline constexpr char DataPathValue[] = "DataPath";
inline constexpr char UseAssistantValue[] = "UseAssistant";
inline constexpr char UseDefaultColorsValue[] = "UseDefaultColors";
inline constexpr char ColorMapFileValue[] = "ColorMapFile";
inline constexpr char FractIntCommandsValue[] = "FractIntCommands";
inline constexpr char ImagePathValue[] = "ImagePath";
inline constexpr char ImageTypeValue[] = "ImageType";
inline constexpr char ScreenHeightValue[] = "ScreenHeight";
inline constexpr char TopValue[] = "Top";
inline constexpr char LeftValue[] = "Left";
inline constexpr char WidthValue[] = "Width";
inline constexpr char HeightValue[] = "Height";
inline constexpr char MaximizedValue[] = "Maximized";

// Windows that scale themselves to the screen were designed on a screen of this size.
inline constexpr int ReferenceScreenHeight = 768;
inline constexpr int ReferenceScreenWidth = 1024;

// The program's default title: the executable's file name without its folder, cut before
// its first ".", every character after the first in lower case ("C:\x\MyProg.Exe" gives
// "Myprog").
QString DefaultTitle(const QString& executablePath);

// "\Software\Ramiflor\" + the default title of the running executable + "\". Formed once,
// at the first call (the program calls it at start-up, before it names itself "Ramiflor").
const QString& ApplicationKey();
// The key of a subkey of the application key: ApplicationKey() + name.
QString ApplicationSubKey(const QString& name);
// Gives the application key another value (tests use it for a store of their own).
void SetApplicationKey(const QString& key);

// The colour-map file name used while none is stored: the executable's folder, ending in a
// separator, followed by "*.MAP".
QString DefaultColorMapFile();

// Replaces the window's own placement (passed in) by the one stored under the key `name`,
// scaled from the screen height it was stored with to the current one, and fitted to the
// screen: never larger than it, and brought back onto it when it lies wholly off it. Returns
// false when a
// stored value could not be read (its error box was shown; the placement is left as it came).
bool LoadFormPlacement(const QString& name, int& left, int& top, int& width, int& height);
// Stores the placement with the current screen height (a size larger than the screen is
// stored as the screen's).
void SaveFormPlacement(const QString& name, int left, int top, int width, int height);
// Stores the size with the current screen height; the position is left as it is stored.
void SaveFormSize(const QString& name, int width, int height);
// Whether the window stored under `name` was maximized; the placement above stays its normal
// one, which un-maximizing brings back. False when nothing is stored or the value could not
// be read (its error box was shown).
bool LoadFormMaximized(const QString& name);
void SaveFormMaximized(const QString& name, bool maximized);

}  // namespace ramiflor
