// The text and caption of the information box (Dll_Info): the text hosts
// have shown for years, byte for byte, its "Version 2.0" and date included.
// The library's own version is vesk.h's, in the version resource and the
// packages.
#include "interface/information_text.h"

namespace vesk {

const char kInformationCaption[] = "DLL Information";

// Windows-1252 bytes: \xFC is u-umlaut, \xE4 a-umlaut. The strings are split
// after each escape so that a following hex letter is not swallowed by it.
// Only the first line ends with CR LF; hosts have shown this text for years.
const char kInformationText[] =
    "Vesk.DLL.\r\n"
    "Version 2.0, 22. Juli 2008 \n"
    "Hinweise und Fehlerberichte: siehe Projektdokumentation\n"
    "\n"
    "F\xFC"
    "r Sch\xE4"
    "den durch eine Fehlfunktion \n"
    "der DLL kann keine Haftung \xFC"
    "bernommen\n"
    "werden.";

}  // namespace vesk
